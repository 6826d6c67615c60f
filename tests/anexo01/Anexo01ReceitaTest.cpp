/*
 * Tests the text file of Annex 01 revenue, record by record, together with its error log, the fund
 * and entity filters, the bimester date ranges and the 11-digit amount rounding. The fixture fills
 * the revenue tables, the deduction register, its credits and its realisations, and loads the
 * court's revenue list. generate then runs GerarAnexo01Receita into a fresh writer and reads the
 * TXT back as CP1252. The helpers revenues and amounts slice the "2 " records by fixed columns, so
 * any change to the layout has to change their offsets too.
 */
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/BimesterPeriod.h"
#include "annex_text/GerarAnexo01Receita.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/Anexo01Layout.h"
#include "fixtures/BudgetLevelProcedures.h"
#include "fixtures/DemoData.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

// Two entities and two funds ("B1", whose capital B must survive the
// deduction subselects, and "0'1" with an apostrophe); a deduction code spread
// over two sources; court codes missing, empty and not on the court's list.
class Anexo01ReceitaTest : public RunDbTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because every insert below goes through its
        // connection.
        RunDbTest::SetUp();
        DemoData::insertRows(conn(), QStringLiteral("RECTAB"), {"CODRE", "NOMRE", "NIVEL", "COD_VUK"},
                             {
                                 {"1112020001", "IPTU", 6, "1.1.1.2.02.00"},
                                 {"1721010201", "FPM", 6, "1.7.2.1.01.02"},
                                 {"1325019901", "RENDIMENTOS", 6, "1.3.2.5.01.99"},
                                 {"1999999901", "SEM CODIGO", 6, QVariant()},
                                 {"9517201011", "DEDUCAO FUNDEB", 6, "9.1.7.2.4.01.00"},
                             });
        // FICHA ties each revenue line to its entity, fund and source. Ficha 109 has EXTRA "S" and
        // never reaches the file: entity 1's IPTU stays 1000/1200/150/100, without its 99.
        DemoData::insertRows(
            conn(), QStringLiteral("RECDIS"),
            {"FICHA", "EMPRESA", "CODRE", "NOMRE", "FONINDUSO", "FONGRUPO", "FONCODIGO", "FUNDO", "EXTRA"},
            {
                {101, 1, "1112020001", "IPTU", "0", "1", "000", "B1", "N"},
                {102, 1, "1721010201", "FPM", "0", "1", "000", "B1", "N"},
                {103, 1, "1721010201", "FPM FUNDEB", "0", "1", "018", "0'1", "N"},
                {104, 1, "9517201011", "DEDUCAO A", "0", "1", "000", "B1", "N"},
                {105, 1, "9517201011", "DEDUCAO B", "0", "1", "018", "0'1", "N"},
                {106, 2, "1112020001", "IPTU 2", "0", "1", "000", "0'1", "N"},
                {107, 2, "1325019901", "REND 2", "0", "2", "100", "0'1", "N"},
                {108, 1, "1999999901", "SEM CODIGO", "0", "1", "000", "B1", "N"},
                {109, 1, "1112020001", "EXTRA", "0", "1", "000", "B1", "S"},
                {110, 1, "1325019901", "REND", "0", "1", "000", "B1", "N"},
            });
        // These dates are exactly bimester 03 of 2016, as BimesterPeriod checks further down.
        const QDate first(2016, 5, 1), last(2016, 6, 30);
        // The amounts show the formatting: ficha 103's -1234.56 is written unsigned as
        // 00000000123456. Ficha 108's 1234567890.15 keeps 11 significant digits and becomes
        // 00123456789020.
        fixtures::BudgetLevelProcedures::insertRevenue(
            conn(), first, last,
            {
                {101, "11", "IPTU", money("1000.00"), money("1200.00"), money("150.00"), money("100.00")},
                {102, "17", "FPM", money("5000.00"), money("5000.00"), money("800.00"), money("2400.00")},
                {103, "17", "FPM", money("-1234.56"), money("2000.00"), money("300.00"), money("900.00")},
                // A deduction account: the deductions come from their register only.
                {104, "95", "DED", money("7777.00"), money("7777.00"), money("7777.00"), money("7777.00")},
                {106, "11", "IPTU", money("400.00"), money("400.00"), money("40.00"), money("120.00")},
                {107, "13", "REND", money("10.00"), money("10.00"), money("1.00"), money("3.00")},
                {108, "19", "SEM", money("20.00"), money("1234567890.15"), money("2.00"), money("6.00")},
                {109, "11", "EXTRA", money("99.00"), money("99.00"), money("99.00"), money("99.00")},
                {110, "13", "REND", money("10.00"), money("10.00"), money("1.00"), money("3.00")},
            });
        // Each row is stored under its own first and last date, and only an exact match with a
        // bimester's range is read. So these three rows feed only EachBimesterAsksForItsOwnPeriod:
        // 11.11 for bimester 01, nothing from the row ending 28 February, and 66.66 for bimester
        // 06.
        fixtures::BudgetLevelProcedures::insertRevenue(
            conn(), QDate(2016, 1, 1), QDate(2016, 2, 29),
            {{102, "17", "FPM", money("11.11"), money("11.11"), money("1.00"), money("1.00")}});
        fixtures::BudgetLevelProcedures::insertRevenue(
            conn(), QDate(2016, 1, 1), QDate(2016, 2, 28),
            {{102, "17", "FPM", money("22.22"), money("22.22"), money("1.00"), money("1.00")}});
        fixtures::BudgetLevelProcedures::insertRevenue(
            conn(), QDate(2016, 11, 1), QDate(2016, 12, 31),
            {{102, "17", "FPM", money("66.66"), money("66.66"), money("1.00"), money("1.00")}});

        // Two deduction codes of the same court code, one per source; the
        // register's value is a floating-point column.
        exec(QStringLiteral("DELETE FROM RECORC_DEDUCOES"));
        // The register's VALOR is the initial forecast of each source: 1000.00 for VINCODIGO 000
        // under source 0100000000, and 500.00 for 018 under 0101800000.
        DemoData::insertRows(conn(), QStringLiteral("RECORC_DEDUCOES"),
                             {"FICHA", "CODRE", "CODRE_REF", "VINGRUPO", "VINCODIGO", "COD_VUK", "VALOR"},
                             {
                                 {104, "9.1.7.2.4.08", "9517201011", "001", "000", "9.1.7.2.4.01.00", -1000.0},
                                 {105, "9.1.7.2.4.09", "9517201011", "001", "018", "9.1.7.2.4.01.00", -500.0},
                             });
        // Credits up to the last day of the bimester are added to the updated forecast. Ficha 104
        // gives -1000-100 = 1100.00, ficha 105 gives -500-50 = 550.00, and the 1 July credit is
        // left out.
        DemoData::insertRows(conn(), QStringLiteral("RECALP"), {"FICHA_DEDUZ", "DTLAN", "VALOR"},
                             {
                                 {104, QDate(2016, 3, 10), money("-100.00")},
                                 {105, QDate(2016, 6, 15), money("-50.00")},
                                 {104, QDate(2016, 7, 1), money("-999.00")},
                             });
        // The bimester column takes only May–June (ficha 104 -200, ficha 105 -80). The year column
        // takes January through June (-300-200 = 500.00 and +100-80 = 20.00), and 5 July is left
        // out. The year total of 20 below the bimester's 80 is what logs Erro:6 at sequence 11.
        DemoData::insertRows(conn(), QStringLiteral("RECEIT"), {"FICHADEDUZ", "DTLAN", "VAREC"},
                             {
                                 {104, QDate(2016, 2, 10), money("-300.00")},
                                 {104, QDate(2016, 5, 10), money("-200.00")},
                                 {105, QDate(2016, 3, 1), money("100.00")},
                                 {105, QDate(2016, 6, 20), money("-80.00")},
                                 {105, QDate(2016, 7, 5), money("-1.00")},
                             });

        // The list's fields must be defined before the file is loaded into it. Codes missing from
        // the list, such as 13250199, are logged as an invalid classification.
        defineRevenueCodeList(recVuk);
        recVuk.loadFromFile(folder("tabelas") + QStringLiteral("VUKQX_RECEITAS_2016.XML"));
    }

    // Each call gets a new writer pointed at the output folder and started with beginRun, so runs
    // in a loop do not share state. The context carries the court's list, the filter and the run
    // fields of the given bimester.
    QString generate(const QString& bim, const RunFilter& filter)
    {
        AnnexFileWriter writer;
        writer.setOutputFolder(outDir());
        writer.beginRun();
        RunContext ctx{*db, writer, panel, runFields(bim, filter), filter, services(), &recVuk, nullptr, {}, {}};
        GerarAnexo01Receita(ctx);
        // Read after generation, so the test sees the writer's state once every log line has been
        // written.
        error2 = writer.error2();
        return readCp1252(outDir() + QStringLiteral("A1R_2016") + bim + QStringLiteral(".TXT"));
    }

    QString logText(const QString& bim) const
    {
        // The log file carries the same A1R_2016 plus bimester stem as the TXT, prefixed with
        // log_erro_ and ending in .dat.
        return readCp1252(outDir() + QStringLiteral("log_erro_A1R_2016") + bim + QStringLiteral(".dat"));
    }

    // "code|source" of the "2 " records, in file order.
    static QStringList revenues(const QString& file)
    {
        // Columns: "2 " takes 0–1, the code 2–10, the four 14-character amounts 11–66 and a blank
        // 67, so the source starts at 68 and runs for 10 characters.
        QStringList out;
        for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("2 ")))
                out << line.mid(2, 9).trimmed() + QLatin1Char('|') + line.mid(68, 10).trimmed();
        return out;
    }

    // The four amounts of the first "2 " record whose code starts with `code`.
    static QString amounts(const QString& file, const QString& code, const QString& source)
    {
        // The code and the source are both compared whole after trimming. "none" comes back when
        // no record matches, as bimester 02's FPM expects.
        for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("2 ")) && line.mid(2, 9).trimmed() == code
                && line.mid(68, 10).trimmed() == source)
                return line.mid(11, 56);
        return QStringLiteral("none");
    }

    // The header's "05/07/2016" and "14:30:00" come from this fixed instant, so the golden file
    // does not depend on when the test runs.
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    // Collects the progress counts the generator reports, checked as records and recordsMaximum.
    RecordingPanel panel;
    ClientDataSet recVuk{QStringLiteral("CdsRecVUK")};
    // Stays -1 until generate has run once.
    int error2 = -1;
};

