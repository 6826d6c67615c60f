// The annual-accounts document written from the demo exercise's database: the
// header, the 24 leaves of anexoDados01 in the element model's order, anexo02 by
// category, the rounding rules, merged categories, an empty expense budget, and
// the run of the XML window with its hidden box ticked.
#include "XmlExportTestSupport.h"

#include "fixtures/BudgetLevelProcedures.h"
#include "platform/system/Clock.h"
#include "fixtures/DemoData.h"
#include "platform/sql/Transaction.h"
#include "platform/dialogs/DialogService.h"
#include "xml_export/forms/UGeraXML.h"
#include "xml_export/UXML_Vodado_Anuais.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QLineEdit>

using namespace qolt;
using namespace qolt::xmlexport;

namespace {

// The leaves of anexoDados01 in the element model's order.
const QStringList kLeavesA01{
    "receitaTributaria",        "receitadeContribuicoes",        "receitaPatrimonial",
    "receitaAgropecuaria",      "receitaIndustrial",             "receitadeServicos",
    "transferenciasCorrentes",  "outrasReceitasCorrentes",       "receitasIntraorcamentarias",
    "deducaoRestituicoes",      "deducaoTransferenciasFundeb",   "outrasDeducoes",
    "despesaPessoalEncargosSociais", "despesaJurosEncargosDivida", "outrasDespesasCorrentes",
    "despesasIntraorcamentarias", "receitaOperacoesCredito",     "receitaAlienacaoBens",
    "receitaAmortizacaoEmprestimos", "transferenciasCapital",    "outrasReceitasCapital",
    "despesaInvestimentos",     "despesaInversoesFinanceiras",   "despesaAmortizacaoDivida"};

// The document against the hand-written schema of what the generator writes.
QString validateAnuais(const QString& path)
{
    return xmltest::validateAgainst(path, "vodado_anuais.xsd");
}

class VodadoAnuais : public xmltest::GeneratorTest {
protected:
    QString outPath() const { return out.filePath(QStringLiteral("Vodado_Anuais.XML")); }

    // The written document, parsed (kept, so that its elements stay valid).
    const QDomDocument& dom() const
    {
        m_dom = QDomDocument();
        EXPECT_TRUE(bool(m_dom.setContent(xmltest::readBytes(outPath()))));
        return m_dom;
    }

    // The leaves of anexoDados01 as "tag=text", in document order.
    QStringList leavesA01() const
    {
        QStringList leaves;
        const QDomElement dados = dom().documentElement().firstChildElement(QStringLiteral("anexo01"))
                                      .firstChildElement(QStringLiteral("anexoDados01"));
        for (QDomElement e = dados.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            leaves << e.tagName() + QLatin1Char('=') + e.text();
        return leaves;
    }

    QString leaf(const char* tag) const
    {
        for (const QString& l : leavesA01())
            if (l.section(QLatin1Char('='), 0, 0) == QLatin1String(tag))
                return l.section(QLatin1Char('='), 1);
        return QStringLiteral("<missing>");
    }

    // The items of anexo02 as "code=value".
    QStringList despesasA02() const
    {
        QStringList items;
        const QDomNodeList nodes = dom().elementsByTagName(QStringLiteral("despesaA02"));
        for (int i = 0; i < nodes.size(); ++i) {
            const QDomElement e = nodes.at(i).toElement();
            items << e.firstChildElement(QStringLiteral("codigoDespesa")).text() + QLatin1Char('=')
                         + e.firstChildElement(QStringLiteral("valorDespesa")).text();
        }
        return items;
    }

    // Runs the generator over the budget rows given, inside a transaction rolled
    // back afterwards, so that the shared database keeps its demo rows.
    void generateWith(const QList<QVariantList>& revenue, const QList<QVariantList>& expense,
                      const QStringList& statements = {})
    {
        sql::Transaction scope(db.backend); // never committed: rolled back when it ends
        for (const QString& statement : statements)
            db.backend.execute(statement);
        db.backend.execute(QStringLiteral("DELETE FROM RECDIS"));
        db.backend.execute(QStringLiteral("DELETE FROM DESORC"));
        int ficha = 900;
        // What the revenue procedure gives for the exercise: these lines' forecasts.
        db.backend.execute(QStringLiteral("DELETE FROM RECEITA_NIVEL_PERIODO"));
        for (const QVariantList& r : revenue) {
            db.backend.execute(QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, NOMRE) VALUES (?, 1, ?, ?)"),
                               {++ficha, r.value(0), r.value(1)});
            db.backend.execute(fixtures::BudgetLevelProcedures::revenueOfBudgetLineSql(),
                               {QDate(ctx.ANO, 1, 1), QDate(ctx.ANO, 12, 31), r.value(2), ficha});
        }
        for (const QVariantList& e : expense)
            db.backend.execute(QStringLiteral("INSERT INTO DESORC (EMPRESA, GRUPO, CATEC, DOTAC) VALUES (1, ?, ?, ?)"),
                               {e.value(0), e.value(1), e.value(2)});
        GerarXMLVodadoAnuais(ctx);
    }

