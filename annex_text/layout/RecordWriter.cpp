#include "annex_text/layout/RecordWriter.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/BimesterPeriod.h"
#include "annex_text/TextFormatters.h"
#include "platform/text/Cp1252.h"

#include <QDateTime>

#include <algorithm>

#include <stdexcept>
#include <string>

namespace qolt::layout {

namespace {

using cp1252::faultOf;

// Marks, beside the faults of cp1252::Fault, a surrogate among the characters a
// field keeps: a pair is one character, so the value is made printable first.
constexpr unsigned kSurrogate = 4;

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The characters a document or a code is typed with around its digits.
bool isNumberPunctuation(char16_t c)
{
    return c == u'.' || c == u'-' || c == u'/' || c == u' ';
}

// The field as it takes the digits of a number-like value: padded or cut as its kind says.
FieldSpec plainOf(const FieldSpec& spec)
{
    FieldSpec plain = spec;
    plain.content = Content::Any;
    return plain;
}

// Removes characters of code 32 or lower from both ends and turns every
// character left inside that a CP1252 file cannot hold as itself (a control
// character, the tab included, or one without a byte) into a blank.
QString cleaned(const QString& value, unsigned* faults)
{
    return cp1252::printable(trimControl(value), QLatin1Char(' '), faults);
}

// The bounds of a value with the characters of code 32 or lower trimmed off both ends.
struct Trimmed {
    const char16_t* text;
    qsizetype size;
};
Trimmed trimmedOf(const QString& value)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(value.constData());
    qsizetype b = 0;
    qsizetype e = value.size();
    while (b < e && in[b] <= 32)
        ++b;
    while (e > b && in[e - 1] <= 32)
        --e;
    return {in + b, e - b};
}

// The digits of a number-like value, as its field keeps them: trimmed, every
// other character dropped (`control` tells whether a control character was
// among them, `other` whether another character the field does not take
// silently was); a whole number loses the leading zeros beyond the width.
QString digitsFor(const FieldSpec& spec, const QString& value, bool* control, bool* other)
{
    const Trimmed t = trimmedOf(value);
    QString out(t.size, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    bool anyControl = false;
    bool anyOther = false;
    for (qsizetype i = 0; i < t.size; ++i) {
        const char16_t c = t.text[i];
        if (isDigit(c))
            o[n++] = c;
        else if (faultOf(c) == cp1252::Control)
            anyControl = true;
        else if (spec.content == Content::Number || !isNumberPunctuation(c))
            anyOther = true;
    }
    out.resize(n);
    if (spec.content == Content::Number) {
        qsizetype zeros = 0;
        while (n - zeros > spec.width && out[zeros] == QLatin1Char('0'))
            ++zeros;
        out.remove(0, zeros);
    }
    if (control)
        *control = anyControl;
    if (other)
        *other = anyOther;
    return out;
}

// How long a text field's value comes out: cut to the width unless the field
// keeps it whole, never shorter than the width.
qsizetype textLength(const Trimmed& t, const FieldSpec& spec, qsizetype* kept)
{
    const qsizetype width = spec.width;
    *kept = t.size > width && spec.overflow == Overflow::Cut ? width : t.size;
    return *kept > width ? *kept : width;
}

// The character as it is stored: UTF-16 in a QString, CP1252 in a record line.
inline void store(char16_t* o, char16_t c)
{
    *o = c;
}
inline void store(char* o, char16_t c)
{
    *o = cp1252::byteOf(c);
}

// Writes a text field of `length` characters at `o` in one pass over the value:
// cleaned as cleaned() does (quotes made blanks too when `quotes`), its first
// `kept` characters, padded with blanks on the right (`alignRight`: on the left).
// Returns the faults of the characters blanked (kSurrogate too when a kept
// character is half of a pair: the caller then writes the value made printable).
template <typename Out>
unsigned fillText(const Trimmed& t, qsizetype kept, qsizetype length, bool alignRight, bool quotes, Out* o)
{
    const qsizetype pad = length - kept;
    Out* text = alignRight ? o + pad : o;
    Out* blanks = alignRight ? o : o + kept;
    for (qsizetype i = 0; i < pad; ++i)
        blanks[i] = Out(' ');
    unsigned faults = 0;
    // The kept part of a plain value (printable ASCII, no apostrophe to blank)
    // is copied as it stands; the first other character goes the careful way.
    qsizetype i = 0;
    for (; i < kept; ++i) {
        const char16_t c = t.text[i];
        if (c < 0x20 || c >= 0x7F || c == u'\'')
            break;
        text[i] = Out(c);
    }
    for (; i < t.size; ++i) {
        char16_t c = t.text[i];
        if (c < 0x20 || c >= 0x7F) {
            // Plain ASCII needs no look; anything else may be what the file cannot hold.
            if (const unsigned f = faultOf(c)) {
                if (i < kept && isSurrogate(c))
                    return faults | f | kSurrogate;
                c = u' ';
                faults |= f;
            }
        } else if (quotes && c == u'\'') {
            c = u' ';
        }
        if (i < kept)
            store(text + i, c);
        else if (faults)
            break;  // the rest is cut off and a character to report was already seen
    }
    return faults;
}

// Whether the value is plain printable ASCII: written as it stands, byte for byte.
bool isPlainAscii(const Trimmed& t)
{
    for (qsizetype i = 0; i < t.size; ++i)
        if (t.text[i] < 0x20 || t.text[i] >= 0x7F)
            return false;
    return true;
}

// "dd/mm/yyyy" of a valid date at `p`, without going through the locale.
template <typename Out>
void putDate(const QDate& date, Out* p)
{
    int y = 0;
    int m = 0;
    int d = 0;
    date.getDate(&y, &m, &d);
    p[0] = Out('0' + d / 10);
    p[1] = Out('0' + d % 10);
    p[2] = Out('/');
    p[3] = Out('0' + m / 10);
    p[4] = Out('0' + m % 10);
    p[5] = Out('/');
    for (int k = 9; k >= 6; --k) {
        p[k] = Out('0' + y % 10);
        y /= 10;
    }
}

bool isTextKind(FieldKind kind)
{
    return kind == FieldKind::Text || kind == FieldKind::Date || kind == FieldKind::TextRight;
}

// A text, date or right-aligned text field as one new string.
QString fitText(const QString& value, const FieldSpec& spec, unsigned* faults, bool* overflow)
{
    if (hasBreakText(value))
        return fitText(withoutBreakText(value), spec, faults, overflow);
    const Trimmed t = trimmedOf(value);
    if (overflow)
        *overflow = spec.lengthLogged && t.size > spec.width;
    qsizetype kept = 0;
    const qsizetype length = textLength(t, spec, &kept);
    QString out(length, Qt::Uninitialized);
    const unsigned found = fillText(t, kept, length, spec.kind == FieldKind::TextRight, spec.kind == FieldKind::Text,
                                    reinterpret_cast<char16_t*>(out.data()));
    if (found & kSurrogate) {
        unsigned replaced = 0;
        out = fitText(cp1252::printable(value, QLatin1Char(' '), &replaced), spec, faults, overflow);
        if (faults)
            *faults |= replaced;
        return out;
    }
    if (faults)
        *faults = found;
    return out;
}

// TamValor: points and commas removed, zero-filled on the left ("-" first);
// a longer text keeps its last characters.
QString fitZeros(QString s, const FieldSpec& spec)
{
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char(','));
    const qsizetype n = s.size();
    if (n > spec.width)
        return spec.overflow != Overflow::Cut ? s : s.right(spec.width);
    const QString zerosText(spec.width - n, QLatin1Char('0'));
    if (s.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + zerosText + s.mid(1);
    return zerosText + s;
}

qsizetype contentLength(const FieldSpec& spec, const QString& s)
{
    if (spec.kind == FieldKind::Zeros) {
        qsizetype n = 0;
        for (QChar c : s)
            if (c != QLatin1Char('.') && c != QLatin1Char(','))
                ++n;
        return n;
    }
    return s.size();
}

} // namespace

QString dateText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    QString out(10, Qt::Uninitialized);
    putDate(date, reinterpret_cast<char16_t*>(out.data()));
    return out;
}

