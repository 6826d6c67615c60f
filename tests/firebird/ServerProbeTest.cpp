// The look at a database server's host before the attachment: which locations
// name a server, and the probe against a closed port, a silent listener and a
// host that drops the connection packets (a loopback listener whose queue of
// connections is full: the system drops further connection packets).
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/ServerProbe.h"
#include "support/NetworkNeeds.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace qolt::fb;

namespace {

// A loopback TCP listener with a queue of `backlog`; port() 0 when it could not be made.
class Listener {
public:
    explicit Listener(int backlog)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::listen(m_fd, backlog) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~Listener()
    {
        for (int fd : m_clients)
            ::close(fd);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }

    // Connects clients that nobody accepts until the queue is full, so the
    // system drops the next connection packets. False when that cannot be
    // brought about here (a connection still completes).
    bool fillQueue()
    {
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(quint16(m_port));
            if (fd < 0)
                return false;
            m_clients.push_back(fd);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                continue;
            if (errno != EINPROGRESS)
                return false;
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 300) == 0)
                return true; // this one is waiting: the queue is full
        }
        return false;
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::vector<int> m_clients;
};

// A port on the loopback where nothing listens.
int closedPort()
{
    Listener l(1);
    return l.port(); // closed when `l` goes
}

// A database on a server at the loopback's `port`, given `seconds` to answer.
ConnectionParams loopbackServer(int port, int seconds)
{
    ConnectionParams params;
    params.database = QStringLiteral("127.0.0.1/%1:/srv/qolt/QOLT2016.FDB").arg(port);
    params.user = QStringLiteral("SYSDBA");
    params.password = QStringLiteral("x");
    params.connectTimeoutSeconds = seconds;
    return params;
}

} // namespace

