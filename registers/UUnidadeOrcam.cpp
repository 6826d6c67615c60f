#include "registers/UUnidadeOrcam.h"

#include "app/SharedRoutines.h"
#include "app/controls/EDBDate.h"
#include "registers/RegisterServices.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qolt::registers {

using sql::FieldKind;

TFrmUnidadeOrcam::TFrmUnidadeOrcam(fb::Connection& conexao, QWidget* owner)
    : QDialog(owner), m_list(QStringLiteral("CdsUe"))
{
    setObjectName(QStringLiteral("FrmUnidadeOrcam"));
    setWindowTitle(QStringLiteral("  Unidades Orçamentárias"));
    m_list.attach(conexao);
    ClientDataSet& c = cds();
    c.setCommandText(
        QStringLiteral("SELECT * FROM TABUNIDADE \r\nWHERE\r\nTABUNIDADE.poder <> '99'\r\nORDER BY NOME ASCENDING"));
    // The unit is found by its code (power, organ, unit) and the changed
    // columns as they were read.
    for (const char* key : {"PODER", "ORGAO", "UNIDADE"}) {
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

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_alterar = new QPushButton(QStringLiteral("&Alterar"), this);
    m_alterar->setObjectName(QStringLiteral("BtnAlterar"));
    top->addWidget(m_alterar);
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
    m_lei->setValidator(new QIntValidator(0, 2147483647, m_lei));
    m_lei->installEventFilter(this);
    form->addRow(QStringLiteral("Lei Nº"), m_lei);
    m_dtLei = new TEvDBDateEdit(this);
    m_dtLei->setObjectName(QStringLiteral("EdtDataLei"));
    // A date that does not exist is refused, not guessed.
    m_dtLei->setAssumeDefault(false);
    m_dtLei->setDataField(&c, QStringLiteral("DT_LEI"));
    form->addRow(QStringLiteral("Data da Lei"), m_dtLei);
    layout->addLayout(form);

    m_grid = new RegisterGrid(c,
                              {{QStringLiteral("PODER"), QStringLiteral("Poder"), true},
                               {QStringLiteral("ORGAO"), QStringLiteral("Orgão"), true},
                               {QStringLiteral("UNIDADE"), QStringLiteral("Unidade"), true},
                               {QStringLiteral("NOME"), QStringLiteral("Descrição"), true},
                               {QStringLiteral("LEI_NUMERO"), QStringLiteral("Lei Nº"), true},
                               {QStringLiteral("DT_LEI"), QStringLiteral("Data da Lei"), true}},
                              GridScheme::C, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(m_grid, 1);
    connect(m_grid, &RegisterGrid::doubleClickedRow, this, [this] {
        if (m_alterar->isEnabled())
            alterarClick();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showRow(); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_confirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    m_confirmar->setObjectName(QStringLiteral("btnok"));
    m_fechar = new QPushButton(QStringLiteral("Fecha&r"), this);
    m_fechar->setObjectName(QStringLiteral("btncancel"));
    bottom->addWidget(m_confirmar);
    bottom->addWidget(m_fechar);
    layout->addLayout(bottom);
    for (QPushButton* b : {m_alterar, m_confirmar, m_fechar})
        b->setAutoDefault(false);
    connect(m_alterar, &QPushButton::clicked, this, &TFrmUnidadeOrcam::alterarClick);
    connect(m_confirmar, &QPushButton::clicked, this, &TFrmUnidadeOrcam::confirmarClick);
    connect(m_fechar, &QPushButton::clicked, this, &TFrmUnidadeOrcam::fecharClick);
    resize(760, 520);
}

QDialog* TFrmUnidadeOrcam::create(QWidget* owner)
{
    return new TFrmUnidadeOrcam(RegisterServices::current().conexaoOrThrow(), owner);
}

QLineEdit* TFrmUnidadeOrcam::edit(const QString& field) const
{
    for (QLineEdit* e : m_edits)
        if (e->property("dataField").toString() == field)
            return e;
    return field == QLatin1String("LEI_NUMERO") ? m_lei : nullptr;
}

void TFrmUnidadeOrcam::showRow()
{
    ClientDataSet& c = cds();
    const bool row = c.isActive() && !c.isEmpty();
    for (QLineEdit* e : m_edits)
        e->setText(row ? c.fieldByName(e->property("dataField").toString()).asString() : QString());
    m_lei->setText(row ? c.fieldByName(QStringLiteral("LEI_NUMERO")).asString() : QString());
    m_dtLei->refresh();
}

void TFrmUnidadeOrcam::reloadList()
{
    guarded([this] {
        m_list.reload();
        m_grid->model().refresh();
    });
    showRow();
}

void TFrmUnidadeOrcam::toBrowse()
{
    DesabilitaCampos(this);
    m_editing = false;
    m_fechar->setEnabled(true);
    m_fechar->setText(QStringLiteral("Fecha&r"));
    m_alterar->setEnabled(true);
    m_confirmar->setEnabled(false);
    // The form routines empty what they take for plain edits: show the row again.
    showRow();
}

void TFrmUnidadeOrcam::formShow()
{
    reloadList();
    toBrowse();
}

void TFrmUnidadeOrcam::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formShow();
}

void TFrmUnidadeOrcam::alterarClick()
{
    if (!cds().isActive() || cds().isEmpty()) {
        DialogService::instance().inform(QStringLiteral("Atenção"), QStringLiteral("Não há registros para Alterar!!!"),
                                         DialogIcon::Warning);
        return;
    }
    guarded([this] {
        HabilitaCampos(this);
        m_editing = true;
        m_alterar->setEnabled(false);
        m_confirmar->setEnabled(true);
        m_fechar->setEnabled(true);
        m_fechar->setText(QStringLiteral("Cancela&r"));
        for (QLineEdit* e : m_edits)
            e->setEnabled(false);
        cds().edit();
        showRow();
        m_lei->setFocus();
    });
}

void TFrmUnidadeOrcam::confirmarClick()
{
    if (!m_editing)
        return;
    // A date still being typed is taken first; a refused one stops the confirm.
    if (!m_dtLei->commitText()) {
        m_dtLei->setFocus();
        m_dtLei->selectAll();
        return;
    }
    ConfirmMessages messages;
    messages.errorText = QStringLiteral("Erro ao Gravar os Dados!!!");
    messages.errorCaption = QStringLiteral("Erro");
    messages.errorIcon = DialogIcon::Error;
    ConfirmSteps steps;
    steps.post = [this] {
        ClientDataSet& c = cds();
        if (c.state() == ClientDataSet::State::Browse)
            c.edit();
        const QString lei = m_lei->text().trimmed();
        Field& f = c.fieldByName(QStringLiteral("LEI_NUMERO"));
        if (lei.isEmpty())
            f.clear();
        else
            f.setAsString(lei);
        c.post();
    };
    steps.toBrowse = [this] { toBrowse(); };
    guarded([&] { confirmSave(m_list, messages, steps); });
    // In every outcome the list is read again.
    reloadList();
}

void TFrmUnidadeOrcam::fecharClick()
{
    if (!m_editing) {
        done(QDialog::Rejected);
        return;
    }
    guarded([this] {
        if (cds().state() != ClientDataSet::State::Browse)
            cds().cancel();
    });
    reloadList();
    toBrowse();
}

void TFrmUnidadeOrcam::reject()
{
    fecharClick();
}

bool TFrmUnidadeOrcam::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lei && MoveFocusByKey(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace qolt::registers
