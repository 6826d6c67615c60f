#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/firebird/ServerProbe.h"
#include "platform/sql/Transaction.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace qolt::fb {

namespace {

void addString(QByteArray& pb, char tag, const QByteArray& value)
{
    if (value.size() > 255)
        throw FbError(QStringLiteral("Connection parameter too long"));
    pb.append(tag);
    pb.append(static_cast<char>(value.size()));
    pb.append(value);
}

void addInt(QByteArray& pb, char tag, quint32 value)
{
    pb.append(tag);
    pb.append(char(4));
    for (int i = 0; i < 4; ++i)
        pb.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray connectionBlock(const ConnectionParams& p)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    if (!p.user.isEmpty())
        addString(dpb, isc_dpb_user_name, p.user.toUtf8());
    if (!p.password.isEmpty())
        addString(dpb, isc_dpb_password, p.password.toUtf8());
    if (!p.role.isEmpty())
        addString(dpb, isc_dpb_sql_role_name, p.role.toUtf8());
    addString(dpb, isc_dpb_lc_ctype, p.charset.trimmed().toUpper().toLatin1());
    addInt(dpb, isc_dpb_sql_dialect, static_cast<quint32>(p.dialect));
    if (p.connectTimeoutSeconds > 0)
        addInt(dpb, isc_dpb_connect_timeout, static_cast<quint32>(p.connectTimeoutSeconds));
    if (p.deadPeerIntervalSeconds > 0)
        addInt(dpb, isc_dpb_dummy_packet_interval, static_cast<quint32>(p.deadPeerIntervalSeconds));
    return dpb;
}

QByteArray databaseName(const ConnectionParams& p)
{
    QByteArray name = QFile::encodeName(p.database);
    if (name.isEmpty() || name.size() > 32000)
        throw FbError(QStringLiteral("No database file name given"));
    return name;
}

// Read committed, record version, wait: readers see committed rows without
// blocking and writers wait for a conflicting writer instead of failing at once.
const char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                     isc_tpb_wait};
// The same for reading only: such a transaction holds back no garbage collection
// however long a step reads, and any write inside it is refused by the engine.
const char kReadOnlyTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait};

// Engine codes of a connection the server did not complete.
constexpr long kConnectRejected = 335544421; // connection rejected by remote interface
constexpr long kNetworkError = 335544721;    // unable to complete network request to host
constexpr long kLookupFailed = 335544704;    // failed to locate host machine (its name or its service)
constexpr long kConnectFailed = 335544722;   // failed to establish a connection

ServerNoAnswer noAnswer(const ServerAddress& server, int port, int seconds)
{
    return ServerNoAnswer(QStringLiteral("O servidor de banco de dados \"%1\" (porta %2) não respondeu em %3 %4. "
                                  "Verifique se o servidor está ligado e acessível pela rede.")
                       .arg(server.host)
                       .arg(port)
                       .arg(seconds)
                       .arg(seconds == 1 ? QStringLiteral("segundo") : QStringLiteral("segundos")));
}

// The inode numbers of the process's open sockets.
std::vector<unsigned long> socketInodes()
{
    std::vector<unsigned long> inodes;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return inodes;
    while (const dirent* entry = ::readdir(fds)) {
        struct stat st {};
        if (entry->d_name[0] != '.' && ::fstat(std::atoi(entry->d_name), &st) == 0 && S_ISSOCK(st.st_mode))
            inodes.push_back(static_cast<unsigned long>(st.st_ino));
    }
    ::closedir(fds);
    return inodes;
}

// Shuts down the sockets connected to TCP port `port` that are not among
// `before`: a call of the client library blocked on such a socket returns at once.
void cutNewSockets(const std::vector<unsigned long>& before, int port)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return;
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)
            || std::find(before.begin(), before.end(), static_cast<unsigned long>(st.st_ino)) != before.end())
            continue;
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
            continue;
        int peerPort = 0;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
        if (peerPort == port)
            ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(fds);
}