TEST(ServerProbe, LocationsThatNameAServer)
{
    const struct {
        const char* location;
        bool server;
        const char* host;
        const char* service;
    } cases[] = {
        {"srv:/dados/QOLT_8/ARQ2016/QOLT2016.FDB", true, "srv", ""},
        {"srv:C:\\QOLT_8\\DADOS\\ARQ2016\\QOLT2016.FDB", true, "srv", ""},
        {"192.168.0.10/3051:/dados/x.fdb", true, "192.168.0.10", "3051"},
        {"srv/gds_db:/dados/x.fdb", true, "srv", "gds_db"},
        {"[::1]/3052:/dados/x.fdb", true, "::1", "3052"},
        {"inet://srv:3053//dados/x.fdb", true, "srv", "3053"},
        {"inet4://srv/dados/x.fdb", true, "srv", ""},
        {"inet://[fe80::1]:3054/x.fdb", true, "fe80::1", "3054"},
        {"/dados/QOLT_8/ARQ2016/QOLT2016.FDB", false, "", ""},
        {"C:\\QOLT_8\\x.fdb", false, "", ""},
        {"C:/QOLT_8/x.fdb", false, "", ""},
        {"QOLT2016.FDB", false, "", ""},
        {"xnet://x.fdb", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        const auto server = serverOf(QString::fromLatin1(c.location));
        ASSERT_EQ(server.has_value(), c.server);
        if (!server)
            continue;
        EXPECT_EQ(server->host, QLatin1String(c.host));
        EXPECT_EQ(server->service, QLatin1String(c.service));
    }
    EXPECT_EQ(serverPort(QString()), 3050);
    EXPECT_EQ(serverPort(QStringLiteral("3051")), 3051);
    EXPECT_EQ(serverPort(QStringLiteral("70000")), 0);
    EXPECT_EQ(serverPort(QStringLiteral("servico_que_nao_existe")), 0);
}

// A service text is a port when its digits fall in 1 to 65535, or when the
// system's services list knows its name; the client library's own service
// name stands for 3050 even where that list lacks it.
TEST(ServerProbe, PortsOfAServiceText)
{
    const struct {
        const char* service;
        int port;
    } cases[] = {
        {"", 3050},       {"1", 1},          {"65535", 65535}, {"0", 0},
        {"65536", 0},     {"-1", 0},         {"notaport", 0},  {"gds_db", 3050},
        {"http", 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverPort(QString::fromLatin1(c.service)), c.port) << c.service;
}

TEST(ServerProbe, ClosedPortSilentListenerAndDroppedPackets)
{
    const int closed = closedPort();
    ASSERT_NE(closed, 0);
    EXPECT_EQ(probeServer(QStringLiteral("127.0.0.1"), closed, 2000), ProbeResult::Refused);

    // A listener that accepts nothing and says nothing: the connection stands.
    Listener silent(8);
    ASSERT_NE(silent.port(), 0);
    EXPECT_EQ(probeServer(QStringLiteral("127.0.0.1"), silent.port(), 2000), ProbeResult::Answered);

    EXPECT_EQ(probeServer(QStringLiteral("host-que-nao-existe.invalid"), 3050, 2000), ProbeResult::Unresolved);

    // The probe returns by itself after its limit: nothing else bounds it here.
    Listener full(0);
    ASSERT_NE(full.port(), 0);
    if (!full.fillQueue())
        GTEST_SKIP() << "the system here completes connections beyond a listener's queue; "
                        "a host that drops packets cannot be stood in for";
    EXPECT_EQ(probeServer(QStringLiteral("127.0.0.1"), full.port(), 1000), ProbeResult::NoAnswer);
}

// The attachment to a host that drops the packets, and to a server that takes
// the connection and never answers: both fail saying that the server did not
// answer within the limit (no more "connection rejected by remote interface").
TEST(ServerProbe, AttachmentSaysTheServerDidNotAnswerWithinTheLimit)
{
    const auto messageOf = [](int port) {
        const ConnectionParams params = loopbackServer(port, 1);
        Connection conn;
        try {
            conn.open(params);
        } catch (const FbError& e) {
            EXPECT_FALSE(conn.isOpen());
            return e.message();
        }
        return QStringLiteral("<opened>");
    };
    const QString expected = QString::fromUtf8("não respondeu em 1 segundo.");

    Listener silent(8);
    ASSERT_NE(silent.port(), 0);
    const QString silentMessage = messageOf(silent.port());
    EXPECT_TRUE(silentMessage.contains(expected)) << silentMessage.toStdString();
    EXPECT_TRUE(silentMessage.contains(QStringLiteral("\"127.0.0.1\" (porta %1)").arg(silent.port())))
        << silentMessage.toStdString();

    Listener full(0);
    ASSERT_NE(full.port(), 0);
    if (!full.fillQueue())
        GTEST_SKIP() << "the system here completes connections beyond a listener's queue; "
                        "a host that drops packets cannot be stood in for";
    const QString droppedMessage = messageOf(full.port());
    EXPECT_TRUE(droppedMessage.contains(expected)) << droppedMessage.toStdString();
}

// A cancel from another thread cuts the wait for a server short, whether the
// attachment waits for the server's answer (a silent listener) or the probe
// waits for the host (a host that drops the packets): the open ends at once
// with OpenCancelled, not when its 30 seconds are up.
TEST(ServerProbe, ACancelCutsTheWaitForAServerShort)
{
    const auto cancelledAfter = [](int port, qint64* elapsedMs) {
        const ConnectionParams params = loopbackServer(port, 30);
        Connection conn;
        QElapsedTimer timer;
        timer.start();
        // A cancel asked before the open has begun to wait finds nothing to
        // cut: on a busy machine the open may start late, so the cancel is
        // asked again until the open has ended.
        std::atomic<bool> opening{true};
        std::thread canceller([&conn, &opening] {
            while (opening.load()) {
                conn.cancelOperation();
                QThread::msleep(50);
            }
        });
        bool cancelled = false;
        try {
            conn.open(params);
        } catch (const OpenCancelled&) {
            cancelled = true;
        } catch (const FbError& e) {
            ADD_FAILURE() << "not taken for a cancel: " << e.what();
        }
        *elapsedMs = timer.elapsed();
        opening.store(false);
        canceller.join();
        EXPECT_FALSE(conn.isOpen());
        return cancelled;
    };
    qint64 elapsed = 0;
    Listener silent(8);
    ASSERT_NE(silent.port(), 0);
    EXPECT_TRUE(cancelledAfter(silent.port(), &elapsed));
    EXPECT_LT(elapsed, 10000) << "a silent server waited out";

    Listener full(0);
    ASSERT_NE(full.port(), 0);
    if (!full.fillQueue())
        GTEST_SKIP() << "the system here completes connections beyond a listener's queue; "
                        "a host that drops packets cannot be stood in for";
    EXPECT_TRUE(cancelledAfter(full.port(), &elapsed));
    EXPECT_LT(elapsed, 10000) << "a host that drops the packets waited out";
}

// A probe that cannot make its socket (the process has no file left) knows
// nothing of the host: it does not say that the host refused.
TEST(ServerProbe, AProbeWithoutASocketSaysNothingOfTheHost)
{
    const int closed = closedPort();
    ASSERT_NE(closed, 0);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // Every file number below the lowest free one is taken: with that number
    // as the limit, no file can be opened until the limit is put back.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = old;
    none.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const int refused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int noFileLeft = errno;
    const ProbeResult result = probeServer(QStringLiteral("127.0.0.1"), closed, 2000);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    if (refused >= 0)
        ::close(refused);
    ASSERT_LT(refused, 0);
    ASSERT_EQ(noFileLeft, EMFILE);
    EXPECT_EQ(result, ProbeResult::Failed);
    EXPECT_EQ(probeServer(QStringLiteral("127.0.0.1"), closed, 2000), ProbeResult::Refused);
}

// The client library's own service name is the server's default port even on
// a machine whose services list lacks it: for one thread, an empty list is
// put in the place of the system's.
TEST(ServerProbe, TheServersOwnServiceNameIsPort3050WithoutAServicesList)
{
    QTemporaryFile empty;
    ASSERT_TRUE(empty.open());
    const QByteArray emptyPath = QFile::encodeName(empty.fileName());
    QString whyNot;
    int own = -1;
    int other = -1;
    std::thread thread([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(emptyPath.constData(), "/etc/services", nullptr, MS_BIND, nullptr) != 0) {
            whyNot = QStringLiteral("the services list cannot be put aside here: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        own = serverPort(QStringLiteral("gds_db"));
        other = serverPort(QStringLiteral("http"));
    });
    thread.join();
    if (!whyNot.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    if (other != 0)
        GTEST_SKIP() << "services are looked up elsewhere than in /etc/services here";
    EXPECT_EQ(own, 3050);
}

// Every way an attachment to a server can fail on its way there is told once,
// in Portuguese, as what happened, naming the host and the port, with none of
// the engine's English and the engine's codes kept: a network without a route
// to the host, a host a router says cannot be reached, a name that does not
// resolve (and one no name server could be asked for), a port where nothing
// listens, a port that is no number, a number that is no port, a service name
// the system does not know; a service name it knows is a port like its number.
// The probe of the host finds the same. Rows that need a network of their
// own, or a name server that answers, are skipped (saying why) where those
// cannot be had.
TEST(ServerProbe, EachFaultOnTheWayToAServerIsToldAsWhatHappened)
{
    struct Row {
        const char* what;
        QString server; // host[/service] before the path
        NetworkNeeds needs;
        std::optional<ProbeResult> probe; // what the probe of host and port finds
        QString told;
        bool needsNothingOn3050 = false;
    };
    const int closed = closedPort();
    ASSERT_NE(closed, 0);
    const QString name = QLatin1String(kNameThatNeverResolves);
    const auto u = [](const char* text) { return QString::fromUtf8(text); };
    const std::vector<Row> rows = {
        // First the rows in a network of their own: the rows after them find
        // the machine's network again.
        {"no route", QStringLiteral("10.1.1.1"), NetworkNeeds::OwnNetwork, ProbeResult::Unreachable,
         u("O servidor de banco de dados \"10.1.1.1\" (porta 3050) não pôde ser alcançado: não há caminho pela rede "
           "até ele, ou a máquina do servidor está desligada.")},
        {"host unreachable", QStringLiteral("10.2.0.1"), NetworkNeeds::UnreachableHosts, ProbeResult::Unreachable,
         u("O servidor de banco de dados \"10.2.0.1\" (porta 3050) não pôde ser alcançado: não há caminho pela rede "
           "até ele, ou a máquina do servidor está desligada.")},
        {"no name server", name, NetworkNeeds::OwnNetwork, ProbeResult::NameServiceUnavailable,
         u("O servidor de banco de dados \"%1\" (porta 3050) não foi encontrado: o nome \"%1\" não pôde ser "
           "consultado agora, pois nenhum servidor de nomes da rede respondeu.")
             .arg(name)},
        {"refused", QStringLiteral("127.0.0.1/%1").arg(closed), NetworkNeeds::Nothing, ProbeResult::Refused,
         u("O servidor de banco de dados \"127.0.0.1\" (porta %1) recusou a conexão: nenhum servidor de banco de "
           "dados atende nessa porta.")
             .arg(closed)},
        {"known service name", QStringLiteral("127.0.0.1/gds_db"), NetworkNeeds::Nothing, ProbeResult::Refused,
         u("O servidor de banco de dados \"127.0.0.1\" (porta 3050) recusou a conexão:"), true},
        {"unknown host", name, NetworkNeeds::NameServer, ProbeResult::Unresolved,
         u("O servidor de banco de dados \"%1\" (porta 3050) não foi encontrado: o nome \"%1\" não é conhecido na "
           "rede.")
             .arg(name)},
        {"port not a number", QStringLiteral("127.0.0.1/notaport"), NetworkNeeds::Nothing, std::nullopt,
         u("A porta \"notaport\" do servidor de banco de dados \"127.0.0.1\" não é válida: não é um número de 1 a "
           "65535 nem o nome de um serviço conhecido deste computador.")},
        {"unknown service name", QStringLiteral("127.0.0.1/servico_que_nao_existe"), NetworkNeeds::Nothing,
         std::nullopt,
         u("A porta \"servico_que_nao_existe\" do servidor de banco de dados \"127.0.0.1\" não é válida:")},
        {"port 0", QStringLiteral("127.0.0.1/0"), NetworkNeeds::Nothing, std::nullopt,
         u("A porta \"0\" do servidor de banco de dados \"127.0.0.1\" não é válida:")},
        {"beyond the last port", QStringLiteral("127.0.0.1/65536"), NetworkNeeds::Nothing, std::nullopt,
         u("A porta \"65536\" do servidor de banco de dados \"127.0.0.1\" não é válida:")},
    };
    QStringList skipped;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsNothingOn3050 && probeServer(QStringLiteral("127.0.0.1"), 3050, 2000) != ProbeResult::Refused) {
            skipped << QStringLiteral("%1: something listens on the loopback's port 3050").arg(QLatin1String(row.what));
            continue;
        }
        std::optional<PrivateNetwork> network;
        if (const QString whyNot = readyNetwork(row.needs, network, row.what); !whyNot.isEmpty()) {
            skipped << whyNot;
            continue;
        }
        if (row.probe) {
            const auto address = serverOf(row.server + QStringLiteral(":/srv/qolt/QOLT2016.FDB"));
            ASSERT_TRUE(address.has_value());
            EXPECT_EQ(probeServer(address->host, serverPort(address->service), 2000), *row.probe);
        }
        ConnectionParams params = loopbackServer(0, 5);
        params.database = row.server + QStringLiteral(":/srv/qolt/QOLT2016.FDB");
        Connection conn;
        try {
            conn.open(params);
            ADD_FAILURE() << "opened";
        } catch (const FbError& e) {
            EXPECT_TRUE(e.message().startsWith(row.told)) << e.message().toStdString();
            EXPECT_EQ(e.message().count(row.told), 1) << e.message().toStdString();
            for (const char* english : {"Unable to complete", "network request", "Failed to", "porta 0"})
                EXPECT_FALSE(e.message().contains(QLatin1String(english))) << e.message().toStdString();
            EXPECT_EQ(e.gdsCode(), 0) << "an engine code would pick the engine's text again";
            EXPECT_TRUE(e.hasCode(gds::NetworkRequestFailed)) << "the engine's codes were dropped";
        }
        EXPECT_FALSE(conn.isOpen());
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}
