/*
 * Checks the text files that GerarAnexo29 to GerarAnexo37 write for the annual LDO annexes. A test
 * fills an LDO_ table through rows, runs a generator through generate, and compares the file read
 * back with lines built from header, the details and trailer. The fixture holds a fixed clock, so
 * the header's time and date are known. It also holds a RecordingPanel, whose record counts are
 * checked, and error2, the run's result: 0 for a clean file and 1 when something went into
 * log_erro_ANEXO<n>.dat. Other tests cover code renumbering through anexoldo::codigo, cut amounts,
 * rows without a code, the datapacket source up to 2013 and the organ code written as stored.
 */
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/AnnexFileWriter.h"
#include "platform/system/Clock.h"
#include "annex_text/GerarAnexoLDO.h"
#include "fixtures/FixtureSql.h"
#include "platform/dataset/ClientDataSet.h"

using namespace qolt;
using namespace annex_test;

namespace {

// The organ name that every expected header carries, in a field 100 wide.
const QString kOrgao = QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO");

// The header as the layout gives it: time first, or date first.
QString header(int annex, bool dateFirst)
{
    // These match clock in the fixture (05/07/2016 14:30:00), which is what makes the expected
    // header fixed.
    const QString hora = QStringLiteral("14:30:00");
    const QString data = QStringLiteral("05/07/2016");
    // Exercise and month appear twice, 2016 and 06, the month being the one generate passes; then
    // time and date in the layout's order, organ code 0101, the organ name and line number 1, for
    // 160 characters in all.
    return QStringLiteral("0A%1_").arg(annex) + QStringLiteral("2016") + QStringLiteral("06")
        + QStringLiteral("2016") + QStringLiteral("06") + QStringLiteral("O") + (dateFirst ? data + hora : hora + data)
        + QStringLiteral("0101") + L(kOrgao, 100) + B(10) + QStringLiteral("0000000001");
}

// The last line: 9, the blank part, then the count of all lines, itself included, zero-filled to
// ten digits; header, one detail and trailer give trailer(3), ending 0000000003.
QString trailer(int lines)
{
    return QStringLiteral("9") + B(149) + QStringLiteral("%1").arg(lines, 10, 10, QLatin1Char('0'));
}

// Zero-fills n to ten digits: line(2) is 0000000002, the number that ends the first detail line.
QString line(int n)
{
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

class AnexoLdoTest : public RunDbTest {
protected:
    // Replaces the rows of `table` by the rows `inserts` make (bound values).
    void rows(const char* table, const QList<std::pair<QString, QVariantList>>& inserts)
    {
        // Deleting first means a table holds only the rows the test gives, whatever the fixture or
        // an earlier case left in it.
        fixtures::execute(conn(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const auto& [sql, values] : inserts)
            fixtures::execute(conn(), sql, values);
    }

    // Runs the generator for month 06 and entity 0, keeps its result in error2 and returns
    // ANEXO<annex>.TXT as read back from the output folder.
    QString generate(const RunStepFn& generator, int annex)
    {
        error2 = runGenerator(generator, *db, panel, outDir(), QStringLiteral("06"), RunFilter::entity(QStringLiteral("0")),
                              services());
        return readCp1252(outDir() + QStringLiteral("ANEXO%1.TXT").arg(annex));
    }

    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
    // Starts at -1, so a test that never runs a generator cannot pass a check for 0 or 1.
    int error2 = -1;
};

// One annex's golden run: the table to replace and its inserts, whether the header puts the date
// first, the detail lines before numbering, and the length each detail line must have.
struct GoldenCase {
    int annex;
    RunStepFn generator;
    const char* table;
    QList<std::pair<QString, QVariantList>> inserts;
    bool dateFirst;
    QStringList details; // without their line numbers
    // Length of a whole detail line with its ten-digit number: 200, but 210 for annex 31 and 252
    // for annex 35.
    int length;
};

QString ins(const char* sql)
{
    return QString::fromUtf8(sql);
}

QList<GoldenCase> goldenCases()
{
    // Fourteen zeros: how a zero or NULL amount is written.
    const QString z14 = QStringLiteral("00000000000000");
    return {
        // Amounts: -50, zero, 1234.567 rounded to 1234.57, NULL, 1, 2.5,
        // 48500000, 7, 0.774 rounded to 0.77; the code text zero-filled to two.
        {29, GerarAnexo29, "LDO_META",
         {{ins("INSERT INTO LDO_META (ANO, COD, VCRRA, VCSTA, VPIBA, VCRRB, VCSTB, VPIBB, VCRRC, VCSTC, VPIBC) "
               "VALUES ('2016', 3, -50, 0, 1234.567, NULL, 1, 2.5, 48500000, 7, 0.774)"),
           {}},
          // Another exercise's row is not copied.
          {ins("INSERT INTO LDO_META (ANO, COD, VCRRA) VALUES ('2015', 1, 99)"), {}}},
         false,
         {QStringLiteral("1 ") + QStringLiteral("03") + B(35) + QStringLiteral("-0000000005000") + z14
          + QStringLiteral("00000000123457") + z14 + QStringLiteral("00000000000100")
          + QStringLiteral("00000000000250") + QStringLiteral("00004850000000") + QStringLiteral("00000000000700")
          + QStringLiteral("00000000000077") + B(25)},
         200},
        {30, GerarAnexo30, "LDO_AVALIACAO",
         {{ins("INSERT INTO LDO_AVALIACAO (ANO, COD, VPREA, VPIBA, VMREB, VPIBB, VCBAC, VCA1C) "
               "VALUES ('2016', 1, 46000000, 0.734, 45210000.5, 0.721, -789999.5, -1.72)"),
           {}}},
         false,
         {QStringLiteral("1 ") + QStringLiteral("01") + B(35) + QStringLiteral("00004600000000")
          + QStringLiteral("00000000000073") + QStringLiteral("00004521000050") + QStringLiteral("00000000000072")
          + QStringLiteral("-0000078999950") + QStringLiteral("-0000000000172") + B(67)},
         200},
        {31, GerarAnexo31, "LDO_COMPARADA",
         {{ins("INSERT INTO LDO_COMPARADA (ANO, COD, VANO1, VANO2, VPER1, VANO3, VPER2, VANO4, VPER3, VANO5, "
               "VPER4, VANO6, VPER5) VALUES ('2016', 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)"),
           {}}},
         true,
         {QStringLiteral("1 ") + QStringLiteral("12") + B(35) + QStringLiteral("00000000000100")
          + QStringLiteral("00000000000200") + QStringLiteral("00000000000300") + QStringLiteral("00000000000400")
          + QStringLiteral("00000000000500") + QStringLiteral("00000000000600") + QStringLiteral("00000000000700")
          + QStringLiteral("00000000000800") + QStringLiteral("00000000000900") + QStringLiteral("00000000001000")
          + QStringLiteral("00000000001100") + B(7)},
         210},
        // Code 6 is written 05.
        {32, GerarAnexo32, "LDO_PATRIMONIO",
         {{ins("INSERT INTO LDO_PATRIMONIO (ANO, COD, VANO1, VPER1, VANO2, VPER2, VANO3, VPER3) "
               "VALUES ('2016', 6, 21000000, 100, 22400000.10, 100, 23900000, 99.99)"),
           {}}},
         false,
         {QStringLiteral("1 ") + QStringLiteral("05") + B(35) + QStringLiteral("00002100000000")
          + QStringLiteral("00000000010000") + QStringLiteral("00002240000010") + QStringLiteral("00000000010000")
          + QStringLiteral("00002390000000") + QStringLiteral("00000000009999") + B(67)},
         200},
        // Code 9 is written 07.
        {33, GerarAnexo33, "LDO_ALIENACAO",
         {{ins("INSERT INTO LDO_ALIENACAO (ANO, COD, VANO1, VANO2, VANO3) VALUES ('2016', 9, 45000, 30000, 12500.5)"),
           {}}},
         false,
         {QStringLiteral("1 ") + QStringLiteral("07") + B(35) + QStringLiteral("00000004500000")
          + QStringLiteral("00000003000000") + QStringLiteral("00000001250050") + B(109)},
         200},
        // Ordered by the tax, not by insertion; the amounts from the last year
        // to the first, then a zero compensation.
        {35, GerarAnexo35, "LDO_RENUNCIA",
         {{ins("INSERT INTO LDO_RENUNCIA (ANO, TRIBUTO, SETOR, VANO1, VANO2, VANO3) VALUES ('2016', ?, ?, 40000, 42000, 44000)"),
           {QStringLiteral("ISS"), QStringLiteral("Empresas de tecnologia")}},
          {ins("INSERT INTO LDO_RENUNCIA (ANO, TRIBUTO, SETOR, VANO1, VANO2, VANO3) VALUES ('2016', ?, ?, 85000, 89000, 93500)"),
           {QStringLiteral("IPTU"), QStringLiteral("Aposentados de baixa renda")}}},
         true,
         {QStringLiteral("1 ") + L(QStringLiteral("Aposentados de baixa renda"), 50) + L(QStringLiteral("IPTU"), 50)
              + B(50) + QStringLiteral("00000009350000") + QStringLiteral("00000008900000")
              + QStringLiteral("00000008500000") + z14 + B(34),
          QStringLiteral("1 ") + L(QStringLiteral("Empresas de tecnologia"), 50) + L(QStringLiteral("ISS"), 50) + B(50)
              + QStringLiteral("00000004400000") + QStringLiteral("00000004200000")
              + QStringLiteral("00000004000000") + z14 + B(34)},
         252},
        // Code 9 is written 10, as is the code 10 after it.
        {36, GerarAnexo36, "LDO_MARGEM",
         {{ins("INSERT INTO LDO_MARGEM (ANO, COD, VANO1) VALUES ('2016', 10, 200)"), {}},
          {ins("INSERT INTO LDO_MARGEM (ANO, COD, VANO1) VALUES ('2016', 9, 100)"), {}}},
         false,
         {QStringLiteral("1 ") + QStringLiteral("10") + B(35) + QStringLiteral("00000000010000") + B(137),
          QStringLiteral("1 ") + QStringLiteral("10") + B(35) + QStringLiteral("00000000020000") + B(137)},
         200},
        // Ordered by the code, which is not written; apostrophes become blanks.
        {37, GerarAnexo37, "LDO_RISCOS",
         {{ins("INSERT INTO LDO_RISCOS (ANO, COD, DESC1, DESC2, VANO1, VANO2) VALUES ('2016', 11, ?, ?, NULL, 50000)"),
           {QStringLiteral("Restituição de tributos"), QStringLiteral("Reserva d'contingência")}},
          {ins("INSERT INTO LDO_RISCOS (ANO, COD, DESC1, DESC2, VANO1, VANO2) VALUES ('2016', 2, ?, ?, 350000, 0)"),
           {QStringLiteral("Demandas judiciais"), QStringLiteral("Créditos adicionais")}}},
         false,
         {QStringLiteral("1 ") + L(QStringLiteral("Demandas judiciais"), 50) + QStringLiteral("00000035000000")
              + L(QStringLiteral("Créditos adicionais"), 50) + z14 + B(60),
          QStringLiteral("1 ") + L(QStringLiteral("Restituição de tributos"), 50) + z14
              + L(QStringLiteral("Reserva d contingência"), 50) + QStringLiteral("00000005000000") + B(60)},
         200},
    };
}

TEST_F(AnexoLdoTest, EachAnnexCopiesItsTableIntoItsGoldenFile)
{
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.annex);
        // The table of each case is emptied and refilled, so the annex reads only the inserted
        // rows.
        rows(c.table, c.inserts);
        // records is reset so that the count checked below belongs to this annex alone.
        panel.records = 0;
        const QString file = generate(c.generator, c.annex);

        // Details are numbered from 2, after the header; with one detail the trailer is
        // trailer(3).
        QStringList expected{header(c.annex, c.dateFirst)};
        for (const QString& d : c.details)
            expected << d + line(int(expected.size()) + 1);
        expected << trailer(int(expected.size()) + 1);
        // These size checks test the expected lines themselves, so a wrong golden string fails
        // here rather than as a confusing mismatch below.
        EXPECT_EQ(expected.first().size(), 160);
        EXPECT_EQ(expected.last().size(), 160);
        for (int i = 1; i + 1 < expected.size(); ++i)
            EXPECT_EQ(expected[i].size(), c.length) << "expected line " << i + 1;

        // The file ends with CRLF, so the split yields one empty element more than expected, which
        // the next two checks require.
        const QStringList lines = file.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), expected.size() + 1) << file.toStdString();
        EXPECT_TRUE(lines.last().isEmpty());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
        // Nothing is checked, so nothing is logged.
        EXPECT_FALSE(QFile::exists(outDir() + QStringLiteral("log_erro_ANEXO%1.dat").arg(c.annex)));
        EXPECT_EQ(error2, 0);
        // One record per detail line: both the panel's maximum and its count equal the
        // exercise-2016 rows, so annex 29's 2015 row counts for nothing.
        EXPECT_EQ(panel.recordsMaximum, c.details.size());
        EXPECT_EQ(panel.records, c.details.size());
    }
}

