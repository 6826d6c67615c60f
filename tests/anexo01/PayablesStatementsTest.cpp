// The unprocessed payables of the expenditure files (A1D and the expenditure by
// function and subfunction), checked by their results: which carried-over
// commitments each run takes.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarAnexo01Despesa.h"
#include "annex_text/GerarAnexo02.h"
#include "fixtures/DemoData.h"
#include "platform/system/Clock.h"

#include <QRegularExpression>

using namespace qolt;
using namespace annex_test;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

// Two entities' carried-over budget lines of the same classification, and on
// them commitments of 2015: one never liquidated, one liquidated in 2015, one
// liquidated only in the exercise (2016), and the second entity's own.
class PayablesStatements : public RunDbTest {
protected:
    void SetUp() override
    {
        RunDbTest::SetUp();
        exec(QStringLiteral("DELETE FROM DESSUB"));
        exec(QStringLiteral("DELETE FROM VIEWLIQ"));
        exec(QStringLiteral("DELETE FROM DESPES"));
        exec(QStringLiteral("DELETE FROM DESDIS"));
        DemoData::insertRows(conn(), QStringLiteral("TABCATEC"), {"CATEC", "NOME", "COD_VUK"},
                             {{"3.3.90.39", "SERVICOS PJ (ANTERIOR)", "3.3.90.39"}});
        DemoData::insertRows(conn(), QStringLiteral("DESDIS"),
                             {"FICHA", "EMPRESA", "FUNDO", "PODER", "ORGAO", "UNIDADE", "CODLO", "FUNCAO", "SUBFUNCAO",
                              "PROGRAMA", "PROJATIV", "BALCO", "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA",
                              "MODALIDADE"},
                             {
                                 {290, 1, "B1", "07", "01", "001", "0701001", "71", "711", "7001", "7101",
                                  "3211.1.01.00", "0", "1", "000", "S", "90"},
                                 {291, 2, "C2", "07", "01", "001", "0701001", "71", "711", "7001", "7101",
                                  "3211.1.01.00", "0", "1", "000", "S", "90"},
                             });
        const QVariantList classification{"3.3.90.39", "71.711.7003.7103", "0701001", "0", "1", "000"};
        // A commitment's entity is its budget line's: 290 of entity 1, 291 of entity 2.
        const struct {
            int pkemp;
            int ficha;
            const char* amount;
        } commitments[] = {{901, 290, "300.00"}, {902, 290, "50.00"}, {903, 290, "20.00"}, {904, 291, "7.00"}};
        for (const auto& c : commitments)
            DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                                 {"PKEMP", "NEMPG", "FICHA", "DATAE", "VADEM", "CATEC_ANT", "CFPRO_ANT", "CODLO_ANT",
                                  "FRI", "FRG", "FRC"},
                                 {QVariantList{c.pkemp, c.pkemp, c.ficha, QDate(2015, 11, 3),
                                               money(c.amount)}
                                  + classification});
        DemoData::insertLiquidations(conn(), {"PKEMP", "NUMSUB", "DATAE", "VADEM"},
                             {{902, 1, QDate(2015, 12, 31), money("50.00")},
                              {903, 1, QDate(2016, 1, 1), money("20.00")}});
    }

    // The payables amount of the first record of `kind` whose text from
    // `keyAt` starts with `key`; "none" without one.
    static QString payables(const QString& file, const QString& kind, int keyAt, const QString& key, int amountAt)
    {
        for (const QString& line : file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.startsWith(kind) && line.mid(keyAt).startsWith(key))
                return line.mid(amountAt, 14);
        return QStringLiteral("none");
    }

    QString a1d(const RunFilter& filter)
    {
        runGenerator(GerarAnexo01Despesa, *db, panel, outDir(), QStringLiteral("03"), filter, services());
        const QString file = readCp1252(outDir() + QStringLiteral("A1D_201603.TXT"));
        // "4 " records: the category from column 2, the payables the eighth amount.
        return payables(file, QStringLiteral("4 "), 2, QStringLiteral("339039"), 47 + 7 * 14);
    }

    QString dpf(const RunFilter& filter)
    {
        runGenerator(GerarAnexo02, *db, panel, outDir(), QStringLiteral("03"), filter, services());
        const QString file = readCp1252(outDir() + QStringLiteral("DPF0316S.TXT"));
        // "1 " records: function and subfunction from column 2, the payables the seventh amount.
        return payables(file, QStringLiteral("1 "), 2, QStringLiteral("71711"), 8 + 6 * 14);
    }

    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
};

struct PayablesCase {
    const char* name;
    RunFilter filter;
    const char* amount;
};

const PayablesCase kCases[] = {
    // 300 never liquidated and 20 liquidated in 2016; not 50 liquidated in 2015, nor entity 2's 7.
    {"entity 1", RunFilter::entity(QStringLiteral("1")), "00000000032000"},
    {"entity 2", RunFilter::entity(QStringLiteral("2")), "00000000000700"},
    {"consolidated", RunFilter::entity(QStringLiteral("0")), "00000000032700"},
    {"fund of entity 1", RunFilter::fund(QStringLiteral("B1")), "00000000032000"},
    {"fund of entity 2", RunFilter::fund(QStringLiteral("C2")), "00000000000700"},
};

} // namespace

TEST_F(PayablesStatements, ExpenditureFileTakesTheRunsCommitmentsNotLiquidatedBeforeTheExercise)
{
    for (const PayablesCase& c : kCases)
        EXPECT_EQ(a1d(c.filter), QString::fromLatin1(c.amount)) << c.name;
}

