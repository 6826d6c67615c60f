/*
 * Reads one accounting query completely into memory inside a read-only transaction and then serves
 * its values by column name, matched without regard to case. The free helpers build the pieces a
 * court export appends to such queries: the run's fund or entity filter, whose value is appended
 * to the bound parameters, and the bimester's two months as numbers.
 */
#include "court_db_export/AccountingRows.h"

#include "court_db_export/CourtDatabase.h"
#include "court_db_export/CourtExportFrame.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"

namespace qolt::courtdb {

AccountingRows AccountingRows::read(sql::Backend& db, const QString& sql, const QVariantList& params)
{
    AccountingRows rows;
    sql::Transaction reading(db, sql::TransactionMode::ReadOnly);
    {
        // The cursor lives in its own block so that it is destroyed before the transaction
        // commits.
        const std::unique_ptr<sql::Cursor> cursor = db.select(sql, params);
        for (const sql::Column& c : cursor->columns())
            rows.m_columns << c.name;
        while (cursor->next()) {
            QVariantList row;
            for (int i = 0; i < rows.m_columns.size(); ++i)
                row << cursor->value(i);
            rows.m_rows << row;
        }
    }
    reading.commit();
    return rows;
}

QVariant AccountingRows::value(int row, const QString& column) const
{
    // Linear search where the first match wins; a miss throws instead of returning an empty value.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).at(i);
    throw CourtDbError(QStringLiteral("Coluna não encontrada no resultado: %1").arg(column));
}

QString AccountingRows::text(int row, const QString& column) const
{
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString runFilterCondition(const ExportRun& run, const QString& fundColumn, const QString& entityColumn,
                           QVariantList& params)
{
    // A fund run takes precedence over any entity set on the same run.
    if (!run.fundo.isEmpty()) {
        params << run.fundo;
        return QStringLiteral(" AND %1 = ? ").arg(fundColumn);
    }
    const QString empresa = run.empresa.trimmed();
    bool numeric = false;
    const int number = empresa.toInt(&numeric);
    // An empty or zero entity means the consolidated municipality. For example, "0" or "  " adds
    // no condition, while "007" binds the number 7.
    if (empresa.isEmpty() || (numeric && number == 0))
        return QString();
    // EMPRESA is numeric; a text that is not a number is still only a bound value.
    params << (numeric ? QVariant(number) : QVariant(empresa));
    return QStringLiteral(" AND %1 = ? ").arg(entityColumn);
}

QVariantList bimesterMonths(const ExportRun& run)
{
    // QString::toInt gives 0 for text that is not a number.
    return {run.mes1.toInt(), run.mes2.toInt()};
}

} // namespace qolt::courtdb
