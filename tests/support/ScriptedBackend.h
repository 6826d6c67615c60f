#pragma once
// A sql::Backend that answers from a script instead of a database, for the
// checks whose outcome a database would add nothing to (a blank field, a
// missing file): each select is answered by the first rule whose text its SQL
// starts with, and gets no rows when none does. Statements that write are
// refused: the code under test is not meant to write.
#include "platform/sql/SqlBackend.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ScriptedBackend : public qolt::sql::Backend {
public:
    struct Rule {
        QString sqlStart;
        QList<qolt::sql::Column> columns;
        QList<QVariantList> rows;
    };

    // The rows of selects starting with `sqlStart` (columns named C0, C1 ...).
    void answer(const QString& sqlStart, const QList<QVariantList>& rows);

    std::unique_ptr<qolt::sql::Cursor> select(const QString& sql, const QVariantList& params = {}) override;
    qint64 execute(const QString& sql, const QVariantList& params = {}) override;
    bool inTransaction() const override { return m_inTransaction; }
    void begin(qolt::sql::TransactionMode mode = qolt::sql::TransactionMode::ReadWrite) override;
    void commit() override;
    void rollback() override;
    void afterCommit(std::function<void()> action) override;

    QStringList selects;  // every select asked, in order

private:
    QList<Rule> m_rules;
    bool m_inTransaction = false;
    qolt::sql::CommitActions m_afterCommit;
};
