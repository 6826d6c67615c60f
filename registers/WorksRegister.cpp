/*
 * Defines the four public-works registers (works, works contracts, follow-ups and contract
 * amendments) as WorksRegisterSpec tables, and one WorksRegister form that builds its edits, grid
 * and buttons from a spec. Each spec gives its table, a key field pointing at a parent table, the
 * parent-not-found text, the lookup that picks the parent, the edits, the required fields and the
 * grid columns. Values go from the grid's current row into the edits through showRow, and back
 * through postRow on confirm or when a second new row is begun; checkRow first checks required
 * fields, amounts and the parent. New rows go in with code 0, and the confirm compares the count
 * of code-0 rows before and after applying, so it can refuse a save the database gave no code to.
 */
#include "registers/WorksRegister.h"

#include "app/SharedRoutines.h"
#include "app/controls/EDBDate.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/dataset/TypedAmount.h"
#include "platform/sql/Transaction.h"
#include "registers/RegisterServices.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace qolt::registers {

namespace {

// The labels and titles contain accented letters, so they are read as UTF-8.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A grid column whose caption is the field name itself.
QList<GridColumn> columnsOf(std::initializer_list<const char*> names)
{
    QList<GridColumn> out;
    for (const char* n : names)
        out << GridColumn{QString::fromLatin1(n), QString::fromLatin1(n), true};
    return out;
}

// The entity lookup gives back EMPRESA; the works and contract lookups give back CODIGO and list
// the newest code first.
const WorksLookupSpec kLocEmpresa{"TFrmLocEmpresa", "Pesquisa Entidades", "Pesquisa Entidades",
                                  "SELECT EMPRESA,NOME FROM TABEMPRESA ORDER BY EMPRESA", "EMPRESA",
                                  {{QStringLiteral("EMPRESA"), QStringLiteral("Entidade"), true},
                                   {QStringLiteral("NOME"), QStringLiteral("Nome"), true}}};
const WorksLookupSpec kLocObra{"TFrmLocObra", "VUK - QX", "Pesquisa Obras",
                               "SELECT * FROM VUKQX_OBRA ORDER BY CODIGO DESC", "CODIGO",
                               columnsOf({"CODIGO", "DESCRICAO", "OBJETIVO", "LOCALIZACAO", "CODCIDADE", "FONTE1",
                                          "VLR_FONTE1", "FONTE2", "VLR_FONTE2", "FONTE3", "VLR_FONTE3",
                                          "VLRORCAMENTO", "PROJETOEXISTENTE", "OBS", "EMPRESA", "MES", "ANO"})};
const WorksLookupSpec kLocContObra{"TFrmLocContObra", "VUK - QX", "Pesquisa Contrato de Obras",
                                   "SELECT * FROM VUKQX_CONTOBRA ORDER BY CODIGO DESC", "CODIGO",
                                   columnsOf({"CODIGO", "CODOBRA", "SERVICO", "PROCLICIT", "EMPRESA", "CNPJ",
                                              "NUMEROCONTRATO", "VALORCONTRATO", "EXECUTADOEXERCICIO", "AEXECUTAR",
                                              "INICIOCONTRATO", "FIMCONTRATO", "ART", "ISS", "CMA", "INSS",
                                              "FISCALCONTRATO", "MES", "ANO"})};

using E = WorksEdit;

// Works rows point to TABEMPRESA.EMPRESA through their EMPRESA field, picked with the entity
// lookup; MES and ANO share one label because they end up on one form row.
const WorksRegisterSpec kCadObra{
    "TFrmCadObra", "VUKQX_OBRA", "Cadastro de Obras", "EMPRESA", "TABEMPRESA", "EMPRESA",
    "Entidade não cadastrada!!!", &kLocEmpresa,
    {{"EMPRESA", "Entidade", E::Key},
     {"DESCRICAO", "Descrição da Obra", E::Text, 150},
     {"OBJETIVO", "Objetivo da Obra", E::Text, 50},
     {"LOCALIZACAO", "Localização", E::Text, 50},
     {"CODCIDADE", "IdCidade", E::Text, 6},
     {"FONTE1", "Fonte1", E::Text, 3},
     {"VLR_FONTE1", "Valor Fonte1", E::Amount},
     {"FONTE2", "Fonte2", E::Text, 3},
     {"VLR_FONTE2", "Valor Fonte2", E::Amount},
     {"FONTE3", "Fonte3", E::Text, 3},
     {"VLR_FONTE3", "Valor Fonte3", E::Amount},
     {"VLRORCAMENTO", "Orçamento Base", E::Amount},
     {"PROJETOEXISTENTE", "Projetos Existentes", E::Text, 255},
     {"OBS", "Observações", E::Text, 100},
     {"MES", "Mês/Ano Refer.", E::Month, 2},
     {"ANO", "Mês/Ano Refer.", E::Year, 4}},
    {{"EMPRESA", "Campo Entidade Obrigatório!!!"},
     {"OBJETIVO", "Campo Objetivo da Obra Obrigatório!!!"},
     {"LOCALIZACAO", "Campo Localização da Obra Obrigatório!!!"},
     {"CODCIDADE", "Campo Código da Cidade Obrigatório!!!"},
     {"MES", "Campo Mês Obrigatório!!!"},
     {"ANO", "Campo Ano Obrigatório!!!"}},
    {"CODIGO", "DESCRICAO", "OBJETIVO", "LOCALIZACAO", "CODCIDADE", "FONTE1", "VLR_FONTE1", "FONTE2", "VLR_FONTE2",
     "FONTE3", "VLR_FONTE3", "VLRORCAMENTO", "PROJETOEXISTENTE", "OBS", "EMPRESA", "MES", "ANO"}};

// Contracts point to VUKQX_OBRA.CODIGO through CODOBRA, picked with the works lookup.
const WorksRegisterSpec kContratoObra{
    "TFrmContratoObra", "VUKQX_CONTOBRA", "Contrato de Obras", "CODOBRA", "VUKQX_OBRA", "CODIGO",
    "Obra não cadastrada!!!", &kLocObra,
    {{"CODOBRA", "Obra", E::Key},
     {"SERVICO", "Descrição do Serviço", E::Text, 255},
     {"PROCLICIT", "Licitação", E::Text, 10},
     {"EMPRESA", "Descrição da Empresa", E::Text, 50},
     {"CNPJ", "CNPJ", E::Text, 14},
     {"NUMEROCONTRATO", "Contrato", E::Text, 50},
     {"VALORCONTRATO", "Valor Total Contrato", E::Amount},
     {"EXECUTADOEXERCICIO", "Vlr.Executado", E::Amount},
     {"AEXECUTAR", "Vlr.A Executar", E::Amount},
     {"INICIOCONTRATO", "Inicio Contrato", E::Date},
     {"FIMCONTRATO", "Fim Contrato", E::Date},
     {"ART", "Art.", E::Text, 50},
     {"ISS", "Valor ISS", E::Amount},
     {"CMA", "Número CMA", E::Text, 10},
     {"INSS", "Valor INSS", E::Amount},
     {"FISCALCONTRATO", "Nome do Fiscal do Contrato", E::Text, 255},
     {"MES", "Mês/Ano Refer.", E::Month, 2},
     {"ANO", "Mês/Ano Refer.", E::Year, 4}},
    {{"CODOBRA", "Campo Obra Obrigatório!!!"}, {"MES", "Campo Mês Obrigatório!!!"}, {"ANO", "Campo Ano Obrigatório!!!"}},
    {"CODIGO", "CODOBRA", "SERVICO", "PROCLICIT", "EMPRESA", "CNPJ", "NUMEROCONTRATO", "VALORCONTRATO",
     "EXECUTADOEXERCICIO", "AEXECUTAR", "INICIOCONTRATO", "FIMCONTRATO", "ART", "ISS", "CMA", "INSS",
     "FISCALCONTRATO", "MES", "ANO"}};

// Follow-ups point to a contract; this is the only spec with a Situation field, SITOBRA.
const WorksRegisterSpec kAcompObra{
    "TFrmAcompObra", "VUKQX_ACOMPOBRA", "Acompanhamento de Obras", "CODCONTOBRA", "VUKQX_CONTOBRA", "CODIGO",
    "Contrato não cadastrado!!!", &kLocContObra,
    {{"CODCONTOBRA", "Cod.Contrato", E::Key},
     {"DATAEVENTO", "Data Evento", E::Date},
     {"RESPONSAVEIS", "Responsável", E::Text, 255},
     {"SITOBRA", "Situação da Obra", E::Situation},
     {"JUSTIFICATIVA", "Justificativa", E::Text, 255}},
    {{"CODCONTOBRA", "Campo Codigo do Contrato Obrigatório!!!"},
     {"RESPONSAVEIS", "Campo Responsável Obrigatório!!!"},
     {"DATAEVENTO", "Campo Data Evento Obrigatório!!!"}},
    {"CODIGO", "CODCONTOBRA", "DATAEVENTO", "RESPONSAVEIS", "SITOBRA", "JUSTIFICATIVA"}};

// Amendments also point to a contract, picked with the contract lookup.
const WorksRegisterSpec kAditObra{
    "TFrmAditObra", "VUKQX_ADITOBRA", "Cadastro de Aditivos de Contrato", "CODCONTOBRA", "VUKQX_CONTOBRA", "CODIGO",
    "Contrato não cadastrado!!!", &kLocContObra,
    {{"CODCONTOBRA", "Cod.Contrato", E::Key},
     {"NUMEROADITIVO", "Número Aditivo", E::Text, 10},
     {"DATAADITIVO", "Data Aditivo", E::Date},
     {"PRAZO", "Prazo", E::Text, 100},
     {"PRAZOADITADO", "Prazo Aditado", E::Text, 100},
     {"VALOR", "Valor Aditivo", E::Amount},
     {"ART", "ART", E::Text, 50},
     {"MOTIVO", "Motivo", E::Text, 255},
     {"VALORADITADO", "Valor Aditado", E::Amount}},
    {{"CODCONTOBRA", "Campo Código do Contrato Obrigatório!!!"},
     {"NUMEROADITIVO", "Campo Número do Aditivo Obrigatório!!!"}},
    {"CODIGO", "CODCONTOBRA", "NUMEROADITIVO", "DATAADITIVO", "PRAZO", "PRAZOADITADO", "VALOR", "ART", "MOTIVO",
     "VALORADITADO"}};

// Seven situations; the radio buttons get ids 1 to 7 (index + 1), and that number is what SITOBRA
// stores.
const char* const kSituacoes[] = {"1 - Contratada Aguardando", "2 - Emitido OS Augardando Inicio",
                                  "3 - Em Andamento Normal",  "4 - Em Andamento Lento",
                                  "5 - Paralisada",            "6 - Concluida",
                                  "7 - Inacabada"};

} // namespace