    mutable QDomDocument m_dom;
};

} // namespace

TEST_F(VodadoAnuais, DemoExerciseDocument)
{
    GerarXMLVodadoAnuais(ctx);
    ASSERT_EQ(validateAnuais(outPath()), QString());
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("log_erro_Vodado_Anuais.dat"))));
    EXPECT_EQ(ctx.ERROS, 0);
    EXPECT_EQ(view.label, QStringLiteral("Vodado_Anuais.XML"));
    EXPECT_EQ(view.fileMax, 0);

    const QByteArray b = xmltest::readBytes(outPath());
    EXPECT_TRUE(b.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa>\r\n"
                             "  <codigoOrgao>1</codigoOrgao>\r\n"));
    EXPECT_TRUE(b.contains("  <tipoRemessa>3</tipoRemessa>\r\n  <ano>2016</ano>\r\n"
                           "  <dataCriacao>2016-03-01</dataCriacao>\r\n"));
    EXPECT_EQ(b.count('\n'), b.count("\r\n"));

    // Only the header, anexo01 and anexo02.
    QStringList top;
    for (QDomElement e = dom().documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        top << e.tagName();
    EXPECT_EQ(top, (QStringList{"codigoOrgao", "cpfGestor", "tipoRemessa", "ano", "dataCriacao", "sistemaGerador",
                                "anexo01", "anexo02"}));

    // The demo budget: IPTU under 11; FPM and FUNDEB transfers under 17 (the
    // register's names differ from the budget lines', the amounts count all the
    // same); the FUNDEB deduction with its sign reversed; capital transfers of
    // 800000.50 to the even whole unit; groups 1, 3 and 4, the reserve (9) left out.
    const QStringList expected{
        "receitaTributaria=420000",           "receitadeContribuicoes=0",
        "receitaPatrimonial=0",               "receitaAgropecuaria=0",
        "receitaIndustrial=0",                "receitadeServicos=0",
        "transferenciasCorrentes=15600000",   "outrasReceitasCorrentes=0",
        "receitasIntraorcamentarias=0",       "deducaoRestituicoes=0",
        "deducaoTransferenciasFundeb=-2500000", "outrasDeducoes=0",
        "despesaPessoalEncargosSociais=2445679", "despesaJurosEncargosDivida=0",
        "outrasDespesasCorrentes=1217654",    "despesasIntraorcamentarias=0",
        "receitaOperacoesCredito=0",          "receitaAlienacaoBens=0",
        "receitaAmortizacaoEmprestimos=0",    "transferenciasCapital=800000",
        "outrasReceitasCapital=0",            "despesaInvestimentos=500000",
        "despesaInversoesFinanceiras=0",      "despesaAmortizacaoDivida=0"};
    EXPECT_EQ(leavesA01(), expected);
    // "3.1.90.11" and "3190.11" are one category; both entities' "3.3.90.30" too.
    EXPECT_EQ(despesasA02(), (QStringList{"319011=2445678.9", "339030=230000", "339039=987654.32",
                                          "449051=500000", "999999=50000"}));
}