TEST_F(AnexoLdoTest, RenumberingOfTheCodes)
{
    struct Case {
        int annex;
        QVariant cod;
        const char* written;
    };
    const Case cases[] = {
        {29, 7, "7"},   {29, QStringLiteral("012"), "012"}, {29, QVariant(), ""},
        {32, 1, "1"},   {32, 4, "4"},  {32, 5, "4"},  {32, 6, "5"},  {32, 7, "6"},  {32, 8, "8"},
        {33, 6, "6"},   {33, 7, "5"},  {33, 13, "11"}, {33, 14, "14"},
        {36, 8, "8"},   {36, 9, "10"}, {36, 10, "10"}, {36, QVariant(), "0"},
    };
    // codigo does no zero-filling: 7 stays 7 and a null gives an empty text for annex 29, yet the
    // golden file shows 3 as 03. For annex 32, 5, 6 and 7 move down one; annex 33 writes 7 as 5
    // and 13 as 11; annex 36 writes 9 as 10 and a null as 0.
    for (const Case& c : cases)
        EXPECT_EQ(anexoldo::codigo(c.annex, c.cod), QString::fromLatin1(c.written))
            << c.annex << " " << c.cod.toString().toStdString();
}

TEST_F(AnexoLdoTest, CodesOneToSevenOfAnnex32GiveTwoRecords04InTheOrderOfTheStoredCodes)
{
    QList<std::pair<QString, QVariantList>> inserts;
    // Codes inserted from 7 down to 1, each with amount cod*10, so the output order can only come
    // from sorting.
    for (int cod = 7; cod >= 1; --cod)
        inserts.append({QStringLiteral("INSERT INTO LDO_PATRIMONIO (ANO, COD, VANO1) VALUES ('2016', ?, ?)"),
                        {cod, cod * 10}});
    rows("LDO_PATRIMONIO", inserts);
    const QStringList lines = generate(GerarAnexo32, 32).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Header, seven details and trailer.
    ASSERT_EQ(lines.size(), 9);
    QStringList codes, amounts;
    for (int i = 1; i <= 7; ++i) {
        // The code follows the two-character prefix; the first amount starts at 39, that is 2 + 2
        // + 35.
        codes << lines[i].mid(2, 2);
        amounts << lines[i].mid(39, 14);
    }
    // Stored 4 and 5 both come out as 04, then 6 and 7 as 05 and 06.
    EXPECT_EQ(codes, (QStringList{"01", "02", "03", "04", "04", "05", "06"}));
    EXPECT_EQ(amounts[3], QStringLiteral("00000000004000")); // stored code 4
    EXPECT_EQ(amounts[4], QStringLiteral("00000000005000")); // stored code 5
    EXPECT_EQ(lines.last(), trailer(9));
}

