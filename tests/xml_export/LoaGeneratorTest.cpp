// The LOA document from a small budget whose annex totals were worked out by
// hand (two organs, three units, functions, actions of every kind including an
// action without kind, ordinary and earmarked resources, revenue whose names
// differ for one code, a negative line, lines whose registers are missing), from
// an empty budget, and from the demo exercise. Every document is validated
// against the hand-written schema.
#include "XmlExportTestSupport.h"

#include "fixtures/BudgetLevelProcedures.h"
#include "fixtures/DemoData.h"
#include "platform/sql/Transaction.h"
#include "xml_export/UXML_LOA.h"

#include <QDomDocument>
#include <memory>

using namespace qolt::xmlexport;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

// The budget of the test: registers, revenue and expense lines.
class LoaDatabase {
public:
    LoaDatabase() : fdb(qolt::fixtures::FixtureDatabase::Options{})
    {
        qolt::fb::Connection& c = fdb.connection();
        DemoData::insertRows(c, "CADCLI", {"MEXER", "EMPRESA", "CLNT1"}, {{"2016", 1, "MUNICÍPIO DE TESTE"}});
        DemoData::insertRows(c, "TABEMPRESA", {"EMPRESA", "NOME", "CODAUDESP", "CPF_AUTORID"},
                             {{1, "PREFEITURA MUNICIPAL", "54321", "123.456.789-09"}});
        DemoData::insertRows(c, "TABORGAO", {"PODER", "ORGAO", "NOME"},
                             {{"1", "02", "SECRETARIA DE ADMINISTRAÇÃO"}, {"2", "01", "CÂMARA MUNICIPAL"}});
        DemoData::insertRows(c, "TABUNIDADE", {"PODER", "ORGAO", "UNIDADE", "NOME"},
                             {{"1", "02", "001", "GABINETE"},
                              {"1", "02", "002", "DEPARTAMENTO DE SAÚDE"},
                              {"2", "01", "001", "SECRETARIA DA CÂMARA"}});
        DemoData::insertRows(c, "TABPROGRAMA", {"PROGRAMA", "NOME"}, {{"0001", "GESTÃO"}, {"0002", "SAÚDE"}});
        DemoData::insertRows(c, "TABPROJATIV", {"PROJATIV", "NOME", "TIPO"},
                             {{"1001", "CONSTRUÇÃO DA SEDE", "1"},
                              {"2001", "MANUTENÇÃO", "2"},
                              {"2002", "ATENÇÃO BÁSICA", QVariant()},
                              {"0001", "OPERAÇÃO ESPECIAL", "3"}});
        DemoData::insertRows(c, "VINCODIGO", {"VINGRUPO", "VINCODIGO", "TIPO"},
                             {{"01", "0100", "R"}, {"01", "0101", QVariant()}, {"02", "0200", "V"}});
        DemoData::insertRows(c, "TABGRUPO", {"GRUPO", "NOME"},
                             {{"1", "PESSOAL"}, {"3", "OUTRAS CORRENTES"}, {"4", "INVESTIMENTOS"}, {"9", "RESERVA"}});

        DemoData::insertRows(c, "RECTAB", {"CODRE", "NOMRE", "NIVEL"},
                             {{"1000000000", "RECEITAS CORRENTES", 1},
                              {"1100000000", "RECEITA TRIBUTÁRIA", 2},
                              {"1300000000", "RECEITA PATRIMONIAL", 2},
                              {"1700000000", "TRANSFERÊNCIAS CORRENTES", 2},
                              {"9500000000", "DEDUÇÃO PARA O FUNDEB", 2}});
        // Code 11 under two names of its own, and neither is RECTAB's.
        qolt::fixtures::BudgetLevelProcedures::insertRevenue(
            c, QDate(2016, 1, 1), QDate(2016, 12, 31),
            {{1, "1100000000", "Receita Tributaria", money("1500.40"), money("0"), money("0"), money("0")},
             {2, "1100000000", "IMPOSTOS", money("499.70"), money("0"), money("0"), money("0")},
             {3, "1700000000", "TRANSFERÊNCIAS CORRENTES", money("2999.50"), money("0"), money("0"), money("0")},
             {4, "9500000000", "DEDUÇÃO PARA O FUNDEB", money("-1000.00"), money("0"), money("0"), money("0")}});
        // Another period: not the exercise, never counted.
        qolt::fixtures::BudgetLevelProcedures::insertRevenue(
            c, QDate(2016, 1, 1), QDate(2016, 2, 29),
            {{1, "1100000000", "RECEITA TRIBUTÁRIA", money("99999.00"), money("0"), money("0"), money("0")}});
        DemoData::insertRows(c, "RECORC", {"CODRE", "TOTOR"},
                             {{"1.1.1.2.02.00", money("1500.40")},
                              {"1.1.1.2.02.00", money("499.70")},
                              {"1.3.2.5.01.00", money("-250.00")},
                              {"9.5.1.7.2.4.01.00", money("-1000.00")}});

        // The lines L1 to L12 of the expected values below.
        DemoData::insertRows(
            c, "DESORC",
            {"PODER", "ORGAO", "UNIDADE", "FUNCAO", "SUBFUNCAO", "PROGRAMA", "PROJATIV", "GRUPO", "CATEC", "VINGRUPO",
             "VINCODIGO", "DOTAC"},
            {
                {"1", "02", "001", "04", "122", "0001", "2001", "1", "3.1.90.11.00", "01", "0100", money("1000.50")},
                {"1", "02", "001", "04", "122", "0001", "2001", "3", "3.3.90.30.00", "01", "0101", money("500.25")},
                {"1", "02", "001", "04", "122", "0001", "1001", "4", "4.4.90.51.00", "02", "0200", money("2000.00")},
                {"1", "02", "002", "10", "301", "0002", "2002", "3", "3.3.90.39.00", "02", "0200", money("1234.50")},
                {"2", "01", "001", "01", "031", "0001", "2001", "3", "3.3.90.30.00", "01", "0100", money("800.00")},
                {"2", "01", "001", "01", "031", "0001", "0001", "3", "3.3.90.30.00", "01", "0100", money("-300.00")},
                {"1", "02", "001", "02", "061", "0001", "2001", "3", "3.3.90.30.00", "01", "0100", money("700.00")},
                // L8 to L11: an unregistered organ (and unit), programme, action and earmarking.
                {"1", "09", "001", "04", "122", "0001", "2001", "3", "3.3.90.30.00", "01", "0100", money("50.00")},
                {"1", "02", "001", "04", "123", "0009", "2001", "3", "3.3.90.30.00", "01", "0100", money("60.00")},
                {"1", "02", "001", "04", "122", "0001", "2999", "3", "3.3.90.30.00", "01", "0100", money("70.00")},
                {"1", "02", "001", "04", "122", "0001", "2001", "3", "3.3.90.30.00", "09", "0900", money("80.00")},
                {"1", "02", "001", "99", "999", "0001", "0001", "9", "9.9.99.99.99", "01", "0100", money("100.00")},
            });
    }

