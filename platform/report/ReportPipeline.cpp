#include "platform/report/ReportPipeline.h"

namespace qolt::report {

MemoryPipeline::MemoryPipeline(QString name, QStringList fields, QList<QVariantMap> rows)
    : ReportPipeline(std::move(name)), m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

void MemoryPipeline::setFilter(std::function<bool(const QVariantMap&)> filter)
{
    m_filter = std::move(filter);
}

QStringList MemoryPipeline::fieldNames() const
{
    if (!m_fields.isEmpty() || m_rows.isEmpty())
        return m_fields;
    return m_rows.first().keys();
}

void MemoryPipeline::first()
{
    ++m_reads;
    m_pos = 0;
    skipFiltered();
}

void MemoryPipeline::next()
{
    if (m_pos < m_rows.size())
        ++m_pos;
    skipFiltered();
}

bool MemoryPipeline::eof() const
{
    return m_pos >= m_rows.size();
}

QVariant MemoryPipeline::value(const QString& fieldName) const
{
    if (eof())
        return {};
    const QVariantMap& row = m_rows.at(m_pos);
    auto it = row.constFind(fieldName);
    if (it != row.constEnd())
        return *it;
    for (auto i = row.constBegin(); i != row.constEnd(); ++i) {
        if (i.key().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i.value();
    }
    return {};
}

void MemoryPipeline::skipFiltered()
{
    if (!m_filter)
        return;
    while (m_pos < m_rows.size() && !m_filter(m_rows.at(m_pos)))
        ++m_pos;
}

} // namespace qolt::report
