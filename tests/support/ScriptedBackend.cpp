#include "ScriptedBackend.h"

#include <stdexcept>

namespace {

class RowsCursor : public qolt::sql::Cursor {
public:
    RowsCursor(QList<qolt::sql::Column> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    const QList<qolt::sql::Column>& columns() const override { return m_columns; }
    bool next() override { return ++m_at < m_rows.size(); }
    QVariant value(int column) const override { return m_rows.value(m_at).value(column); }

private:
    QList<qolt::sql::Column> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_at = -1;
};

} // namespace

void ScriptedBackend::answer(const QString& sqlStart, const QList<QVariantList>& rows)
{
    Rule rule{sqlStart, {}, rows};
    const qsizetype width = rows.isEmpty() ? 0 : rows.first().size();
    for (qsizetype i = 0; i < width; ++i) {
        qolt::sql::Column column;
        column.name = QStringLiteral("C%1").arg(i);
        rule.columns.append(column);
    }
    m_rules.append(rule);
}

std::unique_ptr<qolt::sql::Cursor> ScriptedBackend::select(const QString& sql, const QVariantList&)
{
    selects << sql;
    for (const Rule& r : std::as_const(m_rules))
        if (sql.startsWith(r.sqlStart))
            return std::make_unique<RowsCursor>(r.columns, r.rows);
    return std::make_unique<RowsCursor>(QList<qolt::sql::Column>{}, QList<QVariantList>{});
}

qint64 ScriptedBackend::execute(const QString& sql, const QVariantList&)
{
    throw std::logic_error("A scripted backend writes nothing: " + sql.toStdString());
}

void ScriptedBackend::begin(qolt::sql::TransactionMode)
{
    if (m_inTransaction)
        throw std::logic_error("A transaction is already active");
    m_inTransaction = true;
    m_afterCommit.drop();
}

void ScriptedBackend::commit()
{
    if (!m_inTransaction)
        throw std::logic_error("No transaction is active");
    m_inTransaction = false;
    m_afterCommit.run();
}

void ScriptedBackend::rollback()
{
    m_inTransaction = false;
    m_afterCommit.drop();
}

void ScriptedBackend::afterCommit(std::function<void()> action)
{
    m_afterCommit.add(m_inTransaction, std::move(action));
}
