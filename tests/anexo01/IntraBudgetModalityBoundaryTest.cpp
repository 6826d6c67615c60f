// The kind of an Anexo 02 combination at the modality's edges: only modality
// 91 (or a carried-over category whose positions 5 and 6 are "91") is
// intra-budget, kind "2"; 90 and 92 are ordinary, kind "1".
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/GerarAnexo02.h"
#include "fixtures/BudgetLevelProcedures.h"
#include "fixtures/DemoData.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {

// Runs against the fixture database with the clock fixed at 5 July 2016, inside the third
// bimester's following month.
class IntraBudgetModalityBoundary : public RunDbTest {
protected:
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
};

} // namespace

TEST_F(IntraBudgetModalityBoundary, OnlyModality91IsIntraBudget)
{
    // Budget lines of functions 81 to 83, carried-over commitments of 84 to 86.
    DemoData::insertRows(conn(), QStringLiteral("DESDIS"),
                         {"FICHA", "EMPRESA", "FUNDO", "CODLO", "FUNCAO", "SUBFUNCAO", "PROGRAMA", "PROJATIV",
                          "CATEC", "BALCO", "FONCODIGO", "EXTRA", "MODALIDADE"},
                         {
                             {981, 1, "B1", "0701001", "81", "811", "7001", "7101", "3.3.90.39.00", "3.3.1.1",
                              "000", "N", "90"},
                             {982, 1, "B1", "0701001", "82", "821", "7001", "7101", "3.3.91.39.00", "3.3.1.1",
                              "000", "N", "91"},
                             {983, 1, "B1", "0701001", "83", "831", "7001", "7101", "3.3.92.39.00", "3.3.1.1",
                              "000", "N", "92"},
                             {984, 1, "B1", "0701001", "01", "001", "0001", "0001", "3.3.90.39.00",
                              "3211.1.01.00", "000", "S", "90"},
                         });
    DemoData::insertRows(conn(), QStringLiteral("DESPES"),
                         {"PKEMP", "NEMPG", "FICHA", "DATAE", "VADEM", "CATEC_ANT", "CFPRO_ANT"},
                         {
                             {984, 984, 984, QDate(2015, 12, 1), money("1.00"), "3.3.90.39", "84.841.7003.7103"},
                             {985, 985, 984, QDate(2015, 12, 1), money("1.00"), "3.3.91.39", "85.851.7003.7103"},
                             {986, 986, 984, QDate(2015, 12, 1), money("1.00"), "3.3.92.39", "86.861.7003.7103"},
                         });
    // Each expenditure falls between 1 May and 30 June 2016, the third bimester, so each ordinary
    // line yields a combination.
    fixtures::BudgetLevelProcedures::insertExpenditure(
        conn(), QDate(2016, 5, 1), QDate(2016, 6, 30),
        {
            {981, "3.3.90.39.00", money("1.00"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {982, "3.3.91.39.00", money("1.00"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {983, "3.3.92.39.00", money("1.00"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        });

    runGenerator(GerarAnexo02, *db, panel, outDir(), QStringLiteral("03"), RunFilter::entity(QStringLiteral("1")),
                 services());
    QStringList kinds;
    // Only "1 " detail records of a function starting with "8" are kept, with function and
    // subfunction from column 2 and the kind from column 106.
    for (const QString& line : readCp1252(outDir() + QStringLiteral("DPF0316S.TXT"))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("1 ")) && line.mid(2, 1) == QLatin1String("8"))
            kinds << line.mid(2, 5) + QLatin1Char('|') + line.mid(106, 1);
    EXPECT_EQ(kinds, (QStringList{"81811|1", "82821|2", "83831|1", "84841|1", "85851|2", "86861|1"}));
}