// The refusal text used when a save left a new row with code 0.
QString missingCodeGeneratorMessage(const QString& table)
{
    return QStringLiteral("O registro não foi gravado: o banco de dados não deu código ao novo registro da tabela "
                          "%1 (ele ficaria com o código 0). Falta a esta tabela o gerador de códigos do banco de "
                          "dados da contabilidade; peça ao responsável pelo sistema de contabilidade que o instale "
                          "e grave o registro de novo.")
        .arg(table);
}

const std::vector<const WorksRegisterSpec*>& worksRegisterSpecs()
{
    // Built once, in the order works, contracts, follow-ups, amendments.
    static const std::vector<const WorksRegisterSpec*> all{&kCadObra, &kContratoObra, &kAcompObra, &kAditObra};
    return all;
}

const WorksRegisterSpec& worksRegisterSpec(const QString& formName)
{
    // A form name with no spec throws std::invalid_argument naming it.
    for (const WorksRegisterSpec* s : worksRegisterSpecs())
        if (formName == QLatin1String(s->formName))
            return *s;
    throw std::invalid_argument("no works register " + formName.toStdString());
}

WorksRegister::WorksRegister(fb::Connection& conexao, const WorksRegisterSpec& spec, QWidget* owner)
    : ButtonDrivenRegister(conexao, QStringLiteral("CdsObra"), EditedIn::FormEdits, owner), m_spec(spec)
{
    setObjectName(QString::fromLatin1(spec.formName).mid(1));
    setWindowTitle(QStringLiteral("VUK - QX"));
    ClientDataSet& c = cds();
    // The list shows the newest rows first, by CODIGO descending.
    c.setCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY CODIGO DESC").arg(QLatin1String(spec.table)));

    QVBoxLayout* layout = formLayout();
    auto* top = new QHBoxLayout;
    m_incluir = new QPushButton(QStringLiteral("Incluir"), this);
    m_incluir->setObjectName(QStringLiteral("BtnIncluir"));
    m_excluir = new QPushButton(QStringLiteral("Excluir"), this);
    m_excluir->setObjectName(QStringLiteral("BtnExcluir"));
    for (QPushButton* b : {m_incluir, m_excluir}) {
        // Without autoDefault, pressing Enter in an edit does not press Incluir or Excluir.
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    addAlterarButton(top, QStringLiteral("Alterar"));
    top->addStretch(1);
    layout->addLayout(top);
    auto* title = new QLabel(u(spec.title), this);
    title->setObjectName(QStringLiteral("LblTitulo"));
    layout->addWidget(title);

    // The edits stand in two columns when there are many, so that the grid
    // keeps room for its rows on a 1366x768 screen.
    int rows = 0;
    for (const WorksField& f : spec.fields)
        if (f.edit != E::Year)
            ++rows;
    // Worked example: the works spec has 16 fields, one of them a Year, so 15 rows; more than 8,
    // so the first column takes (15 + 1) / 2 = 8. The follow-up spec's 5 rows all stay in the
    // first column.
    const int firstColumn = rows > 8 ? (rows + 1) / 2 : rows;
    auto* columns2 = new QHBoxLayout;
    QFormLayout* forms[2] = {new QFormLayout, new QFormLayout};
    columns2->addLayout(forms[0], 1);
    columns2->addLayout(forms[1], 1);
    int placed = 0;
    QHBoxLayout* mesAno = nullptr;
    for (const WorksField& f : spec.fields) {
        // The Month does not advance the count, because its row is only added when the Year
        // arrives; the month/year row therefore goes into the column chosen at the Year.
        QFormLayout* form = forms[placed < firstColumn ? 0 : 1];
        if (f.edit != E::Month)
            ++placed;
        const QString name = QString::fromLatin1(f.field);
        QWidget* editor = nullptr;
        // The date edit is bound to its dataset field and writes it itself.
        if (f.edit == E::Date) {
            auto* d = new TEvDBDateEdit(this);
            d->setShowButton(true);
            // A date that does not exist is refused, not guessed.
            refuseInvalidDates(*d);
            d->setDataField(&c, name);
            editor = d;
        } else if (f.edit == E::Situation) {
            m_situacaoBox = new QGroupBox(u(f.label), this);
            m_situacaoBox->setProperty("dataField", name);
            m_situacao = new QButtonGroup(this);
            auto* grid = new QGridLayout(m_situacaoBox);
            for (int i = 0; i < 7; ++i) {
                auto* r = new QRadioButton(u(kSituacoes[i]), m_situacaoBox);
                m_situacao->addButton(r, i + 1);
                // Four rows by two columns: row i % 4, column i / 4, so "5 - Paralisada" (i = 4)
                // starts the second column.
                grid->addWidget(r, i % 4, i / 4);
            }
            editor = m_situacaoBox;
        } else {
            // Key, Text, Amount, Month and Year fields all get a line edit; the length limit is
            // set only when the spec gives one above zero.
            auto* e = new QLineEdit(this);
            e->setProperty("dataField", name);
            if (f.maxLength > 0)
                e->setMaxLength(f.maxLength);
            e->installEventFilter(this);
            editor = e;
        }
        editor->setObjectName(QStringLiteral("Edt") + name);
        // Every editor is kept by field name; editor(), lineEdit() and dateEdit() look it up here.
        m_editors.insert(name, editor);
        if (f.edit == E::Key) {
            // The cast holds because a Key field always falls into the line-edit branch above.
            m_key = static_cast<QLineEdit*>(editor);
            // Leaving the edit inside the form, not the form losing the focus.
            connect(m_key, &QLineEdit::editingFinished, this, [this] {
                if (isActiveWindow())
                    guarded([this] { keyEditLeft(); });
            });
            m_localiza = new QToolButton(this);
            m_localiza->setObjectName(QStringLiteral("BtnLocaliza"));
            m_localiza->setText(QStringLiteral("..."));
            connect(m_localiza, &QToolButton::clicked, this, [this] { guarded([this] { localizaClick(); }); });
            auto* row = new QHBoxLayout;
            row->addWidget(m_key);
            row->addWidget(m_localiza);
            row->addStretch(1);
            form->addRow(u(f.label), row);
        } else if (f.edit == E::Month) {
            mesAno = new QHBoxLayout;
            mesAno->addWidget(editor);
        } else if (f.edit == E::Year && mesAno) {
            mesAno->addWidget(editor);
            mesAno->addStretch(1);
            form->addRow(u(f.label), mesAno);
        } else {
            form->addRow(u(f.label), editor);
        }
    }
    layout->addLayout(columns2);

    // The grid's captions are the edits' labels ("Valor Fonte1", "Inicio
    // Contrato"); the code, which has no edit, is "Código".
    QList<GridColumn> columns;
    for (const char* col : spec.columns) {
        // The caption is "Código" for CODIGO, the matching field's label when there is one, and
        // otherwise the column name.
        QString caption = qstrcmp(col, "CODIGO") == 0 ? QStringLiteral("Código") : QString::fromLatin1(col);
        for (const WorksField& f : spec.fields)
            if (qstrcmp(f.field, col) == 0)
                caption = u(f.label);
        columns << GridColumn{QString::fromLatin1(col), caption, true};
    }
    RegisterGrid* g = createGrid(columns, GridScheme::B);
    // Room for a few rows at least.
    g->setMinimumHeight(g->horizontalHeader()->sizeHint().height() + 6 * g->verticalHeader()->defaultSectionSize() + 4);
    layout->addWidget(g, 1);
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // While a row is being typed, a row change does not overwrite the edits.
        if (!editing())
            showRow();
    });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    addConfirmButtons(bottom, QStringLiteral("Confirmar"));
    layout->addLayout(bottom);
    // Confirmar starts disabled.
    btnConfirmar()->setEnabled(false);
    connect(m_incluir, &QPushButton::clicked, this, &WorksRegister::incluirClick);
    connect(m_excluir, &QPushButton::clicked, this, &WorksRegister::excluirClick);
    resize(820, 640);
}