namespace {

QString formatValue(const FieldSpec& spec, const QString& value, unsigned* faults, bool* overflow)
{
    if (faults)
        *faults = 0;
    if (spec.content != Content::Any) {
        bool control = false;
        const QString digits = digitsFor(spec, value, &control, nullptr);
        if (faults && control)
            *faults = cp1252::Control;
        return formatValue(plainOf(spec), digits, nullptr, overflow);
    }
    if (isTextKind(spec.kind))
        return fitText(value, spec, faults, overflow);
    QString s = cleaned(value, faults);
    if (overflow) {
        // A code taken as the database gives it keeps its own length, so the
        // record's length changes whenever it is not the usual width: say so.
        const qsizetype n = contentLength(spec, s);
        *overflow = spec.lengthLogged && (spec.kind == FieldKind::AsGiven ? n != spec.width : n > spec.width);
    }
    switch (spec.kind) {
    case FieldKind::Text:
    case FieldKind::Date:
    case FieldKind::TextRight:
        break;
    case FieldKind::Zeros:
    case FieldKind::Amount:
        return fitZeros(s, spec);
    case FieldKind::AsGiven:
        return s;
    case FieldKind::Filler:
        return QString(spec.width, QLatin1Char(' '));
    case FieldKind::Literal:
        return QString::fromLatin1(spec.literal);
    case FieldKind::LineNumber:
        break;
    }
    return s;
}

} // namespace

