#include "app/EntityList.h"

#include "platform/money/Decimal.h"

namespace qolt::app {

QString variantText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.canConvert<qolt::Decimal>() && value.userType() == qMetaTypeId<qolt::Decimal>())
        return value.value<qolt::Decimal>().toString();
    return value.toString();
}

QString formatEntityNumber(const QVariant& value)
{
    const QString text = variantText(value).trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok)
        return text;
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(4, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

EntityList buildEntityList(const QList<EntityRow>& rows, const QVariant& cadcliEmpresa)
{
    EntityList list;
    list.items << QString::fromLatin1(kConsolidado);
    const QString wanted = variantText(cadcliEmpresa);
    for (int i = 0; i < rows.size(); ++i) {
        list.items << formatEntityNumber(rows[i].empresa) + QStringLiteral(" - ") + rows[i].nome;
        if (variantText(rows[i].empresa) == wanted)
            list.selected = i + 1;
    }
    return list;
}

} // namespace qolt::app
