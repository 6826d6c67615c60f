/*
 * Builds the sources-of-funds register as two mapping pages stacked in a vertical splitter: the
 * FONGRUPO list, where FONGRUPOVUK is typed, and the FONCODIGO list, where FONCODIGOVUK is typed.
 * Each page has its own dataset, its grid and a read-only memo that shows the reference text built
 * here. formShow reloads both pages, the group list first. On close, both pages are saved in that
 * same order, so pending group edits are applied before code edits.
 */
#include "registers/ufonte.h"

#include "platform/dialogs/DialogService.h"
#include "registers/CourtCodeList.h"
#include "registers/RegisterServices.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace qolt::registers {

using sql::FieldKind;

namespace {

// The court's source codes under their headings (code, description).
struct SourceLine {
    // A null code marks a heading. codeReferenceText prints it alone, after a blank line, instead
    // of as a code line.
    const char* code;  // null: a heading
    const char* text;
};

// The order of this array is the order shown in the memo. Codes are grouped under their headings,
// not sorted, so "013" follows "022".
const SourceLine kSources[] = {
    {nullptr, "Recursos Ordinários"},
    {"000", "Recursos Ordinários"},
    {nullptr, "Recursos da Educação"},
    {"001", "Receita de Impostos e de Transferências de Impostos - Educação"},
    {"015", "Transferências do FNDE - Salário Educação"},
    {"018", "Transferências do FUNDEB 60%"},
    {"019", "Transferências do FUNDEB 40%"},
    {"022", "Transferências de Convênios - Educação"},
    {"013", "Transferências do FNDE - Programas"},
    {"025", "Operações de Crédito - Educação"},
    {"058", "Transferências do FNDE - PNAE"},
    {"059", "Transferências do FNDE - PNATE"},
    {"060", "Transferências do FNDE - Outros Programas"},
    {"061", "Outros Recursos Vinculados à Educação"},
    {nullptr, "Recursos da Saúde"},
    {"002", "Receita de Impostos e de Transferências de Impostos - Saúde"},
    {"014", "Transferências do SUS - Bloco da Atenção Básica"},
    {"042", "Transferências do SUS - Bloco de Média e Alta Complexidade"},
    {"023", "Transferências de Convênios - Saúde"},
    {"041", "Transferências do SUS - Vigilância em Saúde"},
    {"012", "Transferências do SUS - Assistência Farmacêutica"},
    {"064", "Transferências do SUS - Gestão do SUS"},
    {"065", "Transferências do SUS - Investimentos"},
    {"066", "Transferências do Estado - Atenção Básica"},
    {"067", "Transferências do Estado - Média e Alta Complexidade"},
    {"068", "Transferências do Estado - Assistência Farmacêutica"},
    {"069", "Transferências do Estado - Vigilância em Saúde"},
    {"070", "Outros Recursos Vinculados à Saúde"},
    {"026", "Operações de Crédito - Saúde"},
    {nullptr, "Recursos da Assistência Social"},
    {"021", "Transferências do FNAS"},
    {"027", "Transferências de Convênios - Assistência Social"},
    {"029", "Transferências do FEAS"},
    {"043", "Bloco da Proteção Social Básica"},
    {"046", "Bloco da Proteção Social Especial"},
    {"047", "Bloco da Gestão do SUAS"},
    {"048", "Bloco da Gestão do Programa Bolsa Família"},
    {"049", "Outros Programas do FNAS"},
    {"055", "Fundo Municipal dos Direitos da Criança e do Adolescente"},
    {"056", "Fundo Municipal do Idoso"},
    {"062", "Programas Estaduais de Assistência Social"},
    {"063", "Outros Recursos Vinculados à Assistência Social"},
    {nullptr, "Recursos Previdenciários"},
    {"050", "Recursos do Regime Próprio de Previdência (RPPS)"},
    {"051", "RPPS - Taxa de Administração"},
    {"052", "RPPS - Plano Previdenciário"},
    {"053", "RPPS - Plano Financeiro"},
    {"054", "RPPS - Aportes para Cobertura de Déficit"},
    {"057", "Outros Recursos Previdenciários"},
    {nullptr, "Recursos de Operações de Crédito"},
    {"090", "Operações de Crédito Internas"},
    {"091", "Operações de Crédito Externas"},
    {nullptr, "Recursos de Alienação de Bens"},
    {"092", "Alienação de Bens"},
    {nullptr, "Demais Recursos Vinculados"},
    {"003", "Contribuição de Intervenção no Domínio Econômico - CIDE"},
    {"004", "Contribuição para o Custeio da Iluminação Pública - COSIP"},
    {"006", "Compensação Financeira de Recursos Hídricos"},
    {"016", "Compensação Financeira de Recursos Minerais - CFEM"},
    {"017", "Royalties do Petróleo"},
    {"024", "Transferências de Convênios - Outros"},
    {"030", "Fundo de Combate à Pobreza"},
    {"072", "Outras Transferências da União"},
    {"079", "Outras Transferências do Estado"},
    {"080", "Recursos de Fundos Especiais"},
    {"081", "Recursos de Convênios com Entidades Privadas"},
    {"093", "Outras Receitas Vinculadas"},
    {"094", "Doações"},
    {"121", "Contribuição de Melhoria"},
    {"122", "Multas de Trânsito"},
};

} // namespace

// Only shown as a message by the code list's before-post hook. The post goes on, so a short code
// is still saved.
QString Tfrmfonte::shortCodeWarning()
{
    return QStringLiteral("O código de ter 3 digitos conforme tabela ao lado!");
}