// Builds the expected revenue record: 2 + 9 + 4×14 + 1 + 10 + 330 + 10 = 418 characters. The line
// number comes last.
QString rec2(const QString& code, const QString& ini, const QString& atual, const QString& bim,
             const QString& exerc, const QString& source, int line)
{
    return QStringLiteral("2 ") + L(code, 9) + ini + atual + bim + exerc + B(1) + L(source, 10) + B(330)
        + NumeroLinha(line);
}

TEST_F(Anexo01ReceitaTest, GoldenFileOfEntityOneWithItsLog)
{
    const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));

    // The lines are assembled from their fields, so a difference shows up as a field rather than a
    // raw string.
    const QStringList expected = {
        // Header: kind, name 10, year, bimester, type, date, time, organ code as stored,
        // organ name 100, 269 blanks, line number.
        QStringLiteral("0") + QStringLiteral("A1R_201603") + QStringLiteral("2016") + QStringLiteral("03")
            + QStringLiteral("O") + QStringLiteral("05/07/2016") + QStringLiteral("14:30:00") + QStringLiteral("0101")
            + L(QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO"), 100) + B(269) + QStringLiteral("0000000001"),
        // Sources of every revenue line of the database: "11", source 10, description 350,
        // 47 blanks, line number. The source without court group or code comes first.
        QStringLiteral("11") + L(QStringLiteral("000000"), 10) + B(350) + B(47) + QStringLiteral("0000000002"),
        QStringLiteral("11") + QStringLiteral("0100000000") + L(QString::fromUtf8("Recursos Ordinários"), 350) + B(47)
            + QStringLiteral("0000000003"),
        QStringLiteral("11") + QStringLiteral("0101800000") + L(QStringLiteral("FUNDEB 60%"), 350) + B(47)
            + QStringLiteral("0000000004"),
        // Revenue: "2 ", code 9, four amounts 14 without sign, blank, source 10, 330 blanks,
        // line number. The updated forecast keeps 11 significant digits.
        rec2(QString(), QStringLiteral("00000000002000"), QStringLiteral("00123456789020"),
             QStringLiteral("00000000000200"), QStringLiteral("00000000000600"), QStringLiteral("0100000000"), 5),
        rec2(QStringLiteral("11120200"), QStringLiteral("00000000100000"), QStringLiteral("00000000120000"),
             QStringLiteral("00000000015000"), QStringLiteral("00000000010000"), QStringLiteral("0100000000"), 6),
        rec2(QStringLiteral("13250199"), QStringLiteral("00000000001000"), QStringLiteral("00000000001000"),
             QStringLiteral("00000000000100"), QStringLiteral("00000000000300"), QStringLiteral("0100000000"), 7),
        rec2(QStringLiteral("17210102"), QStringLiteral("00000000500000"), QStringLiteral("00000000500000"),
             QStringLiteral("00000000080000"), QStringLiteral("00000000240000"), QStringLiteral("0100000000"), 8),
        rec2(QStringLiteral("17210102"), QStringLiteral("00000000123456"), QStringLiteral("00000000200000"),
             QStringLiteral("00000000030000"), QStringLiteral("00000000090000"), QStringLiteral("0101800000"), 9),
        // The deduction of each source with the credits and realisations of that source:
        // -1000 | -1000-100 | -200 (May) | -300-200; -500 | -500-50 | -80 | +100-80.
        rec2(QStringLiteral("917240100"), QStringLiteral("00000000100000"), QStringLiteral("00000000110000"),
             QStringLiteral("00000000020000"), QStringLiteral("00000000050000"), QStringLiteral("0100000000"), 10),
        rec2(QStringLiteral("917240100"), QStringLiteral("00000000050000"), QStringLiteral("00000000055000"),
             QStringLiteral("00000000008000"), QStringLiteral("00000000002000"), QStringLiteral("0101800000"), 11),
        QStringLiteral("9") + B(408) + QStringLiteral("0000000012"),
    };
    // The header is 1+10+4+2+1+10+8+4+100+269+10 = 419. The source and trailer lines are also 419,
    // and the revenue records are 418.
    const QList<int> lengths = {419, 419, 419, 419, 418, 418, 418, 418, 418, 418, 418, 419};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].size(), lengths[i]) << "expected line " << i + 1;
    // Ties the layout definitions to the same lengths, so the layout and these expected strings
    // cannot drift apart unnoticed.
    EXPECT_EQ(layout::anexo01::receita().length(), 418);
    EXPECT_EQ(layout::anexo01::receitaFonte().length(), 419);
    EXPECT_EQ(layout::anexo01::trailer().length(), 419);

    // Comparing line by line first points at the first wrong line. The whole-file check then also
    // demands the final CRLF and no extra lines.
    const QStringList lines = file.split(QStringLiteral("\r\n"));
    for (int i = 0; i < expected.size() && i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(file, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // Sequência is the file's line number: 2 is the source with the blank court code, 5 the
    // revenue without a code, 6 the IPTU whose year 100 is below its bimester 150, and 11 the
    // deduction of source 018.
    EXPECT_EQ(logText(QStringLiteral("03")),
              QString::fromUtf8(
                  "Registro:1 Sequência:2 Erro:1 Descrição do Erro: Campo Vazio(Campo:FONTE DE RECURSO VUK)\r\n"
                  "Registro:1 Sequência:2 Erro:4 Descrição do Erro: Informação do Registro Inválida(Campo:FONTE DE "
                  "RECURSO VUK)\r\n"
                  "Registro:1 Sequência:5 Erro:1 Descrição do Erro: Campo Vazio(Campo:RECEITA VUK)\r\n"
                  "Registro:1 Sequência:5 Erro: CODIGO DA RECEITA:  Nº CLASSIFICAÇÃO DA RECEITA Inválido\r\n"
                  "Registro:1 Sequência:6 Erro:6 Descrição do Erro: Receita Realizada no Exercício inferior a do "
                  "Bimestre(Campo:CODIGO DA RECEITA VUK: 11120200)\r\n"
                  "Registro:1 Sequência:7 Erro: CODIGO DA RECEITA: 13250199 Nº CLASSIFICAÇÃO DA RECEITA Inválido\r\n"
                  "Registro:1 Sequência:11 Erro:6 Descrição do Erro: Receita Realizada no Exercício inferior a do "
                  "Bimestre(Campo:CODIGO DA RECEITA VUK: 917240100)\r\n"));
    EXPECT_EQ(error2, 1);
    // Both counters end at 9, so the panel finishes full.
    EXPECT_EQ(panel.recordsMaximum, 7 + 2);
    EXPECT_EQ(panel.records, 7 + 2);
}

TEST_F(Anexo01ReceitaTest, TenDigitCourtCodeIsWrittenWholeWithoutALogLine)
{
    // A court code of ten digits on the court's list: the record is 419
    // characters long and nothing is logged for it.
    exec(QStringLiteral("UPDATE RECTAB SET COD_VUK = '1.3.2.5.01.00.1.0' WHERE CODRE = '1325019901'"));
    // Adding the code to the court's list is what keeps the record out of the log as an invalid
    // classification.
    recVuk.append();
    recVuk.fieldByName(QStringLiteral("Codigo")).setValue(QStringLiteral("1.3.2.5.01.00.1.0"));
    recVuk.fieldByName(QStringLiteral("Descricao")).setValue(QStringLiteral("RENDIMENTOS"));
    recVuk.post();
    const QString file = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")));
    int found = 0;
    for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // The dots are dropped and the ten digits are written whole, which pushes every later
        // field one column right.
        if (!line.startsWith(QLatin1String("2 1325010010")))
            continue;
        ++found;
        EXPECT_EQ(line.size(), 419);
        // With a 10-character code, the first amount starts at 2+10 = 12 instead of 11.
        EXPECT_EQ(line.mid(12, 14), QStringLiteral("00000000001000"));
    }
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(logText(QStringLiteral("03")).contains(QStringLiteral("1325010010"))) << logText(QStringLiteral("03")).toStdString();
}