TEST_F(AnexoLdoTest, EmptyTableGivesTheHeaderAndTheTrailer)
{
    rows("LDO_MARGEM", {});
    // An empty table still gives a header and trailer(2), each ended by CRLF, with nothing logged.
    EXPECT_EQ(generate(GerarAnexo36, 36),
              header(36, false) + QStringLiteral("\r\n") + trailer(2) + QStringLiteral("\r\n"));
    EXPECT_EQ(error2, 0);
}

TEST_F(AnexoLdoTest, AnAmountOfATrillionKeepsItsLastFourteenDigitsAndIsLogged)
{
    rows("LDO_MARGEM", {{QStringLiteral("INSERT INTO LDO_MARGEM (ANO, COD, VANO1) VALUES ('2016', 1, 1234567890123.45)"),
                         {}}});
    const QStringList lines = generate(GerarAnexo36, 36).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // 1234567890123.45 is 123456789012345 in cents, fifteen digits; the leading 1 is dropped to
    // fit fourteen.
    EXPECT_EQ(lines[1].mid(39, 14), QStringLiteral("23456789012345"));
    // The cut keeps the line at its 200 characters.
    EXPECT_EQ(lines[1].size(), 200);
    // The cut value is not lost silently.
    EXPECT_EQ(error2, 1);
    EXPECT_TRUE(readCp1252(outDir() + QStringLiteral("log_erro_ANEXO36.dat"))
                    .contains(QStringLiteral("(Campo:VANO1 1234567890123.45)")));
}

