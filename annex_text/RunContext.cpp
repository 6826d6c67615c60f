#include "annex_text/RunContext.h"

namespace qolt {

void RunFields::monthsOf(const QString& bim, QString& m1, QString& m2)
{
    const int b = bim.toInt();
    if (b < 1 || b > 6) {
        m1.clear();
        m2.clear();
        return;
    }
    m1 = QStringLiteral("%1").arg(2 * b - 1, 2, 10, QLatin1Char('0'));
    m2 = QStringLiteral("%1").arg(2 * b, 2, 10, QLatin1Char('0'));
}

} // namespace qolt
