#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qolt::sql {
class Backend;
}

namespace qolt::courtdb {

struct ExportRun;

// Rows of one query of the accounting database, read completely inside one
// read-committed (read-only) transaction; values are found by column name.
class AccountingRows {
public:
    static AccountingRows read(sql::Backend& db, const QString& sql, const QVariantList& params);

    int size() const { return int(m_rows.size()); }
    // The value of `column` (any case) in row `row`; CourtDbError for an unknown column.
    QVariant value(int row, const QString& column) const;
    // The value as trimmed text ("" for NULL).
    QString text(int row, const QString& column) const;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

// The run's filter as a condition on the accounting query, appending its bound
// value to `params`: " AND <fundColumn> = ? " on a fund run, " AND
// <entityColumn> = ? " on an entity run, nothing for the consolidated
// municipality. The column names are the export's own text.
QString runFilterCondition(const ExportRun& run, const QString& fundColumn, const QString& entityColumn,
                           QVariantList& params);

// The bimester's two months as numbers, for "EXTRACT(MONTH FROM ...) IN (?, ?)".
QVariantList bimesterMonths(const ExportRun& run);

} // namespace qolt::courtdb
