#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace qolt::report {

// Source of rows for a report, a sub-report or a single data field. The report
// reads it forward once per print (first, then next until eof) while its
// enclosing pipelines stay on their current row, so a dataset whose rows follow
// a master's current row (a master-detail link, a filter set on scroll) feeds a
// nested sub-report correctly.
//
// Values follow the backend's conventions: amounts as qolt::Decimal (or
// integers / doubles for float columns), dates as QDate/QDateTime, NULL as an
// invalid QVariant. Field names are matched without regard to case.
//
// A client dataset plugs in with a small adapter:
//     class ClientDataSetPipeline : public ReportPipeline {
//         ClientDataSet& m_ds;
//     public:
//         ClientDataSetPipeline(ClientDataSet& ds, QString name) : ReportPipeline(name), m_ds(ds) {}
//         QStringList fieldNames() const override { return m_ds.fieldNames(); }
//         void first() override { m_ds.first(); }
//         void next() override { m_ds.next(); }
//         bool eof() const override { return m_ds.eof(); }
//         QVariant value(const QString& f) const override { return m_ds.fieldByName(f).value(); }
//     };
class ReportPipeline {
public:
    explicit ReportPipeline(QString name = {}) : m_name(std::move(name)) {}
    virtual ~ReportPipeline() = default;
    ReportPipeline(const ReportPipeline&) = delete;
    ReportPipeline& operator=(const ReportPipeline&) = delete;

    const QString& name() const { return m_name; }

    virtual QStringList fieldNames() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(const QString& fieldName) const = 0;

    // Called around each complete read by the report (for example to keep and
    // restore a dataset's position or to switch its controls off); no-ops here.
    virtual void beginRead() {}
    virtual void endRead() {}

private:
    QString m_name;
};

// Rows kept in memory, in the order added. An optional row filter is applied
// while reading, so the filter can look at another pipeline's current row (a
// detail that follows its master).
class MemoryPipeline : public ReportPipeline {
public:
    explicit MemoryPipeline(QString name = {}, QStringList fields = {}, QList<QVariantMap> rows = {});

    void setFields(const QStringList& fields) { m_fields = fields; }
    void addRow(const QVariantMap& row) { m_rows.append(row); }
    void setRows(const QList<QVariantMap>& rows) { m_rows = rows; }
    const QList<QVariantMap>& rows() const { return m_rows; }
    void setFilter(std::function<bool(const QVariantMap&)> filter);

    // The declared fields, or the keys of the first row when none were declared.
    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& fieldName) const override;

    int readCount() const { return m_reads; } // how many times first() ran

private:
    void skipFiltered();

    QStringList m_fields;
    QList<QVariantMap> m_rows;
    std::function<bool(const QVariantMap&)> m_filter;
    qsizetype m_pos = 0;
    int m_reads = 0;
};

} // namespace qolt::report
