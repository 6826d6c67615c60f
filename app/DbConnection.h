#pragma once
// A named database connection of the main window ("Conexao", "ConexaoAnt") over
// the Firebird layer: fixed parameters, a BeforeConnect handler that runs every
// time it connects (and fills in the database and the year), open/close.
#include "platform/firebird/DatabaseFileError.h"
#include "platform/firebird/FbConnection.h"

#include <QString>
#include <functional>
#include <memory>

namespace qolt::sql {
class Backend;
}

namespace qolt::app {

class DbConnection {
public:
    // The database is a path text (local, resolved through LocalPath when it
    // connects) or "host:path" (server).
    using Params = fb::ConnectionParams;

    explicit DbConnection(const QString& name);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    const QString& name() const { return m_name; }
    Params& params() { return m_params; }
    const Params& params() const { return m_params; }

    // Runs each time the connection connects, before it does; may change params().
    // When it asks the program to end, the connection is not made.
    std::function<void(DbConnection&)> beforeConnect;

    // Connects (nothing when connected already). Throws the database layer's
    // error when the database cannot be opened: fb::DatabaseFileError, told in
    // Portuguese, for a file the user can mend (in use by another copy of the
    // program, no database, damaged, read-only, too many open files), and
    // WorkStopped when a stop request (the system asking the program to end)
    // cut the wait for the database server short. False when the
    // BeforeConnect handler asked the program to end and nothing was
    // connected.
    bool open();
    void close();
    bool connected() const;
    // Why the last open() failed (None after a success, or before any open()).
    enum class Failure {
        None,
        Settings,          // the BeforeConnect handler failed: no database could be named
        Database,          // the database named could not be opened
        ServerUnreachable, // the database server did not answer or could not be reached
        Stopped,           // a stop request cut the wait for the server short
    };
    Failure lastFailure() const { return m_failure; }
    bool serverUnreachable() const { return m_failure == Failure::ServerUnreachable; }
    // Whether the last open() failed because another process of this
    // installation has the database open (false after a later success).
    bool inUseByAnotherCopy() const { return m_fault == fb::DatabaseFileFault::InUseByAnotherCopy; }
    // Whether the last open() failed for want of open files, the program's
    // or the system's (false after a later success).
    bool outOfOpenFiles() const { return fb::isWantOfOpenFiles(m_fault); }

    // The underlying attachment (open or not) and the backend of client datasets on it.
    fb::Connection& connection();
    sql::Backend& backend();

private:
    QString m_name;
    Params m_params;
    Failure m_failure = Failure::None;
    fb::DatabaseFileFault m_fault = fb::DatabaseFileFault::None;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The text handed to the database client for a database path text: a
// "server:path" text as it is, a local path text resolved through LocalPath.
QString databaseLocation(const QString& pathText);

} // namespace qolt::app
