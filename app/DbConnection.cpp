#include "app/DbConnection.h"

#include "platform/system/AppLifecycle.h"
#include "platform/files/LocalPath.h"
#include "platform/firebird/DatabaseFileError.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"

#include <QRegularExpression>

namespace qolt::app {

struct DbConnection::Impl {
    fb::Connection connection;
    // Lives as long as the connection: datasets keep a pointer to it.
    fb::FbBackend backend{connection};
};

DbConnection::DbConnection(const QString& name) : m_name(name), m_impl(std::make_unique<Impl>()) {}

DbConnection::~DbConnection() = default;

bool DbConnection::open()
{
    if (connected())
        return true;
    if (beforeConnect)
        beforeConnect(*this);
    if (terminationRequested())
        return false;
    fb::ConnectionParams p = m_params;
    p.database = databaseLocation(m_params.database);
    try {
        m_impl->connection.open(p);
    } catch (const fb::ServerNoAnswer&) {
        m_serverUnreachable = true;
        throw;
    } catch (const fb::FbError& e) {
        m_serverUnreachable = e.hasCode(fb::gds::NetworkRequestFailed);
        // A file the user can mend outside the program is told as such, naming it.
        const fb::DatabaseFileFault fault = fb::databaseFileFault(e);
        m_inUseByAnotherCopy = fault == fb::DatabaseFileFault::InUseByAnotherCopy;
        if (fault != fb::DatabaseFileFault::None)
            throw fb::DatabaseFileError(e, fault, p.database);
        throw;
    }
    m_serverUnreachable = false;
    m_inUseByAnotherCopy = false;
    return true;
}

void DbConnection::close()
{
    m_impl->backend.clearCache();
    m_impl->connection.close();
}

bool DbConnection::connected() const
{
    return m_impl->connection.isOpen();
}

fb::Connection& DbConnection::connection()
{
    return m_impl->connection;
}

sql::Backend& DbConnection::backend()
{
    return m_impl->backend;
}

QString databaseLocation(const QString& pathText)
{
    // "server:path" or "server/port:path" (a host name of two or more
    // characters before the colon) goes to the database server as written;
    // anything else is a local file.
    static const QRegularExpression remote(QStringLiteral("^[^\\\\/:]{2,}(/[^\\\\/:]+)?:"));
    if (remote.match(pathText).hasMatch())
        return pathText;
    return LocalPath::resolve(pathText);
}

} // namespace qolt::app
