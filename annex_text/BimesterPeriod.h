#pragma once
#include "platform/money/Decimal.h"

#include <QDate>
#include <QString>

namespace qolt {

// The first and the last day of a bimester of the exercise, as the budget
// level procedures take them: the first bimester ends on 29 February in a
// leap year and on 28 February otherwise; the sixth ends on 31 December.
struct BimesterPeriod {
    QDate first;
    QDate last;

    // `ano` the four-digit year, `bim` "01".."06"; invalid dates for another bimester.
    static BimesterPeriod of(const QString& ano, const QString& bim);
};

// An amount as the budget execution files take it: at most `digits`
// significant digits (more are rounded half away from zero, in decimal), then
// two decimals. A value whose integer part alone has more digits is kept whole.
Decimal valorSignificativo(const Decimal& value, int digits = 11);

} // namespace qolt
