#include "platform/text/TextRoutines.h"

#include "platform/system/BuildInfo.h"

#include <QDate>

#include <stdexcept>

namespace qolt {

QString RetiraQuebraLinha(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

quint16 UltimoDiaMes(quint16 month, quint16 year)
{
    if (month < 1 || month > 12)
        throw std::out_of_range("month outside 1..12");
    return quint16(QDate(year, month, 1).daysInMonth());
}

Decimal ArredondaValor(const Decimal& value, int decimals)
{
    return value.rounded(decimals, Decimal::Rounding::HalfUp);
}

QString VersaoExe(const QString& text)
{
    const QString version = buildVersion();
    if (text.trimmed().isEmpty())
        return version;
    return text + QStringLiteral(" (") + version + QLatin1Char(')');
}

} // namespace qolt
