#include "court_db_export/CourtColumnType.h"

#include "platform/money/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

namespace qolt::courtdb {

using qolt::sql::FieldKind;

ColumnType parseDeclaredType(const QString& declared)
{
    ColumnType t;
    const QString text = declared.trimmed().toUpper();
    if (text.isEmpty())
        return t;
    t.declared = true;

    QString base = text;
    QList<int> args;
    const int open = text.indexOf(QLatin1Char('('));
    if (open >= 0) {
        base = text.left(open).trimmed();
        const int close = text.indexOf(QLatin1Char(')'), open);
        const QString inside = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
        for (const QString& a : inside.split(QLatin1Char(','))) {
            bool ok = false;
            const int n = a.trimmed().toInt(&ok);
            if (ok)
                args.append(n);
        }
    }

    static const QStringList integers = {QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("SMALLINT"),
        QStringLiteral("TINYINT"), QStringLiteral("MEDIUMINT"), QStringLiteral("COUNTER"), QStringLiteral("LONG"),
        QStringLiteral("AUTOINCREMENT"), QStringLiteral("BYTE"), QStringLiteral("SHORT")};
    static const QStringList decimals = {QStringLiteral("DECIMAL_TEXT"), QStringLiteral("DECIMAL"),
        QStringLiteral("NUMERIC"), QStringLiteral("CURRENCY"), QStringLiteral("MONEY")};
    static const QStringList floats = {QStringLiteral("REAL"), QStringLiteral("DOUBLE"),
        QStringLiteral("DOUBLE PRECISION"), QStringLiteral("FLOAT"), QStringLiteral("SINGLE")};
    static const QStringList booleans = {QStringLiteral("BOOLEAN"), QStringLiteral("BOOL"), QStringLiteral("BIT"),
        QStringLiteral("YESNO")};
    static const QStringList memos = {QStringLiteral("TEXT"), QStringLiteral("MEMO"), QStringLiteral("CLOB"),
        QStringLiteral("LONGTEXT"), QStringLiteral("NTEXT")};

    if (integers.contains(base)) {
        t.kind = FieldKind::Integer;
    } else if (base == QLatin1String("BIGINT") || base == QLatin1String("INT8")) {
        t.kind = FieldKind::LargeInt;
    } else if (decimals.contains(base)) {
        t.kind = FieldKind::Decimal;
        t.precision = args.value(0, 19);
        t.scale = args.size() > 1 ? args.at(1) : (args.isEmpty() ? 4 : 0);
    } else if (floats.contains(base)) {
        t.kind = FieldKind::Float;
    } else if (booleans.contains(base)) {
        t.kind = FieldKind::Boolean;
    } else if (base == QLatin1String("DATE")) {
        t.kind = FieldKind::Date;
    } else if (base == QLatin1String("TIME")) {
        t.kind = FieldKind::Time;
    } else if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP")) {
        t.kind = FieldKind::DateTime;
    } else if (base == QLatin1String("BLOB") || base == QLatin1String("LONGBINARY") || base == QLatin1String("BINARY")) {
        t.kind = FieldKind::Blob;
    } else if (memos.contains(base) && args.isEmpty()) {
        t.kind = FieldKind::Memo;
    } else {
        t.kind = FieldKind::String;
        t.size = args.value(0, 0);
    }
    return t;
}

namespace {

bool decimalFromStored(const QVariant& stored, int scale, qolt::Decimal* out)
{
    switch (stored.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::ULongLong: case QMetaType::UInt:
        *out = qolt::Decimal(static_cast<long long>(stored.toLongLong()));
        return true;
    case QMetaType::Double: {
        // Only a value stored by some other tool as a binary float lands here;
        // it is read at the column's scale.
        return qolt::Decimal::tryParse(QString::number(stored.toDouble(), 'f', scale > 0 ? scale : 4), out);
    }
    default: {
        const QString s = stored.toString();
        if (qolt::Decimal::tryParse(s, out))
            return true;
        // SQLite writes a float that reached a text column as "1.0e-05".
        bool ok = false;
        const double d = s.trimmed().toDouble(&ok);
        return ok && qolt::Decimal::tryParse(QString::number(d, 'f', scale > 0 ? scale : 4), out);
    }
    }
}

} // namespace

QVariant storedToValue(const ColumnType& type, const QVariant& stored, bool* ok)
{
    *ok = true;
    if (!stored.isValid())
        return QVariant();
    switch (type.kind) {
    case FieldKind::String:
    case FieldKind::Memo:
        return stored.toString();
    case FieldKind::Integer:
    case FieldKind::LargeInt: {
        const qlonglong v = stored.toLongLong(ok);
        if (!*ok)
            return QVariant();
        if (type.kind == FieldKind::Integer && v >= INT_MIN && v <= INT_MAX)
            return QVariant(static_cast<int>(v));
        return QVariant(static_cast<qint64>(v));
    }
    case FieldKind::Decimal: {
        qolt::Decimal d;
        *ok = decimalFromStored(stored, type.scale, &d);
        return *ok ? QVariant::fromValue(d) : QVariant();
    }
    case FieldKind::Float:
        return QVariant(stored.toDouble(ok));
    case FieldKind::Boolean: {
        if (stored.typeId() == QMetaType::Bool)
            return stored;
        const QString s = stored.toString().trimmed().toLower();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
        const qlonglong n = stored.toLongLong(ok);
        return *ok ? QVariant(n != 0) : QVariant();
    }
    case FieldKind::Date: {
        const QDate d = stored.typeId() == QMetaType::QDate ? stored.toDate()
                      : stored.typeId() == QMetaType::QDateTime ? stored.toDateTime().date()
                      : QDate::fromString(stored.toString().left(10), Qt::ISODate);
        *ok = d.isValid();
        return *ok ? QVariant(d) : QVariant();
    }
    case FieldKind::Time: {
        QTime t = stored.typeId() == QMetaType::QTime ? stored.toTime()
                : stored.typeId() == QMetaType::QDateTime ? stored.toDateTime().time()
                : QTime::fromString(stored.toString(), Qt::ISODateWithMs);
        if (!t.isValid())
            t = QTime::fromString(stored.toString(), Qt::ISODate);
        *ok = t.isValid();
        return *ok ? QVariant(t) : QVariant();
    }
    case FieldKind::DateTime: {
        QDateTime dt = stored.typeId() == QMetaType::QDateTime ? stored.toDateTime()
                     : QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(stored.toString().replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
        *ok = dt.isValid();
        return *ok ? QVariant(dt) : QVariant();
    }
    case FieldKind::Blob:
        return stored.toByteArray();
    }
    return stored;
}

} // namespace qolt::courtdb