    qolt::fixtures::FixtureDatabase fdb;
    qolt::fb::FbBackend backend{fdb.connection()};
};

class LoaDocument : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = std::make_unique<LoaDatabase>(); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override { xmltest::GeneratorTest::prepareRun(ctx, out, view); }

    QString path() const { return out.filePath(QStringLiteral("LOA.XML")); }
    QString logPath() const { return out.filePath(QStringLiteral("log_erro_LOA.dat")); }

    // Generates and checks the document against the hand-written schema; false
    // (with the failure reported) when there is no valid document to read.
    [[nodiscard]] bool generate()
    {
        GerarXMLLOA(ctx);
        const QString invalid = xmltest::validateLoa(path());
        EXPECT_EQ(invalid, QString());
        const bool parsed = bool(dom.setContent(xmltest::readBytes(path())));
        EXPECT_TRUE(parsed);
        return invalid.isEmpty() && parsed;
    }

    // Leaves under each element `tag`, in document order: the codes of the items
    // above it, "|", then its own leaf values, all separated by ";".
    QStringList rows(const QString& tag) const
    {
        QStringList list;
        const QDomNodeList nodes = dom.elementsByTagName(tag);
        for (int i = 0; i < nodes.size(); ++i) {
            const QDomElement e = nodes.at(i).toElement();
            QStringList above;
            for (QDomElement p = e.parentNode().toElement(); !p.isNull(); p = p.parentNode().toElement())
                for (QDomElement c = p.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                    if (c.tagName().startsWith(QLatin1String("codigo")) && p.tagName() != QLatin1String("remessa"))
                        above.prepend(c.text());
            list << above.join(QLatin1Char(';')) + QLatin1Char('|') + leaves(e, false).join(QLatin1Char(';'));
        }
        return list;
    }
    // The leaf children of `e` ("tag=value" when `named`).
    static QStringList leaves(const QDomElement& e, bool named)
    {
        QStringList list;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (c.firstChildElement().isNull())
                list << (named ? c.tagName() + QLatin1Char('=') : QString()) + c.text();
        return list;
    }
    QStringList nonZero(const QDomElement& e) const
    {
        QStringList list;
        for (const QString& leaf : leaves(e, true))
            if (!leaf.endsWith(QLatin1String("=0")))
                list << leaf;
        return list;
    }
    QDomElement section(const char* tag) const { return dom.documentElement().firstChildElement(QLatin1String(tag)); }
    QStringList annexes() const
    {
        QStringList list;
        for (QDomElement c = dom.documentElement().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (c.tagName().startsWith(QLatin1String("anexo")))
                list << c.tagName();
        return list;
    }

    static inline std::unique_ptr<LoaDatabase> s_db;
    QTemporaryDir out;
    xmltest::RecordingView view;
    XmlGenContext ctx{s_db->backend};
    QDomDocument dom;
};

} // namespace