TEST_F(AnexoLdoTest, ARowWithoutItsCodeIsWrittenAndLogged)
{
    struct Case {
        int annex;
        RunStepFn generator;
        const char* table;
        const char* written;
    };
    const Case cases[] = {
        {29, GerarAnexo29, "LDO_META", "00"},
        {32, GerarAnexo32, "LDO_PATRIMONIO", "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.annex);
        const QString table = QString::fromLatin1(c.table);
        // A NULL code and a code 1, so one logged row and one normal row are written.
        rows(c.table, {{QStringLiteral("INSERT INTO %1 (ANO, COD) VALUES ('2016', NULL)").arg(table), {}},
                     {QStringLiteral("INSERT INTO %1 (ANO, COD) VALUES ('2016', 1)").arg(table), {}}});
        const QStringList lines = generate(c.generator, c.annex).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4);
        // NULL comes first in the order of the code.
        EXPECT_EQ(lines[1].mid(2, 2), QString::fromLatin1(c.written));
        EXPECT_EQ(lines[2].mid(2, 2), QStringLiteral("01"));
        EXPECT_EQ(error2, 1);
        // The log names record 1 at sequence 2, the first detail line, with error 1 for the empty
        // COD of this table.
        EXPECT_EQ(readCp1252(outDir() + QStringLiteral("log_erro_ANEXO%1.dat").arg(c.annex)),
                  QStringLiteral("Registro:1 Sequência:2 Erro:1 Descrição do Erro: Campo Vazio(Campo:COD DA TABELA ")
                      + table + QStringLiteral(")\r\n"));
    }
}

