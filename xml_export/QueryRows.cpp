#include "xml_export/QueryRows.h"

#include <QDateTime>
#include <QLocale>

namespace qolt::xmlexport {

QueryRows QueryRows::select(sql::Backend& db, const QString& sql, const QVariantList& params)
{
    QueryRows result;
    std::unique_ptr<sql::Cursor> cursor = db.select(sql, params);
    const QList<sql::Column>& columns = cursor->columns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString key = columns.at(i).name.toUpper();
        if (!result.m_index.contains(key)) // the first of two equal names wins
            result.m_index.insert(key, i);
    }
    while (cursor->next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << cursor->value(i);
        result.m_rows << row;
    }
    return result;
}

int QueryRows::columnIndex(const QString& column) const
{
    const auto it = m_index.constFind(column.toUpper());
    if (it == m_index.constEnd())
        throw QueryFieldError(QStringLiteral("Campo '%1' não encontrado").arg(column));
    return it.value();
}

QVariant QueryRows::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    return m_rows.at(row).at(c);
}

QString variantText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

qint64 variantInteger(const QVariant& v, const QString& what)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toInt64(Decimal::Rounding::HalfEven);
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return v.toLongLong();
    default: break;
    }
    bool ok = false;
    const qint64 n = variantText(v).trimmed().toLongLong(&ok);
    if (!ok)
        throw QueryFieldError(QStringLiteral("'%1' não é um valor inteiro válido (%2)").arg(variantText(v), what));
    return n;
}

QString QueryRows::text(int row, const QString& column) const
{
    return variantText(value(row, column));
}

qint64 QueryRows::integer(int row, const QString& column) const
{
    return variantInteger(value(row, column), column);
}

QDate QueryRows::date(int row, const QString& column) const
{
    const QVariant v = value(row, column);
    if (!v.isValid() || v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    const QDate d = QDate::fromString(variantText(v).trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw QueryFieldError(QStringLiteral("'%1' não é uma data válida (%2)").arg(variantText(v), column));
    return d;
}

Decimal QueryRows::decimal(int row, const QString& column) const
{
    const QVariant v = value(row, column);
    if (!v.isValid() || v.isNull())
        return Decimal();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    Decimal d;
    if (!Decimal::tryParse(variantText(v).trimmed(), &d))
        throw QueryFieldError(QStringLiteral("'%1' não é um valor numérico válido (%2)").arg(variantText(v), column));
    return d;
}

} // namespace qolt::xmlexport
