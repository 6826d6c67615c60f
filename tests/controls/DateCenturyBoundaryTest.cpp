// The century of a typed two-digit year at its boundary: a year above the
// edit's OverCentury belongs to the previous century, the boundary year itself
// to the current one.
#include "app/controls/EDateEd.h"

#include <gtest/gtest.h>

using namespace qolt;

TEST(DateCenturyBoundary, AYearAboveTheBoundaryBelongsToThePreviousCentury)
{
    const QDate today(2026, 3, 30);
    const struct {
        const char* typed;
        int overCentury;
        const char* normalized;
    } cases[] = {
        {"01/01/49", 50, "01/01/2049"},
        {"01/01/50", 50, "01/01/2050"},  // the boundary year itself
        {"01/01/51", 50, "01/01/1951"},
        {"01/01/99", 98, "01/01/1999"},
        {"01/01/98", 98, "01/01/2098"},
        {"01/01/1", 1, "01/01/2021"},   // one digit: completed from the current year
        {"01/01/2", 1, "01/01/1922"},
        {"01/01/051", 50, "01/01/2051"},  // three digits are never moved
        {"01/01/51", 0, "01/01/2051"},   // 0 switches the rule off
    };
    for (const auto& c : cases)
        EXPECT_EQ(datetext::normalize(QString::fromLatin1(c.typed), c.overCentury, today), QString::fromLatin1(c.normalized))
            << c.typed << " over " << c.overCentury;
}
