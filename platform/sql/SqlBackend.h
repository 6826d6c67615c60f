#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace qolt::sql {

// Kind of a column as a backend reports it and a client dataset keeps it.
// Values travel as QVariant: String/Memo -> QString, Integer -> int,
// LargeInt -> qint64, Decimal -> qolt::Decimal (exact), Float -> double,
// Date -> QDate, Time -> QTime, DateTime -> QDateTime, Boolean -> bool,
// Blob -> QByteArray. NULL is an invalid QVariant (never an empty text).
enum class FieldKind { String, Integer, LargeInt, Decimal, Float, Date, Time, DateTime, Boolean, Blob, Memo };

struct Column {
    QString name;          // as the backend names it (alias if any)
    FieldKind kind = FieldKind::String;
    int size = 0;          // characters for String, 0 otherwise
    int precision = 0;     // Decimal only
    int scale = 0;         // Decimal only
    bool nullable = true;
    QString table;         // source table when known (for the resolver)
};

// Forward-only result of a select.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const QList<Column>& columns() const = 0;
    virtual bool next() = 0;                 // moves to the next row; false at the end
    virtual QVariant value(int column) const = 0;
    // The same value put into `into`. A backend may reuse what `into` holds:
    // a text read into a variant that holds a text nothing else shares takes
    // that text's memory, so a caller that reads row after row into the same
    // variants allocates nothing for texts that fit.
    virtual void valueInto(int column, QVariant& into) const { into = value(column); }
};

// How a transaction takes part in the database. Every transaction reads
// committed rows, never blocks readers and waits for a conflicting writer.
// A read-only one (for the steps that only read) writes nothing and, however
// long it reads, holds back no clean-up of old row versions; where the
// database has no such kind it is an ordinary transaction.
enum class TransactionMode { ReadWrite, ReadOnly };

// One transaction at a time on one connection. Only sql::Transaction (the
// scope, platform/sql/Transaction.h) begins and ends transactions; code that
// works on a database opens a scope, never calls these by hand.
class Transactional {
public:
    virtual ~Transactional() = default;
    virtual bool inTransaction() const = 0;
    // Starts a transaction; throws when one is already running.
    virtual void begin(TransactionMode mode = TransactionMode::ReadWrite) = 0;
    // Throws when it fails; the transaction then stays open (to be rolled back).
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // `action` runs once the running transaction has committed (after the
    // commit succeeded, in the order given); a rollback drops it. With no
    // transaction running it runs at once (what was written is committed).
    // What a transaction wrote is thus never taken for saved before it is.
    virtual void afterCommit(std::function<void()> action) = 0;
};

// The after-commit actions of one connection, for the implementations.
class CommitActions {
public:
    // Keeps `action` for the running transaction's commit; with none running
    // (what was written is committed already) runs it at once.
    void add(bool transactionRunning, std::function<void()> action)
    {
        if (transactionRunning)
            m_actions.push_back(std::move(action));
        else
            action();
    }
    // Runs and forgets the actions (after a successful commit).
    void run()
    {
        auto actions = std::move(m_actions);
        m_actions.clear();
        for (auto& a : actions)
            a();
    }
    // Forgets them (rollback, closed connection).
    void drop() { m_actions.clear(); }

private:
    std::vector<std::function<void()>> m_actions;
};

// What a client dataset needs of a database: selects and statements with
// positional "?" parameters (bound, never pasted into the text) and one
// transaction at a time. Implemented over the Firebird layer and over the
// court database. A select or statement given inside a running transaction
// takes part in it; without one it runs in a transaction of its own.
class Backend : public Transactional {
public:
    virtual std::unique_ptr<Cursor> select(const QString& sql, const QVariantList& params = {}) = 0;
    // Runs a statement; returns the number of rows it affected.
    virtual qint64 execute(const QString& sql, const QVariantList& params = {}) = 0;
    // Ends a statement that waits now (a lock, a server), from any thread; the
    // waiting call then fails. Nothing where the database has no such request.
    virtual void cancelOperation() noexcept {}
};

} // namespace qolt::sql
