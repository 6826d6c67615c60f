/*
 * Builds the budget-unit register over TABUNIDADE: a dataset keyed on PODER, ORGAO and UNIDADE,
 * four display edits, a law-number edit and a law-date edit above a grid, and the confirm buttons.
 * Moving the grid's current row calls showRow, which copies the current row into the plain edits
 * and refreshes the date edit bound to DT_LEI. alterarClick puts the form and the dataset into
 * edit. On confirm, readyToConfirm takes the typed date, the post step writes the law number, and
 * afterConfirm reads the list again. setEditState disables the code and name edits again after the
 * shared routine, so only the law fields change.
 */
#include "registers/UUnidadeOrcam.h"

#include "app/SharedRoutines.h"
#include "app/controls/EDBDate.h"
#include "registers/RegisterServices.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qolt::registers {

using sql::FieldKind;

// The dataset is named "CdsUe" and is edited through the form's edits, not in the grid.
TFrmUnidadeOrcam::TFrmUnidadeOrcam(fb::Connection& conexao, QWidget* owner)
    : ButtonDrivenRegister(conexao, QStringLiteral("CdsUe"), EditedIn::FormEdits, owner)
{
    setObjectName(QStringLiteral("FrmUnidadeOrcam"));
    setWindowTitle(QStringLiteral("  Unidades Orçamentárias"));
    ClientDataSet& c = cds();
    // Units whose power is '99' are left out of the query, and rows come ordered by name.
    c.setCommandText(
        QStringLiteral("SELECT * FROM TABUNIDADE \r\nWHERE\r\nTABUNIDADE.poder <> '99'\r\nORDER BY NOME ASCENDING"));
    // The unit is found by its code (power, organ, unit) and the changed
    // columns as they were read.
    for (const char* key : {"PODER", "ORGAO", "UNIDADE"}) {
        // Each key column is required and flagged as part of the key; these defs set no kind or
        // size, unlike the addField calls below.
        FieldDef d;
        d.name = QString::fromLatin1(key);
        d.required = true;
        d.flags.inKey = true;
        c.addFieldDef(d);
    }
    c.addField(QStringLiteral("NOME"), FieldKind::String);
    c.addField(QStringLiteral("CODLO"), FieldKind::String, 8);
    c.addField(QStringLiteral("CODAUDESP"), FieldKind::Integer);
    c.addField(QStringLiteral("DT_INSERIR"), FieldKind::Date);
    c.addField(QStringLiteral("DT_ALTERAR"), FieldKind::Date);
    c.addField(QStringLiteral("LEI_NUMERO"), FieldKind::Integer);
    c.addField(QStringLiteral("DT_LEI"), FieldKind::Date);
    c.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);

    QVBoxLayout* layout = formLayout();
    auto* top = new QHBoxLayout;
    addAlterarButton(top, QStringLiteral("&Alterar"));
    // These three buttons are created hidden and are connected to nothing here, so only Alterar
    // and the confirm buttons can be used.
    for (const char* hidden : {"&Incluir", "&Excluir", "&Localizar"}) {
        auto* b = new QPushButton(QString::fromLatin1(hidden), this);
        b->setVisible(false);
        top->addWidget(b);
    }
    top->addStretch(1);
    layout->addLayout(top);

    auto* form = new QFormLayout;
    const struct {
        const char* field;
        const char* label;
        const char* mask;
    } edits[] = {{"PODER", "Poder", "99;_"},
                 {"ORGAO", "Orgão", "99;_"},
                 {"UNIDADE", "Unid.", "99;_"},
                 {"NOME", "Descrição", ""}};
    // The edits only display values: they start disabled, and their "dataField" property is how
    // showRow and edit() find the column. The mask "99;_" takes two digits and shows '_' where one
    // is blank.
    for (const auto& e : edits) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edt") + QString::fromLatin1(e.field));
        edit->setProperty("dataField", QString::fromLatin1(e.field));
        edit->setInputMask(QString::fromLatin1(e.mask));
        edit->setEnabled(false);
        form->addRow(QString::fromUtf8(e.label), edit);
        m_edits << edit;
    }
    m_lei = new QLineEdit(this);
    m_lei->setObjectName(QStringLiteral("EdtLeiNumero"));
    m_lei->setProperty("dataField", QStringLiteral("LEI_NUMERO"));
    // 0 to 2147483647 is the range of a signed 32-bit integer, the kind of the LEI_NUMERO field.
    m_lei->setValidator(new QIntValidator(0, 2147483647, m_lei));
    // Lets eventFilter move the focus by key from the law-number edit.
    m_lei->installEventFilter(this);
    form->addRow(QStringLiteral("Lei Nº"), m_lei);
    m_dtLei = new TEvDBDateEdit(this);
    m_dtLei->setShowButton(true);
    m_dtLei->setObjectName(QStringLiteral("EdtDataLei"));
    // A date that does not exist is refused, not guessed.
    refuseInvalidDates(*m_dtLei);
    // The date edit is bound to DT_LEI itself and writes that field, so showRow only refreshes it
    // and the post step never touches DT_LEI.
    m_dtLei->setDataField(&c, QStringLiteral("DT_LEI"));
    form->addRow(QStringLiteral("Data da Lei"), m_dtLei);
    layout->addLayout(form);

    RegisterGrid* g = createGrid({{QStringLiteral("PODER"), QStringLiteral("Poder"), true},
                                  {QStringLiteral("ORGAO"), QStringLiteral("Orgão"), true},
                                  {QStringLiteral("UNIDADE"), QStringLiteral("Unidade"), true},
                                  {QStringLiteral("NOME"), QStringLiteral("Descrição"), true},
                                  {QStringLiteral("LEI_NUMERO"), QStringLiteral("Lei Nº"), true},
                                  {QStringLiteral("DT_LEI"), QStringLiteral("Data da Lei"), true}},
                                 GridScheme::C);
    layout->addWidget(g, 1);
    // Every change of the grid's current row refills the edits.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showRow(); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    addConfirmButtons(bottom, QStringLiteral("&Confirmar"));
    layout->addLayout(bottom);
    resize(760, 520);
}