TEST_F(PayablesStatements, FunctionFileTakesTheRunsCommitmentsNotLiquidatedBeforeTheExercise)
{
    for (const PayablesCase& c : kCases)
        EXPECT_EQ(dpf(c.filter), QString::fromLatin1(c.amount)) << c.name;
}

// The carried-over lines add the unit, programme and action of their
// commitments' earlier classification to the expenditure file's lists, and
// their function and subfunction to the function file's combinations, once
// however many commitments and entities name them; a commitment on an
// ordinary line of a "3211" account adds nothing to them.
TEST_F(PayablesStatements, CarriedOverLinesAddTheirEarlierClassificationOnce)
{
    DemoData::insertRows(conn(), QStringLiteral("TABUNIDADE"), {"PODER", "ORGAO", "UNIDADE", "NOME"},
                         {{"07", "01", "001", "UNIDADE ANTERIOR"}, {"07", "01", "002", "UNIDADE DO EXERCICIO"}});
    DemoData::insertRows(conn(), QStringLiteral("TABPROGRAMA"), {"PROGRAMA", "NOME"},
                         {{"7003", "PROGRAMA ANTERIOR"}, {"7009", "PROGRAMA DE OUTRA CLASSIFICACAO"}});
    DemoData::insertRows(conn(), QStringLiteral("TABPROJATIV"), {"PROJATIV", "NOME"},
                         {{"7103", "ACAO ANTERIOR"}, {"7109", "ACAO DE OUTRA CLASSIFICACAO"}});
    DemoData::insertRows(conn(), QStringLiteral("DESDIS"),
                         {"FICHA", "EMPRESA", "FUNDO", "PODER", "ORGAO", "UNIDADE", "CODLO", "FUNCAO", "SUBFUNCAO",
                          "PROGRAMA", "PROJATIV", "BALCO", "FONINDUSO", "FONGRUPO", "FONCODIGO", "EXTRA", "MODALIDADE"},
                         {{292, 1, "B1", "08", "01", "009", "0801009", "72", "722", "7008", "7108", "3211.1.01.00",
                           "0", "1", "000", "N", "90"}});
    DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                         {"PKEMP", "NEMPG", "FICHA", "DATAE", "VADEM", "CATEC_ANT", "CFPRO_ANT", "CODLO_ANT", "FRI",
                          "FRG", "FRC"},
                         {{905, 905, 292, QDate(2015, 11, 3), money("9.00"), "3.3.90.39", "73.733.7009.7109",
                           "0701002", "0", "1", "000"}});

    const struct {
        const char* name;
        RunFilter filter;
    } runs[] = {
        {"entity 1", RunFilter::entity(QStringLiteral("1"))},
        {"consolidated", RunFilter::entity(QStringLiteral("0"))},
        {"fund of entity 1", RunFilter::fund(QStringLiteral("B1"))},
    };
    for (const auto& run : runs) {
        runGenerator(GerarAnexo01Despesa, *db, panel, outDir(), QStringLiteral("03"), run.filter, services());
        const QStringList lines =
            readCp1252(outDir() + QStringLiteral("A1D_201603.TXT")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const auto count = [&lines](const QString& start) {
            return lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start))).size();
        };
        EXPECT_EQ(count(QStringLiteral("30701001    UNIDADE ANTERIOR ")), 1) << run.name;
        EXPECT_EQ(count(QStringLiteral("107003PROGRAMA ANTERIOR ")), 1) << run.name;
        EXPECT_EQ(count(QStringLiteral("20700307103ACAO ANTERIOR ")), 1) << run.name;
        EXPECT_EQ(count(QStringLiteral("30701002")), 0) << run.name;
        EXPECT_EQ(count(QStringLiteral("107009")), 0) << run.name;
        EXPECT_EQ(count(QStringLiteral("2070090")), 0) << run.name;

        runGenerator(GerarAnexo02, *db, panel, outDir(), QStringLiteral("03"), run.filter, services());
        const QStringList dpf =
            readCp1252(outDir() + QStringLiteral("DPF0316S.TXT")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(dpf.filter(QRegularExpression(QStringLiteral("^1 71711"))).size(), 1) << run.name;
        EXPECT_EQ(dpf.filter(QRegularExpression(QStringLiteral("^1 73733"))).size(), 0) << run.name;
    }
}

// A carried-over commitment of an intra-budget category (x.x.91) gives its
// line a combination of kind "2", but its payables count under its line's
// modality (90: kind "1"), beside the other commitments of that line.
TEST_F(PayablesStatements, FunctionFileCountsThePayablesByTheLinesModality)
{
    DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                         {"PKEMP", "NEMPG", "FICHA", "DATAE", "VADEM", "CATEC_ANT", "CFPRO_ANT", "CODLO_ANT", "FRI",
                          "FRG", "FRC"},
                         {{906, 906, 290, QDate(2015, 11, 3), money("4.00"), "3.3.91.39", "71.711.7003.7103",
                           "0701001", "0", "1", "000"}});
    runGenerator(GerarAnexo02, *db, panel, outDir(), QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")),
                 services());
    const QStringList dpf =
        readCp1252(outDir() + QStringLiteral("DPF0316S.TXT")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Function and subfunction from column 2, the payables the seventh amount, the kind after it.
    QStringList found;
    for (const QString& line : dpf)
        if (line.startsWith(QStringLiteral("1 71711")))
            found << line.mid(8 + 6 * 14, 15);
    EXPECT_EQ(found, QStringList({QStringLiteral("000000000324001"), QStringLiteral("000000000000002")}));
}