QDialog* WorksRegister::create(const QString& formName, QWidget* owner)
{
    return new WorksRegister(RegisterServices::current().conexaoOrThrow(), worksRegisterSpec(formName), owner);
}

QLineEdit* WorksRegister::lineEdit(const QString& field) const
{
    return qobject_cast<QLineEdit*>(editor(field));
}

TEvDBDateEdit* WorksRegister::dateEdit(const QString& field) const
{
    return qobject_cast<TEvDBDateEdit*>(editor(field));
}

bool WorksRegister::parentExists(const QString& text)
{
    bool ok = false;
    // A key that is not a whole number (empty, "abc") counts as missing without a query; " 12 " is
    // read as 12.
    const qlonglong code = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    sql::Backend& db = list().backend();
    // The query runs in a read-only transaction; the cursor is released before the commit.
    sql::Transaction tr(db, sql::TransactionMode::ReadOnly);
    auto c = db.select(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                           .arg(QLatin1String(m_spec.parentTable), QLatin1String(m_spec.parentColumn)),
                       {code});
    const bool found = c->next();
    c.reset();
    tr.commit();
    return found;
}

QString WorksRegister::editText(const QString& field) const
{
    if (auto* d = dateEdit(field))
        return d->DateEmpty() ? QString() : d->text();
    if (field == QLatin1String("SITOBRA") && m_situacao)
        return m_situacao->checkedId() > 0 ? QString::number(m_situacao->checkedId()) : QString();
    if (auto* e = lineEdit(field))
        return e->text();
    return QString();
}