TEST_F(LoaDocument, AnnexTotalsWorkedOutByHand)
{
    xmltest::writeBytes(logPath(), "old log");
    ASSERT_TRUE(generate());

    EXPECT_EQ(dom.documentElement().firstChildElement(QStringLiteral("tipoRemessa")).text(), QStringLiteral("3"));
    EXPECT_EQ(dom.documentElement().firstChildElement(QStringLiteral("codigoOrgao")).text(), QStringLiteral("1"));
    EXPECT_EQ(annexes(), (QStringList{"anexo01", "anexo02", "anexo06", "anexo07", "anexo08", "anexo09"}));

    // Revenue 11: 1500.40 + 499.70 under two names = 2000.10; 17: 2999.50 (a half
    // to the even 3000); 95: -1000 reversed; the other period's 99999 not counted.
    // Groups: 1 = L1; 3 = L2, L4 to L11 (3194.75); 4 = L3; 9 = L12.
    EXPECT_EQ(nonZero(section("anexo01")),
              (QStringList{"receitaTributaria=2000", "transferenciasCorrentes=3000",
                           "deducaoTransferenciasFundeb=1000", "despesaPessoalEncargosSociais=1000",
                           "outrasDespesasCorrentes=3195", "despesaInvestimentos=2000", "reservaContingencia=100"}));
    EXPECT_EQ(leaves(section("anexo01"), false).size(), 24);

    EXPECT_EQ(rows("despesaA02"), (QStringList{"|31901100;1000", "|33903000;1960", "|33903900;1234",
                                               "|44905100;2000", "|99999999;100"}));
    // Revenue without sign: 250 for -250, 1000 for the deduction.
    EXPECT_EQ(rows("receitaA02"), (QStringList{"|11120200;2000", "|13250100;250", "|9517240100;1000"}));

    // Annex 06: the organ 109 (L8) is not registered; subfunction 123 keeps its
    // place without the unregistered programme 0009; action 2999 is left out; the
    // action without kind is an activity; action 2001 of 04.122 = L1 + L2 + L11.
    EXPECT_EQ(rows("orgaoA06"), (QStringList{"|102;SECRETARIA DE ADMINISTRAÇÃO", "|201;CÂMARA MUNICIPAL"}));
    EXPECT_EQ(rows("unidadeA06"),
              (QStringList{"102|102001;GABINETE", "102|102002;DEPARTAMENTO DE SAÚDE", "201|201001;SECRETARIA DA CÂMARA"}));
    EXPECT_EQ(rows("subfuncaoA06"), (QStringList{"102;102001;02|061", "102;102001;04|122", "102;102001;04|123",
                                                 "102;102001;99|999", "102;102002;10|301", "201;201001;01|031"}));
    EXPECT_EQ(rows("programaA06"),
              (QStringList{"102;102001;02;061|0001;GESTÃO", "102;102001;04;122|0001;GESTÃO",
                           "102;102001;99;999|0001;GESTÃO", "102;102002;10;301|0002;SAÚDE",
                           "201;201001;01;031|0001;GESTÃO"}));
    EXPECT_EQ(rows("acaoA06"), (QStringList{
                                   "102;102001;02;061;0001|2001;MANUTENÇÃO;0;700",
                                   "102;102001;04;122;0001|1001;CONSTRUÇÃO DA SEDE;2000;0",
                                   "102;102001;04;122;0001|2001;MANUTENÇÃO;0;1581",
                                   "102;102001;99;999;0001|0001;OPERAÇÃO ESPECIAL;0;100",
                                   "102;102002;10;301;0002|2002;ATENÇÃO BÁSICA;0;1234",
                                   "201;201001;01;031;0001|0001;OPERAÇÃO ESPECIAL;0;-300",
                                   "201;201001;01;031;0001|2001;MANUTENÇÃO;0;800",
                               }));

    // Annex 07 needs programme and action, not the organ: 04.122 activities =
    // L1 + L2 + L8 + L11 (1630.75); the action without kind counts as in annex 06.
    EXPECT_EQ(rows("subfuncaoA07"), (QStringList{"01|031", "02|061", "04|122", "04|123", "10|301", "99|999"}));
    EXPECT_EQ(rows("programaA07"),
              (QStringList{"01;031|0001;GESTÃO;0;500", "02;061|0001;GESTÃO;0;700", "04;122|0001;GESTÃO;2000;1631",
                           "10;301|0002;SAÚDE;0;1234", "99;999|0001;GESTÃO;0;100"}));
    // Annex 08 needs programme and earmarking: 04.122 ordinary = L1 ("R") + L2 (no
    // kind) + L8 + L10 (1620.75); earmarked = L3.
    EXPECT_EQ(rows("programaA08"),
              (QStringList{"01;031|0001;GESTÃO;500;0", "02;061|0001;GESTÃO;700;0", "04;122|0001;GESTÃO;1621;2000",
                           "10;301|0002;SAÚDE;0;1234", "99;999|0001;GESTÃO;100;0"}));

    // Annex 09: the organ by ORGAO alone; every line of a unit by function (04 of
    // 102001 = L1 + L2 + L3 + L9 + L10 + L11); 02 and 99 have no amount there;
    // the next unit starts from 0.
    EXPECT_EQ(rows("orgaoA09"), (QStringList{"|02;SECRETARIA DE ADMINISTRAÇÃO", "|01;CÂMARA MUNICIPAL"}));
    const QDomNodeList units = dom.elementsByTagName(QStringLiteral("unidadeA09"));
    ASSERT_EQ(units.size(), 3);
    const QStringList expected[] = {
        {"codigoUnidadeGestora=102001", "nomeUnidadeGestora=GABINETE", "valorFuncaoAdministracao=3711"},
        {"codigoUnidadeGestora=102002", "nomeUnidadeGestora=DEPARTAMENTO DE SAÚDE", "valorFuncaoSaude=1234"},
        {"codigoUnidadeGestora=201001", "nomeUnidadeGestora=SECRETARIA DA CÂMARA", "valorFuncaoLegislativa=500"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nonZero(units.at(i).toElement()), expected[i]) << i;
        EXPECT_EQ(leaves(units.at(i).toElement(), false).size(), 25) << i;
    }

    // Each line a register does not know, named, once per missing register.
    EXPECT_EQ(xmltest::latin1Lines(logPath()),
              (QStringList{
                  "Registro: DOTAÇÃO 1.02.001.04.122.0001.2001 CATEC 3.3.90.30.00 VÍNCULO 09/0900  Descrição do Erro: "
                  "Registro não Encontrado  (Campo: VÍNCULO 09/0900 NÃO CADASTRADO EM VINCODIGO; DOTAÇÃO FORA DO "
                  "ANEXO 08)  ",
                  "Registro: DOTAÇÃO 1.02.001.04.122.0001.2999 CATEC 3.3.90.30.00 VÍNCULO 01/0100  Descrição do Erro: "
                  "Registro não Encontrado  (Campo: PROJETO/ATIVIDADE 2999 NÃO CADASTRADO EM TABPROJATIV; DOTAÇÃO "
                  "FORA DOS ANEXOS 06 E 07)  ",
                  "Registro: DOTAÇÃO 1.02.001.04.123.0009.2001 CATEC 3.3.90.30.00 VÍNCULO 01/0100  Descrição do Erro: "
                  "Registro não Encontrado  (Campo: PROGRAMA 0009 NÃO CADASTRADO EM TABPROGRAMA; DOTAÇÃO FORA DOS "
                  "ANEXOS 06, 07 E 08)  ",
                  "Registro: DOTAÇÃO 1.09.001.04.122.0001.2001 CATEC 3.3.90.30.00 VÍNCULO 01/0100  Descrição do Erro: "
                  "Registro não Encontrado  (Campo: ÓRGÃO 109 NÃO CADASTRADO EM TABORGAO; DOTAÇÃO FORA DOS ANEXOS 06 "
                  "E 09)  ",
                  "Registro: DOTAÇÃO 1.09.001.04.122.0001.2001 CATEC 3.3.90.30.00 VÍNCULO 01/0100  Descrição do Erro: "
                  "Registro não Encontrado  (Campo: UNIDADE 109001 NÃO CADASTRADA EM TABUNIDADE; DOTAÇÃO FORA DOS "
                  "ANEXOS 06 E 09)  ",
              }));
    EXPECT_EQ(ctx.ERROS, 1);
    EXPECT_EQ(view.label, QStringLiteral("LOA.XML"));
    EXPECT_EQ(view.fileMax, 6);
    EXPECT_EQ(view.filePos, 6);
}

