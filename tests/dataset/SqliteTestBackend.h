#pragma once
// A sql::Backend over Qt's SQLite driver, for the dataset tests: a real
// database file, statements prepared with bound parameters.
#include "platform/sql/SqlBackend.h"
#include <QSqlDatabase>
#include <QString>
#include <stdexcept>

class SqliteTestBackend : public qolt::sql::Backend {
public:
    explicit SqliteTestBackend(const QString& path);
    ~SqliteTestBackend() override;

    std::unique_ptr<qolt::sql::Cursor> select(const QString& sql, const QVariantList& params = {}) override;
    qint64 execute(const QString& sql, const QVariantList& params = {}) override;
    bool inTransaction() const override { return m_inTx; }
    void begin(qolt::sql::TransactionMode mode = qolt::sql::TransactionMode::ReadWrite) override;
    void commit() override;
    void rollback() override;
    void afterCommit(std::function<void()> action) override;

    // Every statement the dataset sent, with its parameters (for checking binding).
    QStringList statements;
    int commits = 0;
    int rollbacks = 0;

private:
    QString m_conn;
    bool m_inTx = false;
    qolt::sql::CommitActions m_afterCommit;
};