void WorksRegister::showRow()
{
    ClientDataSet& c = cds();
    const bool row = c.isActive() && !c.isEmpty();
    for (const WorksField& f : m_spec.fields) {
        const QString name = QString::fromLatin1(f.field);
        const QString value = row ? c.fieldByName(name).asString() : QString();
        if (auto* d = dateEdit(name)) {
            d->refresh();
        } else if (f.edit == E::Situation) {
            // A stored "3" checks button 3. A value with no button (empty, 0, 9) unchecks them
            // all; the group is made non-exclusive for that because an exclusive group keeps its
            // checked button.
            if (QAbstractButton* b = m_situacao->button(value.trimmed().toInt())) {
                b->setChecked(true);
            } else {
                m_situacao->setExclusive(false);
                for (QAbstractButton* any : m_situacao->buttons())
                    any->setChecked(false);
                m_situacao->setExclusive(true);
            }
        } else if (auto* e = lineEdit(name)) {
            // Amount edits show the value formatted by shownText from the field's def; the others
            // show asString.
            e->setText(f.edit == E::Amount && row ? shownText(c.fieldByName(name).def(), c.fieldByName(name).value())
                                                   : value);
        }
    }
}

void WorksRegister::postRow()
{
    ClientDataSet& c = cds();
    // The fields can be written only in edit or insert, so a dataset in browse is put into edit
    // first.
    if (c.state() == ClientDataSet::State::Browse)
        c.edit();
    for (const WorksField& f : m_spec.fields) {
        const QString name = QString::fromLatin1(f.field);
        Field& field = c.fieldByName(name);
        switch (f.edit) {
        case E::Date:
            break; // the date edit writes its field itself
        case E::Situation:
            field.setAsString(editText(name));
            break;
        case E::Key: {
            const QString text = editText(name).trimmed();
            // A blank key clears the field rather than storing "".
            if (text.isEmpty())
                field.clear();
            else
                field.setAsString(text);
            break;
        }
        case E::Amount: {
            // Checked by checkRow: empty or an amount in the Brazilian form.
            Decimal amount;
            // Text that typedAmount does not read as an amount, an empty one included, clears the
            // field.
            if (typedAmount(editText(name), field.def(), &amount))
                field.setAsDecimal(amount);
            else
                field.clear();
            break;
        }
        default:
            // Stored as typed ("3" and "03" are both months the file reads).
            field.setAsString(editText(name));
            break;
        }
    }
    c.post();
}

