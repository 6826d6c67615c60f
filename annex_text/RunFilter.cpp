#include "annex_text/RunFilter.h"

#include <QRegularExpression>
#include <stdexcept>

namespace qolt {

RunFilter::RunFilter(Kind kind, const QString& empresa, const QString& fundo)
    : m_kind(kind), m_empresa(empresa.trimmed().isEmpty() ? QStringLiteral("0") : empresa.trimmed()), m_fundo(fundo)
{
}

bool RunFilter::isConsolidatedEntity(const QString& empresa)
{
    bool ok = false;
    const int n = empresa.trimmed().toInt(&ok);
    return empresa.trimmed().isEmpty() || (ok && n == 0);
}

SqlFragment RunFilter::condition(const QString& alias, const QString& column, const QVariant& value) const
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(alias).hasMatch())
        throw std::invalid_argument("run filter: the table alias must be a plain identifier");
    return SqlFragment{QStringLiteral(" AND ") + alias + QLatin1Char('.') + column + QStringLiteral(" = ? "),
                       QVariantList{value}};
}

SqlFragment RunFilter::entityPart(const QString& alias) const
{
    if (m_kind != Kind::Entity)
        return {};
    return runEntity(alias);
}

SqlFragment RunFilter::runEntity(const QString& alias) const
{
    if (isConsolidatedEntity(m_empresa))
        return {};
    // The entity number is compared as a number (EMPRESA is numeric); a text
    // that is not one is still only a bound value.
    bool ok = false;
    const int n = m_empresa.toInt(&ok);
    return condition(alias, QStringLiteral("EMPRESA"), ok ? QVariant(n) : QVariant(m_empresa));
}

SqlFragment RunFilter::where(const QString& alias) const
{
    if (m_kind == Kind::Fund)
        return condition(alias, QStringLiteral("FUNDO"), m_fundo);
    return entityPart(alias);
}

} // namespace qolt
