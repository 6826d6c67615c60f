#include "annex_text/layout/RecordWriter.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/TextFormatters.h"

#include <QDateTime>

#include <stdexcept>
#include <string>

namespace qolt::layout {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 && c != u'\t';
}

// Removes characters of code 32 or lower from both ends and turns the control
// characters left inside into blanks.
QString cleaned(const QString& value, bool* mended)
{
    QString s = trimControl(value);
    bool any = false;
    for (QChar& c : s) {
        if (isControl(c.unicode())) {
            c = QLatin1Char(' ');
            any = true;
        }
    }
    if (mended)
        *mended = any;
    return s;
}

// A text field in one pass over the value and one allocation: the value
// cleaned as cleaned() does (quotes made blanks too when `quotes`), cut to the
// width (its first characters) unless the field keeps it whole, and padded
// with blanks on the right (`alignRight`: on the left) to the width.
QString fitText(const QString& value, const FieldSpec& spec, bool alignRight, bool quotes, bool* mended,
                bool* overflow)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(value.constData());
    qsizetype b = 0;
    qsizetype e = value.size();
    while (b < e && in[b] <= 32)
        ++b;
    while (e > b && in[e - 1] <= 32)
        --e;
    const qsizetype n = e - b;
    const qsizetype width = spec.width;
    if (overflow)
        *overflow = n > width;
    const qsizetype kept = n > width && spec.overflow == Overflow::Cut ? width : n;
    const qsizetype length = kept > width ? kept : width;
    const qsizetype pad = length - kept;
    QString out(length, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* text = alignRight ? o + pad : o;
    char16_t* blanks = alignRight ? o : o + kept;
    for (qsizetype i = 0; i < pad; ++i)
        blanks[i] = u' ';
    bool any = false;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = in[b + i];
        if (isControl(c)) {
            c = u' ';
            any = true;
        } else if (quotes && c == u'\'') {
            c = u' ';
        }
        if (i < kept)
            text[i] = c;
        else if (any)
            break;  // the rest is cut off and a control character was already seen
    }
    if (mended)
        *mended = any;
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
    int y = date.year();
    const int m = date.month();
    const int d = date.day();
    QString out(10, QLatin1Char('/'));
    QChar* p = out.data();
    p[0] = QChar(u'0' + d / 10);
    p[1] = QChar(u'0' + d % 10);
    p[3] = QChar(u'0' + m / 10);
    p[4] = QChar(u'0' + m % 10);
    for (int i = 9; i >= 6; --i) {
        p[i] = QChar(u'0' + y % 10);
        y /= 10;
    }
    return out;
}

QString formatField(const FieldSpec& spec, const QString& value, bool* mended, bool* overflow)
{
    switch (spec.kind) {
    case FieldKind::Text:
        return fitText(value, spec, false, true, mended, overflow);
    case FieldKind::Date:
        return fitText(value, spec, false, false, mended, overflow);
    case FieldKind::TextRight:
        return fitText(value, spec, true, false, mended, overflow);
    default:
        break;
    }
    QString s = cleaned(value, mended);
    if (overflow) {
        // A code taken as the database gives it keeps its own length, so the
        // record's length changes whenever it is not the usual width: say so.
        const qsizetype n = contentLength(spec, s);
        *overflow = spec.kind == FieldKind::AsGiven ? n != spec.width : n > spec.width;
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

RecordWriter::RecordWriter(AnnexFileWriter& writer, const RecordLayout& layout)
    : m_w(writer), m_layout(layout), m_values(size_t(layout.size())), m_set(size_t(layout.size()), false)
{
}

int RecordWriter::slot(const char* field)
{
    const int i = m_layout.indexOf(field, m_hint);
    if (!m_layout.at(i).takesValue())
        throw std::logic_error(std::string("record ") + m_layout.kind() + ": field " + field + " takes no value");
    m_hint = i + 1 < m_layout.size() ? i + 1 : 0;
    return i;
}

void RecordWriter::put(int index, const QString& value)
{
    const FieldSpec& spec = m_layout.at(index);
    bool mended = false;
    bool overflow = false;
    QString out = formatField(spec, value, &mended, &overflow);
    if (mended || overflow) {
        const QString reg = QString::fromLatin1(m_layout.kind());
        const QString name = QString::fromLatin1(spec.name);
        if (mended)
            m_w.logErro(reg, InformacaoInvalida, name + QStringLiteral(" COM CARACTERE DE CONTROLE"));
        if (overflow)
            m_w.logErro(reg, InformacaoInvalida, name + QLatin1Char(' ') + cleaned(value, nullptr));
    }
    m_values[size_t(index)] = std::move(out);
    m_set[size_t(index)] = true;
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
    if (m_layout.at(i).kind != FieldKind::Amount)
        throw std::logic_error(std::string("record ") + m_layout.kind() + ": field " + field + " is no amount");
    put(i, TextoValor(value, 2));
    return *this;
}

RecordWriter& RecordWriter::set(const char* field, const QDate& value)
{
    put(slot(field), dateText(value));
    return *this;
}

RecordWriter& RecordWriter::setDate(const char* field, const QVariant& value)
{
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
    return formatField(m_layout.at(m_layout.indexOf(field)), value);
}

void RecordWriter::write()
{
    QString line;
    line.reserve(m_layout.length() + 2);
    const int n = m_layout.size();
    for (int i = 0; i < n; ++i) {
        const FieldSpec& spec = m_layout.at(i);
        switch (spec.kind) {
        case FieldKind::Filler:
            line.resize(line.size() + spec.width, QLatin1Char(' '));
            break;
        case FieldKind::Literal:
            line.append(QLatin1String(spec.literal));
            break;
        case FieldKind::LineNumber:
            line.append(NumeroLinha(m_w.seqlinha()));
            break;
        default:
            if (!m_set[size_t(i)])
                throw std::logic_error(std::string("record ") + m_layout.kind() + ": field " + spec.name + " not set");
            line.append(m_values[size_t(i)]);
            m_set[size_t(i)] = false;
            break;
        }
    }
    m_hint = 0;
    m_w.writeLine(line);
}

} // namespace qolt::layout
