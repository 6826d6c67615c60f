#include "platform/dataset/FieldValue.h"
#include <QLocale>
#include <cmath>
#include <limits>

namespace qolt::fieldvalue {

using sql::FieldKind;

namespace {

bool isDecimal(const QVariant& v) { return v.metaType() == QMetaType::fromType<Decimal>(); }

[[noreturn]] void accessError(const FieldDef& def, const char* type)
{
    raiseDatabaseError(dberr::FieldAccessError, def.name, QString::fromLatin1(type));
}

// Any variant as plain text, for conversions out of texts.
QString variantText(const QVariant& v)
{
    if (isDecimal(v))
        return v.value<Decimal>().toString();
    if (v.typeId() == QMetaType::Double)
        return doubleToText(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

QString doubleToText(double d)
{
    if (!std::isfinite(d))
        return QString::number(d);
    QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
    return s;
}

Decimal decimalFromDouble(double d)
{
    if (!std::isfinite(d))
        raiseConvertError(dberr::NotFloat, QString::number(d));
    QString s = doubleToText(d);
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0 && s.size() - dot - 1 > Decimal::MaxScale)
        s = QString::number(d, 'f', Decimal::MaxScale);
    Decimal out;
    if (!Decimal::tryParse(s, &out))
        raiseConvertError(dberr::NotFloat, s);
    return out.normalized();
}

bool parseDouble(const QString& text, double* out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        d = QLocale::c().toDouble(t, &ok);
    }
    if (ok && out)
        *out = d;
    return ok;
}

namespace {
// The first of the formats that reads the whole text as a valid QDate or QTime.
template <typename T>
T parseWithFormats(const QString& text, std::initializer_list<const char*> formats)
{
    const QString t = text.trimmed();
    for (const char* f : formats) {
        const T v = T::fromString(t, QString::fromLatin1(f));
        if (v.isValid())
            return v;
    }
    return {};
}
} // namespace

QDate parseDate(const QString& text)
{
    return parseWithFormats<QDate>(text, {"dd/MM/yyyy", "d/M/yyyy", "dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "yyyyMMdd"});
}

QTime parseTime(const QString& text)
{
    return parseWithFormats<QTime>(text, {"hh:mm:ss.zzz", "hh:mm:sszzz", "hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm"});
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    int cut = t.indexOf(QLatin1Char('T'));
    if (cut < 0)
        cut = t.indexOf(QLatin1Char(' '));
    const QDate d = parseDate(cut < 0 ? t : t.left(cut));
    if (!d.isValid())
        return {};
    if (cut < 0)
        return QDateTime(d, QTime(0, 0));
    const QTime tm = parseTime(t.mid(cut + 1));
    if (!tm.isValid())
        return {};
    return QDateTime(d, tm);
}

bool parseBool(const QString& text, bool* out)
{
    const QString t = text.trimmed().toLower();
    static const QStringList yes{"true", "t", "s", "sim", "y", "yes", "1", "verdadeiro", "v"};
    static const QStringList no{"false", "f", "n", "nao", "não", "no", "0", "falso"};
    if (yes.contains(t)) {
        *out = true;
        return true;
    }
    if (no.contains(t)) {
        *out = false;
        return true;
    }
    return false;
}

QVariant toKind(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString() : QString();
    switch (def.kind) {
    case FieldKind::String:
    case FieldKind::Memo: {
        QString s = isText ? text : variantText(v);
        if (def.kind == FieldKind::String && def.size > 0 && s.size() > def.size)
            s.truncate(def.size);
        return s;
    }
    case FieldKind::Integer:
    case FieldKind::LargeInt: {
        qint64 n = 0;
        if (isIntegral(v)) {
            n = v.toLongLong();
        } else if (v.typeId() == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else if (isDecimal(v)) {
            n = v.value<Decimal>().toInt64();
        } else if (v.typeId() == QMetaType::Double) {
            n = qint64(std::llround(v.toDouble()));
        } else {
            const QString t = variantText(v).trimmed();
            if (t.isEmpty())
                return {};
            bool ok = false;
            n = t.toLongLong(&ok);
            if (!ok)
                raiseDatabaseError(dberr::InvalidIntegerValue, t, def.name);
        }
        if (def.kind == FieldKind::Integer) {
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                raiseDatabaseError(dberr::InvalidIntegerValue, QString::number(n), def.name);
            return QVariant(int(n));
        }
        return QVariant(n);
    }
    case FieldKind::Decimal: {
        Decimal d;
        if (isDecimal(v))
            d = v.value<Decimal>();
        else if (isIntegral(v))
            d = Decimal(static_cast<long long>(v.toLongLong()));
        else if (v.typeId() == QMetaType::Double)
            d = decimalFromDouble(v.toDouble());
        else {
            const QString t = variantText(v).trimmed();
            if (t.isEmpty())
                return {};
            if (!Decimal::tryParse(t, &d)) {
                double x = 0;
                if (!parseDouble(t, &x))
                    raiseDatabaseError(dberr::InvalidFloatValue, t, def.name);
                d = decimalFromDouble(x);
            }
        }
        if (def.precision > 0)
            d = d.rounded(def.scale);
        return QVariant::fromValue(d);
    }
    case FieldKind::Float: {
        if (isDecimal(v))
            return QVariant(v.value<Decimal>().toString().toDouble());
        if (isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(v.toDouble());
        const QString t = variantText(v).trimmed();
        if (t.isEmpty())
            return {};
        double x = 0;
        if (!parseDouble(t, &x))
            raiseDatabaseError(dberr::InvalidFloatValue, t, def.name);
        return QVariant(x);
    }
    case FieldKind::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        const QString t = variantText(v).trimmed();
        if (t.isEmpty())
            return {};
        QDate d = parseDate(t);
        if (!d.isValid())
            d = parseDateTime(t).date();
        if (!d.isValid())
            raiseConvertError(dberr::NotDate, t);
        return QVariant(d);
    }
    case FieldKind::DateTime: {
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? v : QVariant();
        if (v.typeId() == QMetaType::QDate)
            return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
        const QString t = variantText(v).trimmed();
        if (t.isEmpty())
            return {};
        const QDateTime d = parseDateTime(t);
        if (!d.isValid())
            raiseConvertError(dberr::NotDate, t);
        return QVariant(d);
    }
    case FieldKind::Time: {
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().isValid() ? v : QVariant();
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().time());
        const QString t = variantText(v).trimmed();
        if (t.isEmpty())
            return {};
        const QTime tm = parseTime(t);
        if (!tm.isValid())
            raiseConvertError(dberr::NotDate, t);
        return QVariant(tm);
    }
    case FieldKind::Boolean: {
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (isIntegral(v))
            return QVariant(v.toLongLong() != 0);
        const QString t = variantText(v).trimmed();
        if (t.isEmpty())
            return {};
        bool b = false;
        if (!parseBool(t, &b))
            raiseDatabaseError(dberr::InvalidBoolValue, t, def.name);
        return QVariant(b);
    }
    case FieldKind::Blob:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        return QVariant(variantText(v).toUtf8());
    }
    return v;
}

QString asString(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (def.kind == FieldKind::Date)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return variantText(v);
}

qint64 asInt64(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (def.kind) {
    case FieldKind::Integer: case FieldKind::LargeInt: return v.toLongLong();
    case FieldKind::Boolean: return v.toBool() ? 1 : 0;
    case FieldKind::Decimal: return v.value<Decimal>().toInt64();
    case FieldKind::Float: return qint64(std::llround(v.toDouble()));
    case FieldKind::String: case FieldKind::Memo: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            raiseConvertError(dberr::NotInteger, v.toString());
        return n;
    }
    default:
        accessError(def, "Integer");
    }
}

Decimal asDecimal(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Decimal();
    switch (def.kind) {
    case FieldKind::Decimal: return v.value<Decimal>();
    case FieldKind::Integer: case FieldKind::LargeInt:
        return Decimal(static_cast<long long>(v.toLongLong()));
    case FieldKind::Float: return decimalFromDouble(v.toDouble());
    case FieldKind::Boolean: return Decimal(v.toBool() ? 1 : 0);
    case FieldKind::String: case FieldKind::Memo: {
        Decimal d;
        const QString t = v.toString().trimmed();
        if (Decimal::tryParse(t, &d))
            return d;
        double x = 0;
        if (!parseDouble(t, &x))
            raiseConvertError(dberr::NotFloat, v.toString());
        return decimalFromDouble(x);
    }
    default:
        accessError(def, "BCD");
    }
}

double asDouble(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    switch (def.kind) {
    case FieldKind::Float: case FieldKind::Integer: case FieldKind::LargeInt: return v.toDouble();
    case FieldKind::Decimal: return v.value<Decimal>().toString().toDouble();
    case FieldKind::Boolean: return v.toBool() ? 1.0 : 0.0;
    case FieldKind::String: case FieldKind::Memo: {
        double x = 0;
        if (!parseDouble(v.toString(), &x))
            raiseConvertError(dberr::NotFloat, v.toString());
        return x;
    }
    default:
        accessError(def, "Float");
    }
}

QDateTime asDateTime(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (def.kind) {
    case FieldKind::Date: return QDateTime(v.toDate(), QTime(0, 0));
    case FieldKind::DateTime: return v.toDateTime();
    case FieldKind::Time: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case FieldKind::String: case FieldKind::Memo: {
        const QDateTime d = parseDateTime(v.toString());
        if (!d.isValid())
            raiseConvertError(dberr::NotDate, v.toString());
        return d;
    }
    default:
        accessError(def, "TDateTime");
    }
}

QTime asTime(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (def.kind == FieldKind::Time)
        return v.toTime();
    if (def.kind == FieldKind::String || def.kind == FieldKind::Memo) {
        const QTime t = parseTime(v.toString());
        if (!t.isValid())
            raiseConvertError(dberr::NotDate, v.toString());
        return t;
    }
    return asDateTime(def, v).time();
}

bool asBool(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (def.kind) {
    case FieldKind::Boolean: return v.toBool();
    case FieldKind::Integer: case FieldKind::LargeInt: return v.toLongLong() != 0;
    case FieldKind::String: case FieldKind::Memo: {
        bool b = false;
        if (!parseBool(v.toString(), &b))
            raiseDatabaseError(dberr::InvalidBoolValue, v.toString(), def.name);
        return b;
    }
    default:
        accessError(def, "Boolean");
    }
}

QByteArray asBytes(const FieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (def.kind == FieldKind::Blob)
        return v.toByteArray();
    return asString(def, v).toUtf8();
}

int compare(FieldKind kind, const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool na = !a.isValid() || a.isNull();
    const bool nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (kind) {
    case FieldKind::String:
    case FieldKind::Memo: {
        const int c = QString::compare(a.toString(), b.toString(),
                                       caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldKind::Integer: case FieldKind::LargeInt: return sign(a.toLongLong(), b.toLongLong());
    case FieldKind::Decimal: return sign(a.value<Decimal>(), b.value<Decimal>());
    case FieldKind::Float: return sign(a.toDouble(), b.toDouble());
    case FieldKind::Date: return sign(a.toDate(), b.toDate());
    case FieldKind::DateTime: return sign(a.toDateTime(), b.toDateTime());
    case FieldKind::Time: return sign(a.toTime(), b.toTime());
    case FieldKind::Boolean: return sign(int(a.toBool()), int(b.toBool()));
    case FieldKind::Blob: return sign(a.toByteArray(), b.toByteArray());
    }
    return 0;
}

bool sameValue(FieldKind kind, const QVariant& a, const QVariant& b)
{
    return compare(kind, a, b) == 0;
}

} // namespace qolt::fieldvalue
