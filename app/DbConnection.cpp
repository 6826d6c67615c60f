#include "app/DbConnection.h"

#include "platform/system/AppLifecycle.h"
#include "platform/files/LocalPath.h"
#include "platform/firebird/DatabaseFileError.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/system/RunningWork.h"

#include <QRegularExpression>

namespace qolt::app {

namespace {

// "server:path" or "server/port:path" (a host name of two or more characters
// before the colon) names a database on a server; anything else is a local file.
bool onServer(const QString& pathText)
{
    static const QRegularExpression remote(QStringLiteral("^[^\\\\/:]{2,}(/[^\\\\/:]+)?:"));
    return remote.match(pathText).hasMatch();
}

// The user's text for a database file that could not be opened where the
// engine's codes name no fault of the file itself (fb::databaseFileFault):
// a missing file, or another I/O error; naming the file as the configuration
// makes it; empty for any other failure, told as itself.
QString unopenedDatabaseText(const QString& database, const fb::FbError& e)
{
    using namespace fb::gds;
    const bool remote = onServer(database);
    const QString advice = QStringLiteral("Verifique as chaves Caminho_Base_Dados e Ano do arquivo de configuração "
                                          "QOLT.INI.");
    if (e.hasCode(IoError) && !remote && !LocalPath::fileExists(database))
        return QStringLiteral("O banco de dados \"%1\" não foi encontrado.\n").arg(database) + advice;
    if (e.hasCode(IoError) && remote && e.hasCode(IoOpenError))
        return QStringLiteral("O banco de dados \"%1\" não foi encontrado no servidor, ou o servidor não pôde "
                              "abri-lo.\n")
                   .arg(database)
            + advice;
    // An I/O error the engine's codes name no fault of (fb::databaseFileFault).
    if (e.hasCode(IoError))
        return QStringLiteral("O banco de dados \"%1\" não pôde ser aberto: o arquivo está incompleto ou "
                              "danificado, ou não há permissão para lê-lo.\nRestaure uma cópia de segurança do "
                              "banco de dados ou verifique as permissões do arquivo.")
            .arg(database);
    return {};
}

} // namespace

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
    if (beforeConnect) {
        try {
            beforeConnect(*this);
        } catch (...) {
            m_failure = Failure::Settings;
            throw;
        }
    }
    if (terminationRequested())
        return false;
    fb::ConnectionParams p = m_params;
    p.database = databaseLocation(m_params.database);
    // The wait for a database server is work a stop request ends at once.
    StopRequest stop;
    const RunningWork waiting(stop, [this] { m_impl->connection.cancelOperation(); });
    try {
        m_impl->connection.open(p);
    } catch (const fb::OpenCancelled&) {
        m_failure = Failure::Stopped;
        throw WorkStopped();
    } catch (const fb::ServerNoAnswer&) {
        m_failure = Failure::ServerUnreachable;
        throw;
    } catch (const fb::FbError& e) {
        m_failure = e.hasCode(fb::gds::NetworkRequestFailed) ? Failure::ServerUnreachable : Failure::Database;
        // A file the user can mend outside the program is told as such, naming it.
        m_fault = fb::databaseFileFault(e, p.database);
        if (m_fault != fb::DatabaseFileFault::None)
            throw fb::DatabaseFileError(e, m_fault, p.database);
        const QString missing = m_failure == Failure::Database ? unopenedDatabaseText(m_params.database, e) : QString();
        if (missing.isEmpty())
            throw;
        // Told as the user's own text (no engine code picks another one), the
        // engine's codes kept for whoever tells the faults apart.
        throw fb::FbError(missing, 0, e.gdsCodes(), e.sqlCode());
    } catch (...) {
        m_failure = Failure::Database;
        throw;
    }
    m_failure = Failure::None;
    m_fault = fb::DatabaseFileFault::None;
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
    return onServer(pathText) ? pathText : LocalPath::resolve(pathText);
}

} // namespace qolt::app
