#pragma once
#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbCodec.h"
#include "platform/sql/SqlBackend.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace qolt::fb {

class Statement;

struct ConnectionParams {
    // A plain path opens the file with the embedded engine; "host:path" (or any
    // other form the client library understands) reaches a server.
    QString database;
    QString user;
    QString password;
    QString role;
    QString charset = QStringLiteral("WIN1252");
    int dialect = 3;
    // A server that does not complete the connection within this many seconds
    // fails the attachment (0: the client library's own limit, minutes).
    int connectTimeoutSeconds = 15;
    // Interval, in seconds, at which an idle connection to a server is probed, so
    // that a server that went away is found (0: not asked for).
    int deadPeerIntervalSeconds = 60;
};

// One attachment to a database and at most one transaction at a time
// (read committed, record version, wait; read-only or read-write). Its
// transactions are ended by the scope that began them (sql::Transaction).
class Connection : public sql::Transactional {
public:
    Connection();
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws FbError (also when the client library is missing). A server that
    // could not be reached is told in Portuguese, naming the host and the
    // port, as what happened (the engine's codes kept): refused, unreachable,
    // no answer within the limit, an unknown host name, a port that is none.
    void open(const ConnectionParams& params);
    // Rolls back an open transaction, releases every statement and detaches.
    // Once the engine was shut down, or the client library torn down among
    // the exit handlers (ClientLibrary::handlesLive()), it only forgets them:
    // the engine has closed them, and the library takes no more calls.
    void close();
    bool isOpen() const { return m_db != 0; }
    const ConnectionParams& params() const { return m_params; }

    // How a new database file writes its pages. Forced (synchronous) writes
    // are what a real exercise's database needs; a throwaway one (tests,
    // benchmarks) is created without them, so it never waits on the disk.
    enum class Writes { Forced, Async };
    // Creates the database file with `params.charset` as its default character
    // set; the database is left detached. Throws FbError (e.g. when it exists).
    static void createDatabase(const ConnectionParams& params, int pageSize = 8192, Writes writes = Writes::Forced);

    // sql::Transactional
    bool inTransaction() const override { return m_tr != 0; }
    // Starts a transaction; throws when one is already open.
    void begin(sql::TransactionMode mode = sql::TransactionMode::ReadWrite) override;
    void commit() override;
    void rollback() override;
    void afterCommit(std::function<void()> action) override;

    // Runs one statement without parameters or results (data definition, scripts
    // written by this program). It takes part in a running transaction (which
    // it leaves open), or runs in a transaction of its own that it commits.
    void executeImmediate(const QString& sql);

    const Codec& codec() const { return *m_codec; }
    int dialect() const { return m_params.dialect; }

    // Handles for Statement and blob access.
    isc_db_handle* dbHandle() { return &m_db; }
    isc_tr_handle* trHandle() { return &m_tr; }
    // Throws FbError built from `status` when it reports an error.
    void check(const ISC_STATUS* status) const;
    // Throws when no transaction is open.
    void requireTransaction() const;

    // Cancels the statement this attachment runs now, from any thread (the
    // client library's cancel call): the waiting call returns with the error
    // "operation was cancelled". While open() waits for a database server, it
    // cuts that wait short instead: open() then throws OpenCancelled. Nothing
    // without an attachment or when the library has no such call; never throws.
    void cancelOperation() noexcept;

    // The databases of the attachments this process's connections hold now,
    // one name per attachment as it was opened (a path or "host:path"); from
    // any thread. An attachment counts from a successful open() until close()
    // lets go of it. The tests name from it what a test left attached.
    static QStringList openAttachments();

private:
    friend class Statement;
    void attachStatement(Statement* s) { m_statements.insert(s); }
    void detachStatement(Statement* s) { m_statements.remove(s); }

    // While open() makes its way to a server: the server's port and the
    // process's sockets before it began (any other is one open() made).
    struct Opening;
    friend struct Opening;
    std::mutex m_openingMutex;
    int m_openingPort = 0;
    std::vector<unsigned long> m_socketsBefore;
    std::atomic<bool> m_openCancelled{false};

    ConnectionParams m_params;
    std::unique_ptr<Codec> m_codec;
    isc_db_handle m_db = 0;
    // m_db for another thread's cancel request (0 while detached).
    std::atomic<isc_db_handle> m_cancelHandle{0};
    isc_tr_handle m_tr = 0;
    sql::CommitActions m_afterCommit;
    QSet<Statement*> m_statements;
};

} // namespace qolt::fb