QDialog* TFrmUnidadeOrcam::create(QWidget* owner)
{
    return new TFrmUnidadeOrcam(RegisterServices::current().conexaoOrThrow(), owner);
}

QLineEdit* TFrmUnidadeOrcam::edit(const QString& field) const
{
    // Looks the field up among the four display edits by their "dataField" property; LEI_NUMERO
    // gives the law-number edit, and any other name, DT_LEI included, gives nullptr.
    for (QLineEdit* e : m_edits)
        if (e->property("dataField").toString() == field)
            return e;
    return field == QLatin1String("LEI_NUMERO") ? m_lei : nullptr;
}

void TFrmUnidadeOrcam::showRow()
{
    ClientDataSet& c = cds();
    // With a closed or empty dataset every edit is cleared instead of reading a field.
    const bool row = c.isActive() && !c.isEmpty();
    for (QLineEdit* e : m_edits)
        e->setText(row ? c.fieldByName(e->property("dataField").toString()).asString() : QString());
    m_lei->setText(row ? c.fieldByName(QStringLiteral("LEI_NUMERO")).asString() : QString());
    m_dtLei->refresh();
}

void TFrmUnidadeOrcam::showCurrentRow()
{
    showRow();
}

void TFrmUnidadeOrcam::setBrowseState()
{
    DesabilitaCampos(this);
    // The frame shows the row again after the routine emptied what it takes
    // for plain edits.
    ButtonDrivenRegister::setBrowseState();
}

void TFrmUnidadeOrcam::setEditState()
{
    // The four display edits are disabled after both state calls, so whatever those calls enable,
    // the key and name stay read-only.
    HabilitaCampos(this);
    ButtonDrivenRegister::setEditState();
    // Only the law number and date are edited.
    for (QLineEdit* e : m_edits)
        e->setEnabled(false);
}

void TFrmUnidadeOrcam::alterarClick()
{
    // A closed or empty list only warns; neither the form nor the dataset changes state.
    if (!cds().isActive() || cds().isEmpty()) {
        DialogService::instance().inform(QStringLiteral("Atenção"), QStringLiteral("Não há registros para Alterar!!!"),
                                         DialogIcon::Warning);
        return;
    }
    // Edit state first, then the dataset goes into edit, then showRow reloads the edits from the
    // row, and the cursor lands on the law number.
    guarded([this] {
        setEditState();
        cds().edit();
        showRow();
        m_lei->setFocus();
    });
}

bool TFrmUnidadeOrcam::readyToConfirm()
{
    // A false commitText stops the confirm; the date gets the focus with its text selected so it
    // can be typed again.
    if (m_dtLei->commitText())
        return true;
    m_dtLei->setFocus();
    m_dtLei->selectAll();
    return false;
}

ConfirmMessages TFrmUnidadeOrcam::confirmMessages() const
{
    // Only the error text, caption and icon are set here.
    ConfirmMessages messages;
    messages.errorText = QStringLiteral("Erro ao Gravar os Dados!!!");
    messages.errorCaption = QStringLiteral("Erro");
    messages.errorIcon = DialogIcon::Error;
    return messages;
}

ConfirmSteps TFrmUnidadeOrcam::confirmSteps()
{
    ConfirmSteps steps;
    steps.post = [this] {
        ClientDataSet& c = cds();
        // The field can be written only in edit or insert, so a dataset back in browse is put into
        // edit first.
        if (c.state() == ClientDataSet::State::Browse)
            c.edit();
        const QString lei = m_lei->text().trimmed();
        Field& f = c.fieldByName(QStringLiteral("LEI_NUMERO"));
        // A blank law number clears the field; otherwise the trimmed text is stored, e.g. " 123 "
        // becomes "123".
        if (lei.isEmpty())
            f.clear();
        else
            f.setAsString(lei);
        c.post();
    };
    // Back to browse state; no message.
    steps.toBrowse = [this] { setBrowseState(); };
    return steps;
}

void TFrmUnidadeOrcam::afterConfirm()
{
    reloadList();
}

bool TFrmUnidadeOrcam::eventFilter(QObject* watched, QEvent* event)
{
    // Only the law-number edit gets key-driven focus moves; everything else goes to the base
    // filter.
    if (watched == m_lei && MoveFocusByKey(watched, event))
        return true;
    return ButtonDrivenRegister::eventFilter(watched, event);
}

} // namespace qolt::registers
