#pragma once
#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbCodec.h"

#include <QSet>
#include <QString>
#include <memory>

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
// (read committed, record version, wait).
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws FbError (also when the client library is missing).
    void open(const ConnectionParams& params);
    // Rolls back an open transaction, releases every statement and detaches.
    void close();
    bool isOpen() const { return m_db != 0; }
    const ConnectionParams& params() const { return m_params; }

    // Creates the database file with `params.charset` as its default character
    // set; the database is left detached. Throws FbError (e.g. when it exists).
    static void createDatabase(const ConnectionParams& params, int pageSize = 8192);

    bool inTransaction() const { return m_tr != 0; }
    // Starts a transaction; throws when one is already open.
    void begin();
    void commit();
    void rollback();
    // Grows by one at every begin(): lets a scope tell its own transaction apart
    // from a later one.
    quint64 transactionSerial() const { return m_serial; }

    // Runs one statement without parameters or results (data definition, scripts
    // written by this program). Like every operation it takes part in an open
    // transaction and ends it (commits), or runs in a transaction of its own.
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

private:
    friend class Statement;
    void attachStatement(Statement* s) { m_statements.insert(s); }
    void detachStatement(Statement* s) { m_statements.remove(s); }

    ConnectionParams m_params;
    std::unique_ptr<Codec> m_codec;
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
    quint64 m_serial = 0;
    QSet<Statement*> m_statements;
};

// Scope of one unit of work. An operation that finds the connection inside a
// transaction takes part in it and ends it; otherwise it starts its own.
// commit() commits; leaving the scope without commit() or rollback() rolls back.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    // True when the transaction was already open when the scope began.
    bool adopted() const { return m_adopted; }
    bool isActive() const;

private:
    Connection& m_conn;
    quint64 m_serial = 0;
    bool m_adopted = false;
    bool m_ended = false;
};

} // namespace qolt::fb
