// The unprocessed payables of the expenditure files (A1D and the expenditure by
// function and subfunction), checked by their results: which carried-over
// commitments each run takes.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarAnexo01Despesa.h"
#include "annex_text/GerarAnexo02.h"
#include "fixtures/DemoData.h"
#include "platform/system/Clock.h"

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
