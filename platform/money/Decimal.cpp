/*
 * Fixed-point decimal arithmetic: a value is a 128-bit integer mantissa with a scale, read as
 * mantissa / 10^scale. Parsing builds the mantissa from the digits and keeps the count of decimals
 * as the scale. Addition and comparison first raise both operands to the larger scale, while
 * products, quotients and rounding go through roundDiv. The operators and rounding build their
 * results through fromScaled, which refuses a scale below 0 or above MaxScale. Text output rests
 * on the free toString of Int128.
 */
#include "platform/money/Decimal.h"

#include <limits>

#include <QRegularExpression>

namespace qolt {

namespace {

// C++ division truncates toward zero, so q is already the TowardZero result; otherwise twice the
// remainder is compared with den to tell below, above or exactly half. Example: 25/10 gives q=2,
// r=5, twice=10 equal to den, so HalfUp gives 3 and the even rule keeps 2; -25/10 HalfUp moves
// away from zero to -3.
Int128 roundDiv(Int128 num, Int128 den, Decimal::Rounding mode)
{
    // den > 0
    Int128 q = num / den;
    Int128 r = num % den;
    if (r == 0 || mode == Decimal::Rounding::TowardZero)
        return q;
    Int128 absR = r < 0 ? -r : r;
    Int128 twice = absR * 2;
    bool up;
    if (twice > den)
        up = true;
    else if (twice < den)
        up = false;
    else
        up = (mode == Decimal::Rounding::HalfUp) ? true : ((q % 2) != 0);
    if (up)
        q += (num < 0) ? -1 : 1;
    return q;
}

} // namespace

Int128 Decimal::pow10(int n)
{
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

QString toString(Int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    bool neg = v < 0;
    // Negating the most negative value would overflow, so -(v+1) is negated and 1 is added only
    // after the cast to unsigned.
    UInt128 u = neg ? static_cast<UInt128>(-(v + 1)) + 1 : static_cast<UInt128>(v);
    // Written from the right into a buffer wide enough for any 128-bit value
    // (39 digits and the sign); once the value fits 64 bits, 64-bit division.
    char16_t buffer[48];
    int p = 48;
    while (u > 0) {
        if (u <= std::numeric_limits<quint64>::max()) {
            for (quint64 small = quint64(u); small > 0; small /= 10)
                buffer[--p] = char16_t(u'0' + small % 10);
            break;
        }
        buffer[--p] = char16_t(u'0' + static_cast<int>(u % 10));
        u /= 10;
    }
    if (neg)
        buffer[--p] = u'-';
    // The digits and sign occupy buffer[p] through buffer[47].
    return QString(reinterpret_cast<const QChar*>(buffer + p), 48 - p);
}

Decimal Decimal::fromScaled(Int128 mantissa, int scale)
{
    if (scale < 0 || scale > MaxScale)
        throw std::out_of_range("Decimal scale out of range");
    Decimal d;
    d.m_mant = mantissa;
    d.m_scale = scale;
    return d;
}

bool Decimal::tryParse(const QString& text, Decimal* out)
{
    // Optional sign, digits, and '.' or ',' as the decimal separator, with blanks around; "5." and
    // ".5" match, while a lone separator is refused below.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*$"));
    auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    QString intPart = m.captured(2);
    QString frac = m.captured(3);
    if (intPart.isEmpty() && frac.isEmpty())
        return false;
    // Trailing zeros past MaxScale do not change the value; the 36-digit cap keeps the mantissa
    // below 10^36, inside Int128.
    while (frac.size() > MaxScale && frac.endsWith('0'))
        frac.chop(1);
    if (frac.size() > MaxScale || intPart.size() + frac.size() > 36)
        return false;
    Int128 mant = 0;
    for (QChar c : intPart + frac)
        mant = mant * 10 + (c.unicode() - '0');
    if (m.captured(1) == QLatin1String("-"))
        mant = -mant;
    if (out)
        *out = fromScaled(mant, static_cast<int>(frac.size()));
    return true;
}

bool Decimal::tryParseBrazilian(const QString& text, Decimal* out)
{
    // Sign, an integer part either plain or grouped by thousands, then an
    // optional comma and decimals.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d*)(?:,(\\d*))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    QString digits = m.captured(2);
    // "1.234,5" becomes "1234" and "5", rebuilt as "1234.5" for tryParse; a dot not followed by
    // exactly three digits does not match, so "1.23" is refused.
    digits.remove(QLatin1Char('.'));
    if (digits.isEmpty() && m.captured(3).isEmpty())
        return false;
    QString plain = m.captured(1) + digits;
    if (!m.captured(3).isEmpty())
        plain += QLatin1Char('.') + m.captured(3);
    return tryParse(plain, out);
}

Decimal Decimal::parse(const QString& text)
{
    Decimal d;
    if (!tryParse(text, &d))
        throw std::invalid_argument(("'" + text + "' is not a valid decimal number").toStdString());
    return d;
}

Decimal Decimal::operator-() const
{
    return fromScaled(-m_mant, m_scale);
}

Decimal Decimal::operator+(const Decimal& o) const
{
    // Example: 1.5 (15, scale 1) plus 0.25 (25, scale 2) gives 150 + 25 = 175 at scale 2.
    int s = std::max(m_scale, o.m_scale);
    return fromScaled(m_mant * pow10(s - m_scale) + o.m_mant * pow10(s - o.m_scale), s);
}

Decimal Decimal::operator-(const Decimal& o) const
{
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal& o) const
{
    int s = m_scale + o.m_scale;
    Int128 m = m_mant * o.m_mant;
    // The product's scale is the sum of both scales; beyond MaxScale the extra digits are rounded
    // half-even.
    if (s > MaxScale) {
        m = roundDiv(m, pow10(s - MaxScale), Rounding::HalfEven);
        s = MaxScale;
    }
    return fromScaled(m, s);
}

Decimal Decimal::divided(const Decimal& divisor, int scale, Rounding mode) const
{
    if (divisor.m_mant == 0)
        throw std::domain_error("Decimal division by zero");
    // (a/10^sa) / (b/10^sb) = a*10^(sb+scale-sa) / b  at `scale` decimals
    int shift = divisor.m_scale + scale - m_scale;
    Int128 num = m_mant;
    Int128 den = divisor.m_mant;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    // roundDiv needs a positive den; moving the sign onto num keeps the quotient.
    if (den < 0) {
        den = -den;
        num = -num;
    }
    return fromScaled(roundDiv(num, den, mode), scale);
}

Decimal Decimal::rounded(int scale, Rounding mode) const
{
    if (scale < 0 || scale > MaxScale)
        throw std::out_of_range("Decimal scale out of range");
    // Raising the scale is exact, a multiplication of the mantissa.
    if (scale >= m_scale)
        return fromScaled(m_mant * pow10(scale - m_scale), scale);
    return fromScaled(roundDiv(m_mant, pow10(m_scale - scale), mode), scale);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    // Example: 1.500 (1500, scale 3) becomes 15 at scale 1.
    while (d.m_scale > 0 && d.m_mant % 10 == 0) {
        d.m_mant = Int128(d.m_mant) / 10;
        --d.m_scale;
    }
    return d;
}

std::strong_ordering Decimal::operator<=>(const Decimal& o) const
{
    int s = std::max(m_scale, o.m_scale);
    // Compared at a common scale, so 1.5 and 1.50 are equal.
    Int128 a = m_mant * pow10(s - m_scale);
    Int128 b = o.m_mant * pow10(s - o.m_scale);
    if (a < b)
        return std::strong_ordering::less;
    if (a > b)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

QString Decimal::toString() const
{
    const Int128 mantissa = m_mant;
    QString digits = qolt::toString(mantissa < 0 ? -mantissa : mantissa);
    if (m_scale > 0) {
        // Leading zeros keep a digit before the point: mantissa 5 at scale 3 gives "0005", then
        // "0.005".
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, '0') + digits;
        digits.insert(digits.size() - m_scale, '.');
    }
    if (m_mant < 0)
        digits.prepend('-');
    return digits;
}

QString Decimal::toBrazilian(int decimals, bool thousands) const
{
    // Example: 1234567.891 at 2 decimals with thousands gives "1.234.567,89"; the sign is added
    // after the digits are grouped.
    Decimal r = rounded(decimals);
    QString plain = r.abs().toString();
    QString intPart = plain.section('.', 0, 0);
    QString frac = plain.section('.', 1);
    if (thousands) {
        // Dots go in from the right every three digits, and i > 0 keeps one off the front:
        // "123456" gets one at 3, "123.456".
        for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, '.');
    }
    QString out = frac.isEmpty() ? intPart : intPart + ',' + frac;
    if (r.isNegative())
        out.prepend('-');
    return out;
}

long long Decimal::toInt64(Rounding mode) const
{
    // Rounds to a whole number with the given mode, then refuses any value outside long long.
    Int128 v = rounded(0, mode).m_mant;
    if (v > std::numeric_limits<long long>::max() || v < std::numeric_limits<long long>::min())
        throw std::overflow_error("Decimal does not fit in 64 bits");
    return static_cast<long long>(v);
}

} // namespace qolt
