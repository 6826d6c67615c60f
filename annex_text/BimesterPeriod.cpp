#include "annex_text/BimesterPeriod.h"


namespace qolt {

BimesterPeriod BimesterPeriod::of(const QString& ano, const QString& bim)
{
    const int year = ano.toInt();
    const int b = bim.toInt();
    if (b < 1 || b > 6)
        return {};
    const int firstMonth = 2 * b - 1;
    const QDate first(year, firstMonth, 1);
    // The last day of the second month (QDate knows leap years by the Gregorian
    // rule, as AnoBiSexto does).
    const QDate last(year, firstMonth + 1, QDate(year, firstMonth + 1, 1).daysInMonth());
    return {first, last};
}

Decimal valorSignificativo(const Decimal& value, int digits)
{
    const Decimal v = value.rounded(2, Decimal::Rounding::HalfUp);
    // Digits of the integer part of |v| ("0.50" has none).
    const QString whole = v.abs().toString(0 + 2).section(QLatin1Char('.'), 0, 0);
    const int integerDigits = whole == QLatin1String("0") ? 0 : int(whole.size());
    const int decimals = digits - integerDigits;
    if (decimals >= 2 || decimals < 0)
        return v;
    return v.rounded(decimals, Decimal::Rounding::HalfUp).rounded(2);
}

} // namespace qolt