QString formatField(const FieldSpec& spec, const QString& value, bool* mended, bool* overflow)
{
    unsigned faults = 0;
    QString out = formatValue(spec, value, &faults, overflow);
    if (mended)
        *mended = faults != 0;
    return out;
}

RecordWriter::RecordWriter(AnnexFileWriter& writer, const RecordLayout& layout)
    : m_w(writer), m_layout(layout), m_line(layout.length(), ' '), m_offsets(size_t(layout.size())),
      m_spilled(size_t(layout.size())), m_isSpilled(size_t(layout.size()), false),
      m_set(size_t(layout.size()), false), m_seen(size_t(layout.size()), nullptr)
{
    int offset = 0;
    for (int i = 0; i < layout.size(); ++i) {
        const FieldSpec& spec = layout.at(i);
        m_offsets[size_t(i)] = offset;
        if (spec.kind == FieldKind::Literal)
            for (int k = 0; k < spec.width; ++k)
                at(i)[k] = cp1252::byteOf(char16_t(uchar(spec.literal[k])));
        offset += spec.width;
    }
}

int RecordWriter::slotElsewhere(const char* field)
{
    // Looked for from the hint on: a caller that sets a field out of order
    // mostly goes on in order from there.
    const int n = m_layout.size();
    for (int k = 1, i = m_hint + 1; k < n; ++k, ++i) {
        if (i == n)
            i = 0;
        if (m_seen[size_t(i)] == field) {
            m_hint = i + 1 < n ? i + 1 : 0;
            return i;
        }
    }
    const int i = m_layout.indexOf(field, m_hint);
    if (!m_layout.at(i).takesValue())
        throw std::logic_error(std::string("record ") + m_layout.kind() + ": field " + field + " takes no value");
    m_seen[size_t(i)] = field;
    m_hint = i + 1 < m_layout.size() ? i + 1 : 0;
    return i;
}

void RecordWriter::logged(const FieldSpec& spec, const QString& value, unsigned faults, bool overflow)
{
    const QString reg = QString::fromLatin1(m_layout.kind());
    const QString name = QString::fromLatin1(spec.name);
    // One line per field, whatever it held: a character the court's code page
    // lacks says more than a control character beside it.
    if (faults & cp1252::NotInCodePage)
        m_w.logErro(reg, InformacaoInvalida, name + QStringLiteral(" COM CARACTERE INVÁLIDO"));
    else if (faults & cp1252::Control)
        m_w.logErro(reg, InformacaoInvalida, name + QStringLiteral(" COM CARACTERE DE CONTROLE"));
    if (overflow)
        m_w.logErro(reg, InformacaoInvalida, name + QLatin1Char(' ') + cleaned(value, nullptr));
}

void RecordWriter::putDigits(int index, const QString& value)
{
    // Only the digits are written: a control character or another stray
    // character inside can neither become a blank among them nor push real
    // digits out of the field. The value is logged once as it was found.
    const FieldSpec& spec = m_layout.at(index);
    bool control = false;
    bool other = false;
    const QString digits = digitsFor(spec, value, &control, &other);
    bool overflow = false;
    const QString out = formatValue(plainOf(spec), digits, nullptr, &overflow);
    if (control)
        logged(spec, value, cp1252::Control, false);
    else if (other)
        logged(spec, value, 0, true);
    if (overflow)
        logged(spec, digits, 0, true);
    place(index, out);
}

void RecordWriter::place(int index, const QString& out)
{
    const size_t i = size_t(index);
    const FieldSpec& spec = m_layout.at(index);
    if (out.size() == spec.width) {
        char* o = at(index);
        for (const QChar c : out)
            *o++ = cp1252::byteOf(c.unicode());
        if (m_isSpilled[i]) {
            m_isSpilled[i] = false;
            m_spilled[i] = QString();
            --m_spills;
        }
    } else {
        m_spilled[i] = out;
        if (!m_isSpilled[i]) {
            m_isSpilled[i] = true;
            ++m_spills;
        }
    }
    m_set[i] = true;
}

