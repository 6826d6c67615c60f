#pragma once
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <stdexcept>

namespace qolt {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Exact decimal number for amounts: an integer mantissa and a decimal scale
// (value = mantissa / 10^scale). Arithmetic never goes through binary floating
// point; rounding happens only where a caller asks for it.
class Decimal {
public:
    enum class Rounding { HalfUp, HalfEven, TowardZero };
    static constexpr int MaxScale = 18;

    Decimal() = default;
    Decimal(int v) : m_mant(v) {}
    Decimal(long v) : m_mant(v) {}
    Decimal(long long v) : m_mant(v) {}

    // mantissa / 10^scale; the engine's scaled NUMERIC values come in this form.
    static Decimal fromScaled(Int128 mantissa, int scale);
    // Parses "-1234.56", "1234,56" (one decimal separator, either sign); throws on anything else.
    static Decimal parse(const QString& text);
    static bool tryParse(const QString& text, Decimal* out);
    // Parses an amount as a user types it in the Brazilian form: "." groups
    // thousands and "," marks the decimals ("1.500" is 1500, "1.234,56" and
    // "1234,56" are 1234.56, "-0,5" is -0.5). Groups after the first hold three
    // digits, so "1.50" and "1234.56" are refused rather than misread; blanks
    // around the text are ignored. False for any other text.
    static bool tryParseBrazilian(const QString& text, Decimal* out);

    Int128 mantissa() const { return m_mant; }
    int scale() const { return m_scale; }

    bool isZero() const { return m_mant == 0; }
    bool isNegative() const { return m_mant < 0; }
    int sign() const { return m_mant < 0 ? -1 : (m_mant > 0 ? 1 : 0); }

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
    // Quotient rounded to `scale` decimals.
    Decimal divided(const Decimal& divisor, int scale, Rounding mode = Rounding::HalfUp) const;
    Decimal abs() const { return m_mant < 0 ? -*this : *this; }

    // Exactly `scale` decimals (adds zeros or rounds).
    Decimal rounded(int scale, Rounding mode = Rounding::HalfUp) const;
    Decimal withScale(int scale) const { return rounded(scale); }
    // Drops trailing zero decimals.
    Decimal normalized() const;

    std::strong_ordering operator<=>(const Decimal& o) const;
    bool operator==(const Decimal& o) const { return (*this <=> o) == 0; }

    // Plain text with '.' as decimal point and all decimals of the current scale ("-1234.50").
    QString toString() const;
    // Rounded to `decimals` decimals, with '.' ("1234.57").
    QString toString(int decimals) const { return rounded(decimals).toString(); }
    // Brazilian display: thousands with '.', decimals with ',' ("-1.234,56").
    QString toBrazilian(int decimals = 2, bool thousands = true) const;

    // Integer part after rounding to 0 decimals (throws when it does not fit).
    long long toInt64(Rounding mode = Rounding::HalfUp) const;

private:
    // The mantissa kept in two 64-bit halves: with 8-byte alignment a Decimal
    // (24 bytes) fits inside a QVariant's own storage, so a dataset holds its
    // amounts without an allocation each.
    class Mantissa {
    public:
        Mantissa(Int128 v = 0) : m_lo(quint64(UInt128(v))), m_hi(qint64(v >> 64)) {}
        operator Int128() const { return Int128((UInt128(quint64(m_hi)) << 64) | m_lo); }

    private:
        quint64 m_lo;
        qint64 m_hi;
    };
    static Int128 pow10(int n);
    Mantissa m_mant = 0;
    int m_scale = 0;
};

static_assert(sizeof(Decimal) <= 3 * sizeof(void*) && alignof(Decimal) <= alignof(double),
              "a Decimal must fit inside a QVariant");

QString toString(Int128 v);

} // namespace qolt

Q_DECLARE_METATYPE(qolt::Decimal)