// The user's text for an attachment to `server` that failed with the engine's
// network error `error`, by what the probe of its host found (`probe`, none
// when it was not probed); empty when neither tells what happened, and the
// engine's own text is told. The probe's finding is taken only when the
// engine failed at the same step: looking the host up, or connecting to it.
QString serverFaultText(const ServerAddress& server, int port, std::optional<ProbeResult> probe,
                        const FbError& error)
{
    const QString named = QStringLiteral("O servidor de banco de dados \"%1\" (porta %2)").arg(server.host).arg(port);
    if (port == 0)
        return QStringLiteral("A porta \"%1\" do servidor de banco de dados \"%2\" não é válida: não é um número de "
                              "1 a 65535 nem o nome de um serviço conhecido deste computador. Verifique a porta "
                              "informada depois do nome do servidor (servidor/porta).")
            .arg(server.service, server.host);
    if (!probe)
        return {};
    const bool lookup = error.hasCode(kLookupFailed);
    const bool connect = error.hasCode(kConnectFailed);
    switch (*probe) {
    case ProbeResult::Refused:
        if (connect)
            return named + QStringLiteral(" recusou a conexão: nenhum servidor de banco de dados atende nessa porta. "
                                          "Verifique se o servidor está em execução e se o servidor e a porta "
                                          "informados estão certos.");
        break;
    case ProbeResult::Unreachable:
        if (connect)
            return named + QStringLiteral(" não pôde ser alcançado: não há caminho pela rede até ele, ou a máquina "
                                          "do servidor está desligada. Verifique se o servidor está ligado, se este "
                                          "computador está conectado à rede e se o servidor informado está certo.");
        break;
    case ProbeResult::Unresolved:
        if (lookup)
            return named + QStringLiteral(" não foi encontrado: o nome \"%1\" não é conhecido na rede. Verifique se "
                                          "o nome do servidor informado está certo.")
                               .arg(server.host);
        break;
    case ProbeResult::NameServiceUnavailable:
        if (lookup)
            return named + QStringLiteral(" não foi encontrado: o nome \"%1\" não pôde ser consultado agora, pois "
                                          "nenhum servidor de nomes da rede respondeu. Verifique se este computador "
                                          "está conectado à rede e tente novamente.")
                               .arg(server.host);
        break;
    default: break;
    }
    return {};
}

OpenCancelled openCancelled(const ServerAddress& server, int port)
{
    return OpenCancelled(QStringLiteral("A conexão com o servidor de banco de dados \"%1\" (porta %2) foi interrompida.")
                             .arg(server.host)
                             .arg(port));
}

} // namespace

// Marks open() as on its way to a server's port for as long as it lives.
struct Connection::Opening {
    Connection& c;
    Opening(Connection& connection, int port) : c(connection)
    {
        std::lock_guard lock(c.m_openingMutex);
        c.m_openCancelled.store(false);
        c.m_openingPort = port;
        c.m_socketsBefore = port > 0 ? socketInodes() : std::vector<unsigned long>{};
    }
    ~Opening()
    {
        std::lock_guard lock(c.m_openingMutex);
        c.m_openingPort = 0;
        c.m_socketsBefore.clear();
    }
};

namespace {

// Every connection that holds an attachment, with its database's name. Never
// freed: a connection of static storage freed among the exit handlers, after
// the library's own, still finds it (and forgets its handle there without
// calling the library: ClientLibrary::handlesLive()).
struct AttachmentRegister {
    std::mutex mutex;
    std::map<const Connection*, QString> databases;
};

AttachmentRegister& attachments()
{
    static auto* instance = new AttachmentRegister;
    return *instance;
}

void addAttachment(const Connection* connection, const QString& database)
{
    AttachmentRegister& r = attachments();
    std::lock_guard lock(r.mutex);
    r.databases[connection] = database;
}

void removeAttachment(const Connection* connection)
{
    AttachmentRegister& r = attachments();
    std::lock_guard lock(r.mutex);
    r.databases.erase(connection);
}

} // namespace

QStringList Connection::openAttachments()
{
    AttachmentRegister& r = attachments();
    std::lock_guard lock(r.mutex);
    QStringList names;
    for (const auto& [connection, database] : r.databases)
        names << database;
    return names;
}

Connection::Connection() = default;

Connection::~Connection()
{
    try {
        close();
    } catch (...) {
    }
}

void Connection::open(const ConnectionParams& params)
{
    if (isOpen())
        close();
    const ClientApi& api = ClientLibrary::api();
    auto codec = std::make_unique<Codec>(params.charset);
    const QByteArray name = databaseName(params);
    const QByteArray dpb = connectionBlock(params);
    // A server's host is probed first under the same time limit: the client
    // library's limit does not cover a host that drops the connection packets.
    const std::optional<ServerAddress> server = serverOf(params.database);
    const bool bounded = server && params.connectTimeoutSeconds > 0;
    const int port = server ? serverPort(server->service) : 0;
    const Opening opening(*this, bounded ? port : 0);
    std::optional<ProbeResult> probe;
    if (bounded && port > 0) {
        probe = probeServer(server->host, port, params.connectTimeoutSeconds * 1000, &m_openCancelled);
        if (probe == ProbeResult::Cancelled || m_openCancelled.load())
            throw openCancelled(*server, port);
        if (probe == ProbeResult::NoAnswer)
            throw noAnswer(*server, port, params.connectTimeoutSeconds);
    }
    QElapsedTimer timer;
    timer.start();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (api.attach_database(status, static_cast<short>(name.size()), name.constData(), &db,
                            static_cast<short>(dpb.size()), dpb.constData())) {
        if (bounded && m_openCancelled.load())
            throw openCancelled(*server, port);
        FbError error = FbError::fromStatus(status, codec.get());
        // A server that took the connection and then said nothing within the
        // limit is reported as such, not as a rejected connection.
        if (bounded && timer.elapsed() >= params.connectTimeoutSeconds * 1000 - 250
            && (error.hasCode(kConnectRejected) || error.hasCode(kNetworkError)))
            throw noAnswer(*server, port, params.connectTimeoutSeconds);
        // What happened on the way to the server (refused, unreachable, an
        // unknown name, a port that is none) is told naming the host and the
        // port, the engine's codes kept for whoever tells the faults apart.
        if (server && error.hasCode(kNetworkError)) {
            const QString told = serverFaultText(*server, port, probe, error);
            if (!told.isEmpty())
                throw FbError(told, 0, error.gdsCodes(), error.sqlCode());
        }
        throw error;
    }
    m_db = db;
    m_cancelHandle.store(db);
    m_params = params;
    addAttachment(this, params.database);
    m_codec = std::move(codec);
}

