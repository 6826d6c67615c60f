#include "platform/report/ClientDataSetPipeline.h"
#include "platform/dataset/ClientDataSet.h"

namespace qolt::report {

ClientDataSetPipeline::ClientDataSetPipeline(ClientDataSet& dataSet, QString name)
    : ReportPipeline(name.isEmpty() ? dataSet.name() : std::move(name)), m_ds(dataSet)
{
}

QStringList ClientDataSetPipeline::fieldNames() const
{
    QStringList names;
    for (const FieldDef& def : m_ds.fieldDefs())
        names << def.name;
    return names;
}

void ClientDataSetPipeline::first()
{
    if (m_ds.isActive())
        m_ds.first();
}

void ClientDataSetPipeline::next()
{
    if (m_ds.isActive())
        m_ds.next();
}

bool ClientDataSetPipeline::eof() const
{
    // A closed dataset reads as one without rows.
    return !m_ds.isActive() || m_ds.isEmpty() || m_ds.eof();
}

QVariant ClientDataSetPipeline::value(const QString& fieldName) const
{
    const Field& field = m_ds.fieldByName(fieldName);
    return field.isNull() ? QVariant() : field.value();
}

void ClientDataSetPipeline::beginRead()
{
    m_savedRecNo = m_ds.isActive() ? m_ds.recNo() : 0;
}

void ClientDataSetPipeline::endRead()
{
    if (m_ds.isActive() && m_savedRecNo > 0 && m_savedRecNo <= m_ds.recordCount())
        m_ds.setRecNo(m_savedRecNo);
}

} // namespace qolt::report