bool WorksRegister::checkRow()
{
    DialogService& dialogs = DialogService::instance();
    // Required fields are checked in spec order; the first blank one warns, takes the focus and
    // stops the check.
    for (const WorksRequired& r : m_spec.required) {
        const QString name = QString::fromLatin1(r.field);
        if (editText(name).trimmed().isEmpty()) {
            dialogs.inform(QStringLiteral("Aviso"), u(r.message), DialogIcon::Warning);
            if (QWidget* e = editor(name))
                e->setFocus();
            return false;
        }
    }
    // Amounts as the user reads them: "1.500" is one thousand five hundred; a
    // text that is not an amount is refused, never guessed.
    for (const WorksField& f : m_spec.fields) {
        if (f.edit != E::Amount)
            continue;
        const QString name = QString::fromLatin1(f.field);
        const QString text = editText(name).trimmed();
        // A blank amount is accepted; only text that typedAmount refuses stops the check.
        if (text.isEmpty() || typedAmount(text, cds().fieldByName(name).def(), nullptr))
            continue;
        dialogs.inform(QStringLiteral("Aviso"), invalidAmountMessage(u(f.label), text), DialogIcon::Warning);
        if (QWidget* e = editor(name)) {
            e->setFocus();
            if (auto* line = qobject_cast<QLineEdit*>(e))
                line->selectAll();
        }
        return false;
    }
    // The parent may have been typed and the lookup cancelled: a row never
    // points at a parent that does not exist.
    if (!parentExists(m_key->text())) {
        dialogs.inform(QStringLiteral("Aviso"), u(m_spec.parentNotFound), DialogIcon::Warning);
        m_key->setFocus();
        return false;
    }
    return true;
}

