// The two months of a bimester, which every bimonthly file and court export
// reads: "01" and "02" for the first up to "11" and "12" for the sixth, and
// none for a bimester outside 1 to 6.
#include "annex_text/RunContext.h"

#include <gtest/gtest.h>

using qolt::RunFields;

TEST(BimesterMonths, FirstToSixthAndNoneOutside)
{
    const struct {
        const char* bim;
        const char* mes1;
        const char* mes2;
    } cases[] = {
        {"00", "", ""},     {"01", "01", "02"}, {"02", "03", "04"}, {"03", "05", "06"},
        {"04", "07", "08"}, {"05", "09", "10"}, {"06", "11", "12"}, {"07", "", ""},
    };
    for (const auto& c : cases) {
        QString m1 = QStringLiteral("x");
        QString m2 = QStringLiteral("x");
        RunFields::monthsOf(QString::fromLatin1(c.bim), m1, m2);
        EXPECT_EQ(m1, QString::fromLatin1(c.mes1)) << c.bim;
        EXPECT_EQ(m2, QString::fromLatin1(c.mes2)) << c.bim;
    }
}