bool RecordWriter::putZerosInPlace(int index, const QString& value)
{
    // TamValor straight into the line for the common value: plain ASCII whose
    // characters (points and commas apart) fit the field; anything else takes
    // the general way, which logs what it must.
    const FieldSpec& spec = m_layout.at(index);
    const Trimmed t = trimmedOf(value);
    if (!isPlainAscii(t))
        return false;
    qsizetype n = 0;
    for (qsizetype i = 0; i < t.size; ++i)
        n += t.text[i] != u'.' && t.text[i] != u',' ? 1 : 0;
    if (n > spec.width)
        return false;
    char* o = at(index);
    // A minus sign first (the first character that stays) goes before the zeros.
    qsizetype i = 0;
    while (i < t.size && (t.text[i] == u'.' || t.text[i] == u','))
        ++i;
    if (i < t.size && t.text[i] == u'-') {
        *o++ = '-';
        ++i;
    } else {
        i = 0;
    }
    const qsizetype zeros = spec.width - n;
    std::fill_n(o, zeros, '0');
    o += zeros;
    for (; i < t.size; ++i)
        if (t.text[i] != u'.' && t.text[i] != u',')
            *o++ = char(t.text[i]);
    m_set[size_t(index)] = true;
    return true;
}

bool RecordWriter::putDigitsInPlace(int index, const QString& value)
{
    // The digits of a document straight into the line when they fit and the
    // value holds nothing but digits and the punctuation it is typed with.
    const FieldSpec& spec = m_layout.at(index);
    constexpr int kMost = 64;
    if (spec.content != Content::Digits || spec.width > kMost || spec.kind == FieldKind::AsGiven)
        return false;
    const Trimmed t = trimmedOf(value);
    char digits[kMost];
    int n = 0;
    for (qsizetype i = 0; i < t.size; ++i) {
        const char16_t c = t.text[i];
        if (isDigit(c)) {
            if (n == spec.width)
                return false;
            digits[n++] = char(c);
        } else if (!isNumberPunctuation(c)) {
            return false;
        }
    }
    char* o = at(index);
    const int pad = spec.width - n;
    switch (spec.kind) {
    case FieldKind::Zeros:
        std::fill_n(o, pad, '0');
        std::copy_n(digits, n, o + pad);
        break;
    case FieldKind::Text:
    case FieldKind::Date:
        std::copy_n(digits, n, o);
        std::fill_n(o + n, pad, ' ');
        break;
    case FieldKind::TextRight:
        std::fill_n(o, pad, ' ');
        std::copy_n(digits, n, o + pad);
        break;
    default:
        return false;
    }
    m_set[size_t(index)] = true;
    return true;
}

void RecordWriter::put(int index, const QString& value)
{
    const FieldSpec& spec = m_layout.at(index);
    if (spec.content != Content::Any) {
        if (m_isSpilled[size_t(index)] || !putDigitsInPlace(index, value))
            putDigits(index, value);
        return;
    }
    if (spec.kind == FieldKind::Zeros && spec.overflow == Overflow::Cut && !m_isSpilled[size_t(index)]
        && putZerosInPlace(index, value))
        return;
    if (isTextKind(spec.kind)) {
        if (hasBreakText(value)) {
            put(index, withoutBreakText(value));
            return;
        }
        // The common case, written straight into the line.
        const Trimmed t = trimmedOf(value);
        qsizetype kept = 0;
        const qsizetype length = textLength(t, spec, &kept);
        if (length == spec.width && !m_isSpilled[size_t(index)]) {
            const unsigned faults = fillText(t, kept, length, spec.kind == FieldKind::TextRight,
                                             spec.kind == FieldKind::Text, at(index));
            if (!(faults & kSurrogate)) {
                const bool overflow = spec.lengthLogged && t.size > spec.width;
                if (faults || overflow)
                    logged(spec, value, faults, overflow);
                m_set[size_t(index)] = true;
                return;
            }
        }
    }
    unsigned faults = 0;
    bool overflow = false;
    const QString out = formatValue(spec, value, &faults, &overflow);
    if (faults || overflow)
        logged(spec, value, faults, overflow);
    place(index, out);
}

RecordWriter& RecordWriter::set(const char* field, const QString& value)
{
    const int i = slot(field);
    if (m_layout.at(i).kind == FieldKind::Amount)
        throw std::logic_error(std::string("record ") + m_layout.kind() + ": amount " + field + " set from a text");
    put(i, value);
    return *this;
}