TEST_F(AnexoLdoTest, TheDemoExerciseFillsEveryAnnualFile)
{
    const QList<std::pair<int, RunStepFn>> members = {{29, GerarAnexo29}, {30, GerarAnexo30}, {31, GerarAnexo31},
                                                       {32, GerarAnexo32}, {33, GerarAnexo33}, {35, GerarAnexo35},
                                                       {36, GerarAnexo36}, {37, GerarAnexo37}};
    for (const auto& [annex, generator] : members) {
        SCOPED_TRACE(annex);
        const QStringList lines = generate(generator, annex).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The demo exercise's own rows are used, so only the shape is checked: at least one detail
        // between header and trailer.
        ASSERT_GE(lines.size(), 3);
        // The same detail lengths as in the golden cases.
        const int length = annex == 31 ? 210 : annex == 35 ? 252 : 200;
        for (int i = 1; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i].size(), length);
            EXPECT_EQ(lines[i].right(10), line(i + 1));
        }
        // The trailer counts every line, itself included.
        EXPECT_EQ(lines.last(), trailer(int(lines.size())));
        // A risk's measure longer than its field is cut and logged; nothing else is.
        EXPECT_EQ(error2, annex == 37 ? 1 : 0);
    }
}

// Up to 2013 the rows come from the budget-planning module's datapacket file,
// even when the table has rows.
TEST_F(AnexoLdoTest, Up2013TheDatapacketFileIsRead)
{
    ClientDataSet cds(QStringLiteral("CdsXML"));
    cds.addField(QStringLiteral("COD"), sql::FieldKind::Integer);
    cds.addDecimalField(QStringLiteral("VANO1"), 15, 2);
    cds.createDataSet();
    // Code 9 before code 2, so the file's order shows that the rows are sorted by code.
    for (const auto& [cod, valor] : QList<std::pair<int, const char*>>{{9, "12.34"}, {2, "-7"}}) {
        cds.append();
        cds.fieldByName(QStringLiteral("COD")).setValue(cod);
        cds.fieldByName(QStringLiteral("VANO1")).setValue(QVariant::fromValue(Decimal::parse(QString::fromLatin1(valor))));
        cds.post();
    }
    cds.saveToFile(folder("dados") + QStringLiteral("LDOMARGEM.XML"));

    AnnexFileWriter writer;
    writer.setOutputFolder(outDir());
    RunFields f = runFields(QStringLiteral("06"), RunFilter::entity(QStringLiteral("0")));
    // ANO is set directly, which generate cannot do; the header then carries 2013 in place of both
    // 2016 values.
    f.ANO = QStringLiteral("2013");
    RunContext ctx{*db, writer, panel, f, RunFilter::entity(QStringLiteral("0")), services(), nullptr, nullptr, {}, {}};
    GerarAnexo36(ctx);
    const QStringList lines =
        readCp1252(outDir() + QStringLiteral("ANEXO36.TXT")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0A36_2013062013")));
    // -7 gives -0000000000700: the sign, then 13 digits of cents.
    EXPECT_EQ(lines[1], QStringLiteral("1 02") + B(35) + QStringLiteral("-0000000000700") + B(137) + line(2));
    // Code 9 is written 10, as codigo maps it for annex 36, and 12.34 becomes 1234.
    EXPECT_EQ(lines[2], QStringLiteral("1 10") + B(35) + QStringLiteral("00000000001234") + B(137) + line(3));
}

TEST_F(AnexoLdoTest, TheOrganCodeIsWrittenAsStored)
{
    rows("LDO_MARGEM", {});
    // Organ codes of three and five characters, to show that the field has no fixed width.
    for (const char* codigo : {"101", "10010"}) {
        AnnexFileWriter writer;
        writer.setOutputFolder(outDir());
        writer.beginRun();
        RunFields f = runFields(QStringLiteral("06"), RunFilter::entity(QStringLiteral("0")));
        f.codorgao = QString::fromLatin1(codigo);
        RunContext ctx{*db, writer, panel, f, RunFilter::entity(QStringLiteral("0")), services(), nullptr, nullptr, {}, {}};
        GerarAnexo36(ctx);
        const QString first = readCp1252(outDir() + QStringLiteral("ANEXO36.TXT")).section(QStringLiteral("\r\n"), 0, 0);
        EXPECT_EQ(first, QStringLiteral("0A36_201606201606O") + QStringLiteral("14:30:00") + QStringLiteral("05/07/2016")
                             + QString::fromLatin1(codigo) + L(kOrgao, 100) + B(10) + line(1));
        // With the four-character 0101 the header is 160 long, so here it is 156 plus the code's
        // length: 159 for 101 and 161 for 10010.
        EXPECT_EQ(first.size(), 156 + int(qstrlen(codigo)));
        // A code of another length is not logged as a problem.
        EXPECT_EQ(writer.error2(), 0);
    }
}

} // namespace