TEST_F(Anexo01ReceitaTest, FiltersSelectTheRevenueAndTheDeductionsOfTheEntityOrFund)
{
    struct Case {
        const char* name;
        RunFilter filter;
        QStringList revenues;
    };
    // Entity 2's ficha 107 sits in group 2 with code 100. It has no court source, so its record
    // carries source 000000.
    const Case cases[] = {
        {"entity 1", RunFilter::entity(QStringLiteral("1")),
         {"|0100000000", "11120200|0100000000", "13250199|0100000000", "17210102|0100000000",
          "17210102|0101800000", "917240100|0100000000", "917240100|0101800000"}},
        {"entity 2", RunFilter::entity(QStringLiteral("2")), {"11120200|0100000000", "13250199|000000"}},
        // The two entities' IPTU of the same source add up.
        {"consolidated", RunFilter::entity(QStringLiteral("0")),
         {"|0100000000", "11120200|0100000000", "13250199|000000", "13250199|0100000000", "17210102|0100000000",
          "17210102|0101800000", "917240100|0100000000", "917240100|0101800000"}},
        {"fund with a capital B", RunFilter::fund(QStringLiteral("B1")),
         {"|0100000000", "11120200|0100000000", "13250199|0100000000", "17210102|0100000000",
          "917240100|0100000000"}},
        {"fund with an apostrophe", RunFilter::fund(QStringLiteral("0'1")),
         {"11120200|0100000000", "13250199|000000", "17210102|0101800000", "917240100|0101800000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = generate(QStringLiteral("03"), c.filter);
        EXPECT_EQ(revenues(file), c.revenues);
        // Whenever the source 000 deduction appears, its four amounts are the same as in the
        // golden file, whatever the filter.
        if (c.revenues.contains(QStringLiteral("917240100|0100000000"))) {
            EXPECT_EQ(amounts(file, QStringLiteral("917240100"), QStringLiteral("0100000000")).toStdString(),
                      "00000000100000" "00000000110000" "00000000020000" "00000000050000");
        }
    }
    // The consolidated IPTU: 1000 + 400, 1200 + 400, 150 + 40, 100 + 120 (no longer logged).
    const QString all = generate(QStringLiteral("03"), RunFilter::entity(QStringLiteral("0")));
    EXPECT_EQ(amounts(all, QStringLiteral("11120200"), QStringLiteral("0100000000")).toStdString(),
              "00000000140000" "00000000160000" "00000000019000" "00000000022000");
}

TEST_F(Anexo01ReceitaTest, EachBimesterAsksForItsOwnPeriod)
{
    struct Case {
        const char* bim;
        std::string amounts; // of the FPM of source 000
    };
    // Bimester 02 has no FPM row stored for March–April, so no record is found.
    const Case cases[] = {
        // 2016 is a leap year: the first bimester ends on 29 February (the row
        // stored for 28 February is not asked for).
        {"01", "00000000001111" "00000000001111" "00000000000100" "00000000000100"},
        {"02", "none"},
        {"03", "00000000500000" "00000000500000" "00000000080000" "00000000240000"},
        {"06", "00000000006666" "00000000006666" "00000000000100" "00000000000100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bim);
        // The bimester string goes both into the run fields and into the output file name.
        const QString file = generate(QString::fromLatin1(c.bim), RunFilter::entity(QStringLiteral("1")));
        EXPECT_EQ(amounts(file, QStringLiteral("17210102"), QStringLiteral("0100000000")).toStdString(), c.amounts);
    }
}

TEST(BimesterPeriodTest, FirstAndLastDayOfEachBimester)
{
    struct Case {
        const char* ano;
        const char* bim;
        QDate first, last;
    };
    // 2000 is a leap year and 1900 is not (century rule), so February ends on the 29th and the
    // 28th respectively.
    const Case cases[] = {
        {"2016", "01", QDate(2016, 1, 1), QDate(2016, 2, 29)}, {"2017", "01", QDate(2017, 1, 1), QDate(2017, 2, 28)},
        {"2000", "01", QDate(2000, 1, 1), QDate(2000, 2, 29)}, {"1900", "01", QDate(1900, 1, 1), QDate(1900, 2, 28)},
        {"2016", "02", QDate(2016, 3, 1), QDate(2016, 4, 30)}, {"2016", "03", QDate(2016, 5, 1), QDate(2016, 6, 30)},
        {"2016", "04", QDate(2016, 7, 1), QDate(2016, 8, 31)}, {"2016", "05", QDate(2016, 9, 1), QDate(2016, 10, 31)},
        {"2016", "06", QDate(2016, 11, 1), QDate(2016, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ano) + "/" + c.bim);
        const BimesterPeriod p = BimesterPeriod::of(QString::fromLatin1(c.ano), QString::fromLatin1(c.bim));
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.last, c.last);
    }
    // There is no bimester 07, so its period has an invalid first date.
    EXPECT_FALSE(BimesterPeriod::of(QStringLiteral("2016"), QStringLiteral("07")).first.isValid());
}

TEST(AmountFormatTest, ElevenSignificantDigitsInDecimal)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Digits are counted across the integer and decimal parts. Beyond 11, rounding goes half away
    // from zero, and the result is still printed with two decimals.
    const Case cases[] = {
        {"0", "0.00"},
        {"-1234.56", "-1234.56"},
        {"123456789.12", "123456789.12"},    // 11 digits: as it is
        {"1234567890.15", "1234567890.20"},  // 12: the last decimal rounded away
        {"1234567890.14", "1234567890.10"},
        {"-1234567890.15", "-1234567890.20"}, // half away from zero
        {"12345678901.5", "12345678902.00"},
        {"99999999999.95", "100000000000.00"},
        {"0.005", "0.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Example: 99999999999.95 rounds to 100000000000.0, which carries into a twelfth integer
        // digit and is printed as 100000000000.00.
        EXPECT_EQ(valorSignificativo(Decimal::parse(QString::fromLatin1(c.in))).toString(2),
                  QString::fromLatin1(c.out));
    }
}

} // namespace