void Connection::cancelOperation() noexcept
{
    {
        std::lock_guard lock(m_openingMutex);
        if (m_openingPort > 0) {
            m_openCancelled.store(true);
            cutNewSockets(m_socketsBefore, m_openingPort);
            return;
        }
    }
    isc_db_handle db = m_cancelHandle.load();
    if (!db || !ClientLibrary::isLoaded())
        return;
    const ClientApi& api = ClientLibrary::api();
    if (!api.cancel_operation)
        return;
    ISC_STATUS_ARRAY status{};
    api.cancel_operation(status, &db, fb_cancel_raise);
}

void Connection::close()
{
    if (!isOpen())
        return;
    // Once the engine was shut down, or the library torn down among the exit
    // handlers (a connection of static storage freed there), the handles are
    // the library's no more: they are forgotten without a call.
    const bool live = ClientLibrary::handlesLive();
    const auto statements = m_statements;
    for (Statement* s : statements)
        s->release();
    m_statements.clear();
    m_cancelHandle.store(0);
    ISC_STATUS_ARRAY status{};
    m_afterCommit.drop();
    if (m_tr && live)
        ClientLibrary::api().rollback_transaction(status, &m_tr);
    m_tr = 0;
    const bool failed = live && ClientLibrary::api().detach_database(status, &m_db) != 0;
    m_db = 0;
    removeAttachment(this);
    if (failed)
        throw FbError::fromStatus(status, m_codec.get());
}

void Connection::createDatabase(const ConnectionParams& params, int pageSize, Writes writes)
{
    const ClientApi& api = ClientLibrary::api();
    Codec codec(params.charset); // rejects an unknown character set before creating anything
    const QByteArray name = databaseName(params);
    QByteArray dpb = connectionBlock(params);
    addInt(dpb, isc_dpb_page_size, static_cast<quint32>(pageSize));
    addString(dpb, isc_dpb_set_db_charset, codec.charset().toLatin1());
    // Kept in the database header: every later attachment writes the same way.
    addInt(dpb, isc_dpb_force_write, writes == Writes::Forced ? 1 : 0);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (api.create_database(status, static_cast<short>(name.size()), name.constData(), &db,
                            static_cast<short>(dpb.size()), dpb.constData(), 0))
        throw FbError::fromStatus(status, &codec);
    if (api.detach_database(status, &db))
        throw FbError::fromStatus(status, &codec);
}

void Connection::check(const ISC_STATUS* status) const
{
    if (status[0] == 1 && status[1] != 0)
        throw FbError::fromStatus(status, m_codec.get());
}

void Connection::requireTransaction() const
{
    if (!isOpen())
        throw FbError(QString::fromLatin1(errtext::ConnectionNotOpen));
    if (!m_tr)
        throw FbError(QStringLiteral("No transaction is active"));
}

void Connection::begin(sql::TransactionMode mode)
{
    if (!isOpen())
        throw FbError(QString::fromLatin1(errtext::ConnectionNotOpen));
    if (m_tr)
        throw FbError(QStringLiteral("A transaction is already active"));
    const bool readOnly = mode == sql::TransactionMode::ReadOnly;
    const char* tpb = readOnly ? kReadOnlyTpb : kTpb;
    const int size = readOnly ? int(sizeof kReadOnlyTpb) : int(sizeof kTpb);
    ISC_STATUS_ARRAY status{};
    ClientLibrary::api().start_transaction(status, &m_tr, 1, &m_db, size, tpb);
    check(status);
    m_afterCommit.drop();
}

void Connection::commit()
{
    requireTransaction();
    ISC_STATUS_ARRAY status{};
    ClientLibrary::api().commit_transaction(status, &m_tr);
    // A failed commit leaves the transaction open: the caller may still roll back.
    check(status);
    m_tr = 0;
    m_afterCommit.run();
}

void Connection::rollback()
{
    requireTransaction();
    m_afterCommit.drop();
    ISC_STATUS_ARRAY status{};
    ClientLibrary::api().rollback_transaction(status, &m_tr);
    m_tr = 0;
    check(status);
}

void Connection::afterCommit(std::function<void()> action)
{
    m_afterCommit.add(m_tr != 0, std::move(action));
}

void Connection::executeImmediate(const QString& sql)
{
    sql::Transaction tr(*this);
    const QByteArray text = m_codec->encode(sql);
    ISC_STATUS_ARRAY status{};
    ClientLibrary::api().dsql_execute_immediate(status, &m_db, &m_tr, 0, text.constData(),
                                                static_cast<unsigned short>(m_params.dialect), nullptr);
    check(status);
    tr.commit();
}

} // namespace qolt::fb