void WorksRegister::setBrowseState()
{
    // After the shared routines, the grid is enabled again, the lookup button and the situation
    // box disabled, and Incluir and Excluir left enabled.
    desabilita(this);
    ButtonDrivenRegister::setBrowseState();
    grid().setEnabled(true);
    if (m_localiza)
        m_localiza->setEnabled(false);
    if (m_situacaoBox)
        m_situacaoBox->setEnabled(false);
    for (QPushButton* b : {m_incluir, m_excluir})
        b->setEnabled(true);
}

void WorksRegister::setEditState()
{
    abilita(this);
    ButtonDrivenRegister::setEditState();
    // The grid is disabled while typing, so the current row cannot move under the edits.
    grid().setEnabled(false);
    if (m_localiza)
        m_localiza->setEnabled(true);
    if (m_situacaoBox)
        m_situacaoBox->setEnabled(true);
    for (QPushButton* b : {m_incluir, m_excluir, btnAlterar()})
        b->setEnabled(true);
}

bool WorksRegister::commitDates()
{
    // A date still being typed is taken first; a refused one stops.
    for (const WorksField& f : m_spec.fields) {
        // Dates are committed in spec order; the first refused one takes the focus and stops.
        if (auto* d = dateEdit(QString::fromLatin1(f.field)); d && !d->commitText()) {
            d->setFocus();
            return false;
        }
    }
    return true;
}