// Fixed text for the group page's memo: the group codes that FONGRUPOVUK is expected to hold (1, 3
// and 9) with their meaning.
QString Tfrmfonte::groupReferenceText()
{
    return QStringLiteral("Utilizar a classificação abaixo para relacionar na tabela ao lado esquerdo\n\n"
                          "Cod VUK     Descrição\n"
                          "1           Recursos do Exercício Corrente\n"
                          "3           Recursos de Exercícios Anteriores\n"
                          "9           Recursos Condicionados");
}

// Puts a blank line and the heading before each heading entry, and writes each code as the code,
// three spaces and its text. The first entries give "", "Recursos Ordinários", "000   Recursos
// Ordinários", "", "Recursos da Educação", and so on.
QString Tfrmfonte::codeReferenceText()
{
    QStringList lines;
    for (const SourceLine& s : kSources) {
        if (!s.code)
            lines << QString() << QString::fromUtf8(s.text);
        else
            lines << QString::fromLatin1(s.code) + QStringLiteral("   ") + QString::fromUtf8(s.text);
    }
    // Drops only the first element, the blank line before the first heading, so the memo starts
    // with a heading while later headings keep their separating blank line.
    return lines.mid(1).join(QLatin1Char('\n'));
}

Tfrmfonte::Tfrmfonte(fb::Connection& conexao, QWidget* owner)
    : MappingRegister(owner, QStringLiteral("frmfonte"),
                      QStringLiteral("  Relacionamento das Fontes de Recustos do VUK - QX - KARU"))
{
    auto* splitter = new QSplitter(Qt::Vertical, this);
    body()->addWidget(splitter, 1);
    // One layout text, shared by both pages' specs.
    const QString despesa = QString::fromUtf8(kLayoutDespesa);

    m_grupos = new MappingPage(conexao,
                               {QStringLiteral("cdsfongrupo"), QStringLiteral("FONGRUPOVUK"), QString(),
                                QStringLiteral("Orientação conforme KARU, ver página 5"), despesa, false},
                               splitter);
    ClientDataSet& g = m_grupos->cds();
    g.setCommandText(QStringLiteral("select * from fongrupo"));
    g.addFieldDef(textFieldDef(QStringLiteral("FONGRUPO"), 3, true, true));
    g.addFieldDef(textFieldDef(QStringLiteral("FONGRUPODESC"), 0, false, true));
    g.addFieldDef(textFieldDef(QStringLiteral("FONGRUPOVUK"), 1));
    // A save finds the row by its key together with the changed columns as they were read.
    g.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    m_grupos->list().reconcileToTrataErroBanco();
    // Of the three columns, only FONGRUPOVUK, the page's mapped field, is built without the third
    // flag.
    m_grupos->buildGrid({{QStringLiteral("FONGRUPO"), QStringLiteral("Fte Grupo"), true},
                         {QStringLiteral("FONGRUPODESC"), QStringLiteral("Descrição"), true},
                         {QStringLiteral("FONGRUPOVUK"), QStringLiteral("Fte Grupo VUK")}});
    m_grupos->memo()->setPlainText(groupReferenceText());
    splitter->addWidget(m_grupos);

    m_codigos = new MappingPage(conexao,
                                {QStringLiteral("cdsfoncodigo"), QStringLiteral("FONCODIGOVUK"), QString(),
                                 QStringLiteral("Orientação conforme KARU, ver página 6"), despesa, false},
                                splitter);
    ClientDataSet& c = m_codigos->cds();
    c.setCommandText(QStringLiteral("select * from foncodigo"));
    // Only the shown columns are loaded and the row is written by its key: the
    // table's other columns (amounts in floating point among them) never reach
    // the statement.
    c.addFieldDef(textFieldDef(QStringLiteral("FONCODIGO"), 0, true, true));
    c.addFieldDef(textFieldDef(QStringLiteral("FONCODIGODESC"), 0));
    c.addFieldDef(textFieldDef(QStringLiteral("FONCODIGOVUK"), 3));
    c.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    m_codigos->list().reconcileToTrataErroBanco();
    // The court's code comes first in this grid, ahead of the source code it maps.
    m_codigos->buildGrid({{QStringLiteral("FONCODIGOVUK"), QStringLiteral("Fte Cod. VUK")},
                          {QStringLiteral("FONCODIGO"), QStringLiteral("Fte Código"), true},
                          {QStringLiteral("FONCODIGODESC"), QStringLiteral(" Descrição"), true}});
    // Runs before each post of the code grid. A FONCODIGOVUK of "5" (length 1) or an empty one
    // (length 0) brings up the warning. "005" does not. The hook only warns and never stops the
    // post.
    m_codigos->grid().model().setOnBeforePost([this] {
        if (m_codigos->cds().fieldByName(QStringLiteral("FONCODIGOVUK")).asString().size() < 3)
            DialogService::instance().showMessage(shortCodeWarning());
    });
    m_codigos->memo()->setPlainText(codeReferenceText());
    splitter->addWidget(m_codigos);

    // The button's object name is "btncancel", though the button closes the form.
    addCloseButton(QStringLiteral("Fecha&r"), QStringLiteral("btncancel"));
    // Closing: the group list, then the code list, post and apply what is pending.
    saveOnClose({m_grupos, m_codigos});
    resize(900, 640);
}

// The register always opens on the connection taken from RegisterServices::current().
QDialog* Tfrmfonte::create(QWidget* owner)
{
    return new Tfrmfonte(RegisterServices::current().conexaoOrThrow(), owner);
}

// Reloads both pages inside one guarded call: groups first, then codes.
void Tfrmfonte::formShow()
{
    guarded([this] {
        m_grupos->reload();
        m_codigos->reload();
    });
}

} // namespace qolt::registers
