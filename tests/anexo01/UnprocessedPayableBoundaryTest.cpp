// The unprocessed payables of the carried-over commitments at the year's
// edge: a commitment liquidated on the last day of an earlier year is no
// longer unprocessed; one liquidated on the exercise's first day still is.
#include "support/RunFixture.h"

#include "annex_text/CarriedOverCommitments.h"
#include "annex_text/GerarAnexo13.h"
#include "fixtures/DemoData.h"
#include "platform/sql/Transaction.h"

using namespace qolt;
using qolt::fixtures::DemoData;
using qolt::fixtures::money;

namespace {
class UnprocessedPayableBoundary : public RunDbTest {};
} // namespace

TEST_F(UnprocessedPayableBoundary, TheyAreTheCommitmentsNotLiquidatedBeforeTheExercise)
{
    exec(QStringLiteral("UPDATE CADCLI SET MEXER = '2016'"));
    const struct {
        int pkemp;
        QDate liquidated;  // null: never liquidated
        bool unprocessed;
    } cases[] = {
        {951, QDate(2015, 12, 31), false},  // the last day of the year before
        {952, QDate(2016, 1, 1), true},     // the exercise's first day
        {953, QDate(), true},
        {954, QDate(2014, 6, 30), false},
    };
    QList<QVariantList> liquidations;
    for (const auto& c : cases) {
        DemoData::insertRows(conn(), QStringLiteral("DESPES"), {"PKEMP", "NEMPG", "DATAE", "VADEM"},
                             {{c.pkemp, c.pkemp, QDate(2015, 3, 2), money("10.00")}});
        if (c.liquidated.isValid())
            liquidations.append({c.pkemp, 1, c.liquidated, money("10.00")});
    }
    DemoData::insertLiquidations(conn(), {"PKEMP", "NUMSUB", "DATAE", "VADEM"}, liquidations);

    sql::Transaction transaction(*db, sql::TransactionMode::ReadOnly);
    for (const auto& c : cases) {
        auto row = db->select(QStringLiteral("SELECT ") + unprocessedPayablesSum(QStringLiteral("Z"))
                                  + QStringLiteral(" FROM DESPES Z WHERE Z.PKEMP = ?"),
                              {c.pkemp});
        ASSERT_TRUE(row->next()) << c.pkemp;
        EXPECT_EQ(valorCampo(row->value(0)).toString(2), QString::fromLatin1(c.unprocessed ? "10.00" : "0.00"))
            << c.pkemp;
    }
}
