/*
 * Runs SQL over one Firebird connection, reusing prepared statements cached by their text. Inside
 * the caller's transaction, select streams rows through a cursor that keeps its statement, and
 * execute leaves its statement open. Outside one, select and execute open their own transaction,
 * finish the work and commit, so select returns rows already read in full.
 */
#include "platform/firebird/FbBackend.h"

#include "platform/sql/Transaction.h"

namespace qolt::fb {

namespace {

// When the cache reaches this many statements it is emptied whole; statements still held elsewhere
// live on through their shared pointers.
constexpr int kMaxCached = 128;

// Rows read straight from the engine, inside the caller's transaction.
class StreamCursor : public sql::Cursor {
public:
    explicit StreamCursor(std::shared_ptr<Statement> s) : m_stmt(std::move(s)) {}
    // While this cursor holds the statement, the cache's copy counts as busy, so the same text
    // gets a fresh statement; the statement is closed here if it is still valid.
    ~StreamCursor() override
    {
        if (m_stmt->isValid())
            m_stmt->close();
    }
    const QList<sql::Column>& columns() const override { return m_stmt->columns(); }
    bool next() override { return m_stmt->fetch(); }
    QVariant value(int column) const override { return m_stmt->value(column); }
    void valueInto(int column, QVariant& into) const override { m_stmt->valueInto(column, into); }

private:
    std::shared_ptr<Statement> m_stmt;
};

// Rows read in full before the transaction that read them ended.
class BufferedCursor : public sql::Cursor {
public:
    BufferedCursor(QList<sql::Column> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    const QList<sql::Column>& columns() const override { return m_columns; }
    // The row starts at -1, so the first next() moves to row 0; with no rows it returns false at
    // once.
    bool next() override { return ++m_row < m_rows.size(); }
    QVariant value(int column) const override
    {
        if (m_row < 0 || m_row >= m_rows.size())
            return {};
        return m_rows.at(m_row).value(column);
    }

private:
    QList<sql::Column> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_row = -1;
};

} // namespace

FbBackend::FbBackend(Connection& connection)
    : m_conn(connection)
{
}

FbBackend::~FbBackend() = default;

std::shared_ptr<Statement> FbBackend::statement(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && (*it)->isValid()) {
        // A use count of 1 means only the cache holds it; a higher count means a cursor or caller
        // still has it, so a separate statement is made and not cached.
        if (it->use_count() == 1)
            return *it;
        return std::make_shared<Statement>(m_conn, sql); // the cached one is busy
    }
    if (m_cache.size() >= kMaxCached)
        m_cache.clear();
    auto stmt = std::make_shared<Statement>(m_conn, sql);
    m_cache.insert(sql, stmt);
    return stmt;
}

std::unique_ptr<sql::Cursor> FbBackend::select(const QString& sql, const QVariantList& params)
{
    if (m_conn.inTransaction()) {
        auto stmt = statement(sql);
        stmt->execute(params);
        return std::make_unique<StreamCursor>(stmt);
    }
    sql::Transaction tr(m_conn);
    auto stmt = statement(sql);
    stmt->execute(params);
    // Every row is copied out before the commit below ends the transaction the statement read in.
    QList<QVariantList> rows;
    const int n = stmt->columnCount();
    while (stmt->fetch()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(stmt->value(i));
        rows.append(std::move(row));
    }
    tr.commit();
    return std::make_unique<BufferedCursor>(stmt->columns(), std::move(rows));
}

qint64 FbBackend::execute(const QString& sql, const QVariantList& params)
{
    if (m_conn.inTransaction()) {
        auto stmt = statement(sql);
        stmt->execute(params);
        return stmt->rowsAffected();
    }
    sql::Transaction tr(m_conn);
    auto stmt = statement(sql);
    stmt->execute(params);
    const qint64 rows = stmt->rowsAffected();
    stmt->close();
    tr.commit();
    return rows;
}

} // namespace qolt::fb
