#pragma once
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/SqlBackend.h"

#include <QHash>
#include <memory>

namespace qolt::fb {

// The database interface of client datasets over a Firebird connection.
// Inside an open transaction select() streams rows from the engine and
// execute() takes part in the transaction (neither ends it: the scope that
// began it does). Without one, each call runs in a transaction of its own
// that is committed before it returns; select() then reads every row first.
// The transaction is the connection's: a scope over the connection and one
// over this backend see the same one.
// Prepared statements are kept by SQL text and reused.
class FbBackend : public sql::Backend {
public:
    explicit FbBackend(Connection& connection);
    ~FbBackend() override;

    std::unique_ptr<sql::Cursor> select(const QString& sql, const QVariantList& params = {}) override;
    qint64 execute(const QString& sql, const QVariantList& params = {}) override;
    bool inTransaction() const override { return m_conn.inTransaction(); }
    void begin(sql::TransactionMode mode = sql::TransactionMode::ReadWrite) override { m_conn.begin(mode); }
    void commit() override { m_conn.commit(); }
    void rollback() override { m_conn.rollback(); }
    void afterCommit(std::function<void()> action) override { m_conn.afterCommit(std::move(action)); }
    void cancelOperation() noexcept override { m_conn.cancelOperation(); }

    Connection& connection() { return m_conn; }
    // A prepared statement for `sql` (shared with the cache; a new one when the
    // cached statement is still in use by a cursor).
    std::shared_ptr<Statement> statement(const QString& sql);
    void clearCache() { m_cache.clear(); }

private:
    Connection& m_conn;
    QHash<QString, std::shared_ptr<Statement>> m_cache;
};

} // namespace qolt::fb