TEST_F(LoaDocument, EmptyBudgetGivesAnexo01OfZerosAlone)
{
    {
        // The rows are removed inside a transaction the generator takes part in,
        // never committed: the scope's end puts them back.
        qolt::sql::Transaction scope(s_db->backend);
        s_db->backend.execute(QStringLiteral("DELETE FROM DESORC"));
        s_db->backend.execute(QStringLiteral("DELETE FROM RECORC"));
        s_db->backend.execute(QStringLiteral("DELETE FROM RECEITA_NIVEL_PERIODO"));
        xmltest::writeBytes(logPath(), "old log");
        ASSERT_TRUE(generate());
    }

    EXPECT_EQ(annexes(), QStringList{"anexo01"});
    EXPECT_EQ(leaves(section("anexo01"), false), QStringList(24, QStringLiteral("0")));
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_EQ(ctx.ERROS, 0);
}

// Control characters in a name become blanks; an "&" as the only character
// to escape is written "&amp;". Either way each annex that carries the name
// (06, 07 and 08) has it on one line, read back as the row shows it.
TEST_F(LoaDocument, NamesWithControlCharactersOrAmpersandsAreWrittenReadably)
{
    const struct {
        QString stored;
        const char* read; // UTF-8
        const char* line;
        int logged; // lines of the log naming the name, one per annex that carries it
    } cases[] = {
        {QStringLiteral("SAÚDE\r\nDA\x01" "FAMÍLIA\t") + QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90)
             + QChar(0x9D) + QStringLiteral("\x7F" "X"),
         "SAÚDE  DA FAMÍLIA       X", "<nomePrograma>SAÚDE  DA FAMÍLIA       X</nomePrograma>", 3},
        // A CR and an LF alone: each a blank, and the name logged. A CR LF
        // pair alone: two blanks, so that the name keeps its line, unlogged.
        {QStringLiteral("SAÚDE\rDA\nFAMÍLIA"), "SAÚDE DA FAMÍLIA",
         "<nomePrograma>SAÚDE DA FAMÍLIA</nomePrograma>", 3},
        {QStringLiteral("SAÚDE\r\nDA FAMÍLIA"), "SAÚDE  DA FAMÍLIA",
         "<nomePrograma>SAÚDE  DA FAMÍLIA</nomePrograma>", 0},
        {QStringLiteral("SAÚDE & FAMÍLIA"), "SAÚDE & FAMÍLIA", "<nomePrograma>SAÚDE &amp; FAMÍLIA</nomePrograma>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        {
            qolt::sql::Transaction scope(s_db->backend); // never committed
            s_db->backend.execute(QStringLiteral("UPDATE TABPROGRAMA SET NOME = ? WHERE PROGRAMA = '0002'"),
                                  {c.stored});
            ASSERT_TRUE(generate());
        }
        EXPECT_EQ(rows("programaA07").value(3), QStringLiteral("10;301|0002;") + QString::fromUtf8(c.read)
                                                    + QStringLiteral(";0;1234"));
        // One element per line: the name did not split its line (annexes 06, 07 and 08).
        int lines = 0;
        for (const QString& line : xmltest::latin1Lines(path()))
            lines += line.trimmed() == QString::fromUtf8(c.line);
        EXPECT_EQ(lines, 3);
        for (const char b : {'\x01', '\x81', '\x8D', '\x8F', '\x90', '\x9D', '\t', '\x7F'})
            EXPECT_FALSE(xmltest::readBytes(path()).contains(b)) << int(uchar(b));
        const QStringList logged = xmltest::latin1Lines(logPath()).filter(QStringLiteral("/nomePrograma  "));
        EXPECT_EQ(logged.size(), c.logged) << qPrintable(xmltest::latin1Lines(logPath()).join('\n'));
        for (const QString& line : logged)
            EXPECT_TRUE(line.endsWith(QStringLiteral("(Campo: CARACTERE FORA DO ISO-8859-1 OU DE CONTROLE)  ")))
                << qPrintable(line);
    }
}