void WorksRegister::showCurrentRow()
{
    showRow();
}

bool WorksRegister::readyToConfirm()
{
    return commitDates();
}

void WorksRegister::incluirClick()
{
    // A row being typed is checked and kept pending first, as it is: a second
    // new row never leaves the first one without its edits.
    if (editing() && (!commitDates() || !checkRow()))
        return;
    guarded([this] {
        ClientDataSet& c = cds();
        // The checked row is posted before a new one is appended.
        if (editing())
            postRow();
        c.append();
        // The database gives the code when the row is saved.
        c.fieldByName(QStringLiteral("CODIGO")).setAsInteger(0);
        if (m_situacao)
            c.fieldByName(QStringLiteral("SITOBRA")).setAsString(QStringLiteral("1"));
        setEditState();
        showRow();
        m_key->setFocus();
    });
}

void WorksRegister::alterarClick()
{
    if (!cds().isActive() || cds().isEmpty()) {
        DialogService::instance().inform(QStringLiteral("Informação"),
                                         QStringLiteral("Não existem registros para alterar!!!"),
                                         DialogIcon::Information);
        return;
    }
    if (editing())
        return; // the row being typed stays as it is
    guarded([this] {
        setEditState();
        cds().edit();
        showRow();
        m_key->setFocus();
    });
}