TEST_F(VodadoAnuais, RoundingAndMergedCategories)
{
    generateWith(
        {
            {"1.1.1.2.02.00", QStringLiteral("IPTU"), fixtures::money("1234.56")},
            {"1.2.1.0.00.00", QStringLiteral("Contribuições"), fixtures::money("1234.49")},
            {"1.3.1.0.00.00", QStringLiteral("Aluguéis"), fixtures::money("1234.50")},
            {"1.6.1.0.00.00", QStringLiteral("Serviços"), fixtures::money("1235.50")},
            {"9.5.1.7.2.01.01", QStringLiteral("Dedução FUNDEB"), fixtures::money("1500.00")},
            {"2.1.1.0.00.00", QStringLiteral("Empréstimo"), fixtures::money("-10.50")},
            // Two lines of one code add up; a code outside the fourteen changes nothing.
            {"1.9.1.0.00.00", QStringLiteral("Multas"), fixtures::money("100.25")},
            {"1.9.2.0.00.00", QStringLiteral("Indenizações"), fixtures::money("100.25")},
            {"7.1.0.0.00.00", QStringLiteral("Intraorçamentária"), fixtures::money("999.00")},
        },
        {
            {"1", "3.1.90.11", fixtures::money("1000.25")},
            {"1", "3190.11", fixtures::money("234.25")},
            {"3", "3.3.90.30", fixtures::money("1500.00")},
            {"9", "9.9.99.99", fixtures::money("700.00")},
        });
    ASSERT_EQ(validateAnuais(outPath()), QString());
    const struct {
        const char* leaf;
        const char* text;
    } cases[] = {
        {"receitaTributaria", "1235"},           // 1234.56
        {"receitadeContribuicoes", "1234"},      // 1234.49
        {"receitaPatrimonial", "1234"},          // 1234.50: the even neighbour
        {"receitadeServicos", "1236"},           // 1235.50: the even neighbour
        {"deducaoTransferenciasFundeb", "-1500"},
        {"receitaOperacoesCredito", "-10"},      // -10.50
        {"outrasReceitasCorrentes", "200"},      // 100.25 + 100.25
        {"receitasIntraorcamentarias", "0"},
        {"despesaPessoalEncargosSociais", "1234"}, // 1234.50
        {"outrasDespesasCorrentes", "1500"},
        {"despesaAmortizacaoDivida", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leaf(c.leaf), QLatin1String(c.text)) << c.leaf;
    EXPECT_EQ(leavesA01().size(), 24);
    EXPECT_EQ(despesasA02(), (QStringList{"319011=1234.5", "339030=1500", "999999=700"}));
}

TEST_F(VodadoAnuais, EmptyExpenseBudgetWritesNoAnexo02)
{
    generateWith({{"1.1.1.2.02.00", QStringLiteral("IPTU"), fixtures::money("10.00")}}, {});
    ASSERT_EQ(validateAnuais(outPath()), QString());
    EXPECT_TRUE(dom().elementsByTagName(QStringLiteral("anexo02")).isEmpty());
    QStringList tags;
    for (const QString& l : leavesA01())
        tags << l.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(tags, kLeavesA01);
    for (const char* expense : {"despesaPessoalEncargosSociais", "despesaJurosEncargosDivida",
                                "outrasDespesasCorrentes", "despesaInvestimentos", "despesaInversoesFinanceiras",
                                "despesaAmortizacaoDivida"})
        EXPECT_EQ(leaf(expense), QStringLiteral("0")) << expense;
    EXPECT_EQ(leaf("receitaTributaria"), QStringLiteral("10"));
}

TEST_F(VodadoAnuais, BudgetLinesThatReachNoAmountAreLogged)
{
    // Group 7 is not registered; 8 is, but is no group of the summary; the
    // reserve 9 is left out by design and a line without group has no register row.
    generateWith({}, {{"3", "3.3.90.30", fixtures::money("10.00")},
                      {"7", "3.3.90.39", fixtures::money("20.00")},
                      {"8", "3.3.90.40", fixtures::money("30.00")},
                      {"9", "9.9.99.99", fixtures::money("40.00")},
                      {QVariant(), "4.4.90.51", fixtures::money("50.00")}},
                 {QStringLiteral("INSERT INTO TABGRUPO (GRUPO, NOME) VALUES ('8', 'Grupo 8')")});
    ASSERT_EQ(validateAnuais(outPath()), QString());
    EXPECT_EQ(ctx.ERROS, 1);
    EXPECT_EQ(xmltest::latin1Lines(out.filePath(QStringLiteral("log_erro_Vodado_Anuais.dat"))),
              (QStringList{
                  QStringLiteral("Registro: DESPESA ORÇADA CATEC 3.3.90.39  Descrição do Erro: Registro não Encontrado  "
                                 "(Campo: GRUPO 7)  "),
                  QStringLiteral("Registro: DESPESA ORÇADA CATEC 3.3.90.40  Descrição do Erro: Informação do Registro "
                                 "Inválida  (Campo: GRUPO 8)  "),
                  QStringLiteral("Registro: DESPESA ORÇADA CATEC 4.4.90.51  Descrição do Erro: Registro não Encontrado  "
                                 "(Campo: GRUPO )  "),
              }));
    // The document is written all the same, with what the summary holds.
    EXPECT_EQ(leaf("outrasDespesasCorrentes"), QStringLiteral("10"));
    EXPECT_EQ(despesasA02().size(), 5);
}

// A CR or an LF alone in a value (economic categories pasted with one): a
// blank in the document, and the value logged once with its place.
TEST_F(VodadoAnuais, LoneLineBreaksBecomeBlanksAndAreLogged)
{
    generateWith({}, {{"3", "3.3.90.30\r", fixtures::money("10.00")}, {"4", "4.4.90\n51", fixtures::money("20.00")}});
    EXPECT_EQ(despesasA02(), (QStringList{"339030 =10", "4490 51=20"}));
    EXPECT_EQ(xmltest::latin1Lines(out.filePath(QStringLiteral("log_erro_Vodado_Anuais.dat"))),
              (QStringList{
                  QStringLiteral("Registro: remessa/anexo02/anexoDados02/despesasA02/despesaA02[1]/codigoDespesa  "
                                 "Descrição do Erro: Informação do Registro Inválida  "
                                 "(Campo: CARACTERE FORA DO ISO-8859-1 OU DE CONTROLE)  "),
                  QStringLiteral("Registro: remessa/anexo02/anexoDados02/despesasA02/despesaA02[2]/codigoDespesa  "
                                 "Descrição do Erro: Informação do Registro Inválida  "
                                 "(Campo: CARACTERE FORA DO ISO-8859-1 OU DE CONTROLE)  "),
              }));
    EXPECT_EQ(ctx.ERROS, 1);
}

TEST_F(VodadoAnuais, TheWindowsHiddenBoxRunsTheGenerator)
{
    ScriptedDialogService dialogs; // installed while it lives
    FixedClock clock{QDateTime(QDate(2016, 12, 30), QTime(10, 0))};
    TFrmGeraXML form(db.backend);
    EXPECT_FALSE(form.CkAnuais->isVisibleTo(&form));
    form.edtLocal->setText(out.path() + QLatin1Char('/'));
    form.CkAnuais->setCheckState(Qt::Checked);
    form.gerarClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().request.text, msg::kFinishedOk);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"Vodado_Anuais.XML"});
    ASSERT_EQ(validateAnuais(outPath()), QString());
    EXPECT_EQ(leaf("transferenciasCorrentes"), QStringLiteral("15600000"));
    EXPECT_EQ(despesasA02().size(), 5);
}