TEST_F(LoaDocument, DemoExercise)
{
    xmltest::PpaDatabase& demo = xmltest::sharedDb();
    XmlGenContext demoCtx{demo.backend};
    xmltest::RecordingView demoView;
    xmltest::GeneratorTest::prepareRun(demoCtx, out, demoView);
    GerarXMLLOA(demoCtx);
    ASSERT_EQ(xmltest::validateLoa(path()), QString());
    ASSERT_TRUE(bool(dom.setContent(xmltest::readBytes(path()))));

    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_EQ(demoCtx.ERROS, 0);
    EXPECT_EQ(annexes(), (QStringList{"anexo01", "anexo02", "anexo06", "anexo07", "anexo08", "anexo09"}));
    // Revenue 17 = 12500000.00 + 3100000.00; the FUNDEB deduction budgeted at
    // 2500000.00 reversed; capital transfers of 800000.50 to the even unit.
    // Groups: 1 = 2345678.90 + 100000.00; 3 = 150000.00 + 987654.32 + 80000.00.
    EXPECT_EQ(nonZero(section("anexo01")),
              (QStringList{"receitaTributaria=420000", "transferenciasCorrentes=15600000",
                           "deducaoTransferenciasFundeb=-2500000", "despesaPessoalEncargosSociais=2445679",
                           "outrasDespesasCorrentes=1217654", "transferenciasCapital=800000",
                           "despesaInvestimentos=500000", "reservaContingencia=50000"}));
    EXPECT_EQ(rows("orgaoA09").size(), 5);
    EXPECT_EQ(rows("programaA08").size(), 6);
}