RecordWriter& RecordWriter::set(const char* field, const Decimal& value)
{
    const int i = slot(field);
    const FieldSpec& spec = m_layout.at(i);
    if (spec.kind != FieldKind::Amount)
        throw std::logic_error(std::string("record ") + m_layout.kind() + ": field " + field + " is no amount");
    // The centavos zero-filled on the left, "-" first, straight into the line
    // when they fit (what the text of the amount would give without its point).
    const Decimal rounded =
        (spec.significant > 0 ? valorSignificativo(value, spec.significant) : value).rounded(2);
    UInt128 m = UInt128(rounded.isNegative() ? -rounded.mantissa() : rounded.mantissa());
    char digits[48];
    int n = 0;
    do {
        digits[n++] = char('0' + int(m % 10));
        m /= 10;
    } while (m > 0);
    while (n < 3)
        digits[n++] = '0';  // "0.05" has three digits
    const int sign = rounded.isNegative() ? 1 : 0;
    if (n + sign > spec.width || m_isSpilled[size_t(i)]) {
        put(i, rounded.toString());
        return *this;
    }
    char* p = at(i);
    if (sign)
        *p++ = '-';
    for (int k = spec.width - sign - n; k > 0; --k)
        *p++ = '0';
    while (n > 0)
        *p++ = digits[--n];
    m_set[size_t(i)] = true;
    return *this;
}

RecordWriter& RecordWriter::set(const char* field, const QDate& value)
{
    const int i = slot(field);
    const FieldSpec& spec = m_layout.at(i);
    if (spec.kind == FieldKind::Date && spec.width == 10 && !m_isSpilled[size_t(i)]) {
        // "dd/mm/yyyy" (blanks without a date) straight into the line.
        char* p = at(i);
        if (!value.isValid()) {
            std::fill_n(p, 10, ' ');
        } else {
            // Records of one commitment mostly carry the same dates: the text
            // of the last date written is kept.
            if (value.toJulianDay() != m_lastDay) {
                putDate(value, m_lastDate);
                m_lastDay = value.toJulianDay();
            }
            std::copy_n(m_lastDate, 10, p);
        }
        m_set[size_t(i)] = true;
        return *this;
    }
    put(i, dateText(value));
    return *this;
}

RecordWriter& RecordWriter::setDate(const char* field, const QVariant& value)
{
    if (value.userType() == QMetaType::QDate)
        return set(field, *static_cast<const QDate*>(value.constData()));
    if (value.isNull() || !value.isValid())
        return set(field, QString());
    switch (value.userType()) {
    case QMetaType::QDate:
        return set(field, value.toDate());
    case QMetaType::QDateTime:
        return set(field, value.toDateTime().date());
    default:
        return set(field, value.toString());
    }
}

QString RecordWriter::formatted(const char* field, const QString& value) const
{
    // Callers pass the same literals as to set(): found by address first.
    const auto seen = std::find(m_seen.begin(), m_seen.end(), field);
    const int i = seen != m_seen.end() ? int(seen - m_seen.begin()) : m_layout.indexOf(field);
    return formatValue(m_layout.at(i), value, nullptr, nullptr);
}

void RecordWriter::write()
{
    const int n = m_layout.size();
    for (int i = 0; i < n; ++i) {
        const FieldSpec& spec = m_layout.at(i);
        if (spec.kind == FieldKind::LineNumber) {
            if (spec.width == 10 && !m_isSpilled[size_t(i)]) {
                // The line counter zero-filled, straight into the line.
                char* p = at(i);
                quint64 v = m_w.seqlinha() < 0 ? 0 : quint64(m_w.seqlinha());
                for (int k = 9; k >= 0; --k) {
                    p[k] = char('0' + v % 10);
                    v /= 10;
                }
                m_set[size_t(i)] = true;
            } else {
                place(i, NumeroLinha(m_w.seqlinha()));
            }
        } else if (spec.takesValue() && !m_set[size_t(i)]) {
            throw std::logic_error(std::string("record ") + m_layout.kind() + ": field " + spec.name + " not set");
        }
    }
    m_hint = 0;
    std::fill(m_set.begin(), m_set.end(), false);
    if (m_spills == 0) {
        m_w.writeEncodedLine(m_line);
        return;
    }
    // A value of another length than its field: the line is put together around it.
    QByteArray line;
    line.reserve(m_layout.length() + 64);
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        if (m_isSpilled[k]) {
            cp1252::appendEncoded(line, m_spilled[k]);
            m_spilled[k] = QString();
            m_isSpilled[k] = false;
        } else {
            line.append(at(i), m_layout.at(i).width);
        }
    }
    m_spills = 0;
    m_w.writeEncodedLine(line);
}

} // namespace qolt::layout