void WorksRegister::excluirClick()
{
    if (editing()) {
        // A new row is not stored: deleting it discards the insert and deletes
        // nothing saved. A row being changed is deleted as stored, after what
        // was typed is dropped (the delete applies only itself).
        ClientDataSet& c = cds();
        // An empty list with no insert pending: deleteCurrent only reports that there is nothing
        // to delete.
        if (c.isEmpty() && c.state() != ClientDataSet::State::Insert) {
            deleteCurrent(list());  // says there is nothing to delete
            return;
        }
        if (!askDeleteCurrent())
            return;
        // The code is read before fecharClick drops the typed edits; a new row keeps 0.
        qlonglong code = 0;
        if (c.state() != ClientDataSet::State::Insert)
            code = c.fieldByName(QStringLiteral("CODIGO")).asLargeInt();
        fecharClick();
        // Rows arrive with code 0 and take theirs when saved: 0 is never stored.
        if (code <= 0 || !c.locate(QStringLiteral("CODIGO"), code))
            return;
        // The grid moves to the located row, and the question was already answered by
        // askDeleteCurrent.
        grid().syncToDataSet();
        guarded([this] { deleteCurrent(list(), DeleteQuestion::AlreadyAnswered); });
    } else {
        guarded([this] { deleteCurrent(list()); });
    }
    // A refused delete is not kept pending: the list is read again.
    reloadList();
    setBrowseState();
}

ConfirmMessages WorksRegister::confirmMessages() const
{
    ConfirmMessages messages;
    messages.errorText = QStringLiteral("Erro ao Gravar o Regitro!!!");
    messages.errorCaption = QStringLiteral("Erro");
    messages.successText = QStringLiteral("Registro Gravado com Sucesso!!!");
    messages.successCaption = QStringLiteral("Informação");
    return messages;
}

ConfirmSteps WorksRegister::confirmSteps()
{
    ConfirmSteps steps;
    steps.check = [this] { return checkRow(); };
    steps.post = [this] { postRow(); };
    // After the message the close button is pressed: the list shows the saved
    // rows with the codes the database gave them.
    steps.toBrowse = [this] { fecharClick(); };
    // The success message comes before the return to browse.
    steps.order = AfterSuccess::MessageThenBrowse;
    // New rows go in with code 0 and the table's insert trigger gives them
    // theirs. A database without that trigger keeps the 0: such a save is
    // refused as a whole, and the message says what the database lacks.
    steps.beforeApply = [this] { m_zeroCodesBefore = zeroCodes(); };
    steps.refusal = [this] {
        return zeroCodes() > m_zeroCodesBefore ? missingCodeGeneratorMessage(QLatin1String(m_spec.table)) : QString();
    };
    return steps;
}

qint64 WorksRegister::zeroCodes()
{
    sql::Backend& db = list().backend();
    // Counts the table's rows whose CODIGO is 0; no result row counts as 0. Example: 0 before the
    // apply and 1 after means the refusal text is returned.
    auto c = db.select(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = 0").arg(QLatin1String(m_spec.table)));
    const qint64 count = c->next() ? c->value(0).toLongLong() : 0;
    c.reset();
    return count;
}

void WorksRegister::localizaClick()
{
    QString value;
    // The chosen value replaces the key's text only when the lookup is accepted.
    if (chooseInLookup(this, *m_spec.lookup, list().backend(), value))
        m_key->setText(value);
    // The focus goes back to the key only while it is enabled.
    if (m_key->isEnabled())
        m_key->setFocus();
}

void WorksRegister::keyEditLeft()
{
    // Outside editing, or with a blank key, nothing happens; a key with no parent row opens the
    // lookup.
    if (!editing() || m_key->text().trimmed().isEmpty())
        return;
    if (!parentExists(m_key->text()))
        localizaClick();
}

bool WorksRegister::eventFilter(QObject* watched, QEvent* event)
{
    // Each line edit had this filter installed in the constructor, so any of them can move the
    // focus by key.
    if (qobject_cast<QLineEdit*>(watched) && MoveFocusByKey(watched, event))
        return true;
    return ButtonDrivenRegister::eventFilter(watched, event);
}

} // namespace qolt::registers
