// The look at a database server's host before the attachment: which locations
// name a server, and the probe against a closed port, a silent listener and a
// host that drops the connection packets (a loopback listener whose queue of
// connections is full: the system drops further connection packets); each
// fault on the way to a server told as what happened, and a server name with
// several addresses told by the one that got furthest.
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/ServerProbe.h"
#include "support/NameLookup.h"
#include "support/NetworkNeeds.h"
#include "support/OwnMounts.h"
#include "support/PrivateNetwork.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <iterator>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

using namespace qolt::fb;

namespace qolt::fb {

// A probe's result, named in a failure's text.
static void PrintTo(ProbeResult result, std::ostream* out)
{
    static const char* const names[] = {"Answered", "Refused", "Unreachable", "NoAnswer", "Unresolved",
                                        "NameServiceUnavailable", "Failed", "Cancelled"};
    const auto at = static_cast<size_t>(result);
    *out << (at < std::size(names) ? names[at] : "?");
}

} // namespace qolt::fb

namespace {

// A TCP listener with a queue of `backlog`, on the loopback or on `address`
// (an IPv4 address of this machine); port() 0 when it could not be made.
class Listener {
public:
    explicit Listener(int backlog, const char* address = "127.0.0.1")
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1)
            return;
        m_address = addr.sin_addr;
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
            addr.sin_addr = m_address;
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
    in_addr m_address{};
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
    REQUIRE_LOOPBACK();
    const int closed = closedPort();
    ASSERT_NE(closed, 0);
    EXPECT_EQ(probeServer(QStringLiteral("127.0.0.1"), closed, 2000), ProbeResult::Refused);

    // A listener that accepts nothing and says nothing: the connection stands.
    Listener silent(8);
    ASSERT_NE(silent.port(), 0);
    EXPECT_EQ(probeServer(QStringLiteral("127.0.0.1"), silent.port(), 2000), ProbeResult::Answered);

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
    REQUIRE_LOOPBACK();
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
    REQUIRE_LOOPBACK();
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
    REQUIRE_LOOPBACK();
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
        const qolt::test::OwnMounts mounts;
        if (!mounts.entered()) {
            whyNot = QStringLiteral("the services list cannot be put aside here: %1").arg(mounts.whyNot());
            return;
        }
        if (::mount(emptyPath.constData(), "/etc/services", nullptr, MS_BIND, nullptr) != 0) {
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
// The probe of the host finds the same. The names are looked up in the test's
// own name service; rows that need a network or a name service of their own
// are skipped (saying why) where those cannot be had.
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
        {"no name server", name, NetworkNeeds::SilentNameServer, ProbeResult::NameServiceUnavailable,
         u("O servidor de banco de dados \"%1\" (porta 3050) não foi encontrado: o nome \"%1\" não pôde ser "
           "consultado agora, pois nenhum servidor de nomes da rede respondeu.")
             .arg(name)},
        {"refused", QStringLiteral("127.0.0.1/%1").arg(closed), NetworkNeeds::Loopback, ProbeResult::Refused,
         u("O servidor de banco de dados \"127.0.0.1\" (porta %1) recusou a conexão: nenhum servidor de banco de "
           "dados atende nessa porta.")
             .arg(closed)},
        {"known service name", QStringLiteral("127.0.0.1/gds_db"), NetworkNeeds::Loopback, ProbeResult::Refused,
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
        RowNetwork network;
        if (const QString whyNot = readyNetwork(row.needs, network, row.what); !whyNot.isEmpty()) {
            skipped << whyNot;
            continue;
        }
        if (row.needsNothingOn3050 && probeServer(QStringLiteral("127.0.0.1"), 3050, 2000) != ProbeResult::Refused) {
            skipped << QStringLiteral("%1: something listens on the loopback's port 3050").arg(QLatin1String(row.what));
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
        if (row.needs == NetworkNeeds::NameServer) {
            EXPECT_TRUE(network.names->asked().contains(row.server)) << "the name was not asked of the test's name server";
        }
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

namespace {

// How one address of a server's host fails, in the network of the test below.
enum class AddressFault { Refuses, Unreachable, Fails, Drops };

const char* addressOf(AddressFault fault)
{
    switch (fault) {
    case AddressFault::Refuses: return "10.3.0.1";
    case AddressFault::Unreachable: return "10.4.0.1";
    case AddressFault::Fails: return "10.5.0.1";
    case AddressFault::Drops: return "10.6.0.1";
    }
    return "";
}

} // namespace

// A server name with several addresses, none of which takes the connection,
// is told by the address that got furthest, whatever order the name server
// gives them in: one that did not answer within the limit before one that
// refused, one that refused before one that cannot be reached, one that
// cannot be reached before one whose connection failed otherwise (which says
// nothing of the host). Each pair of neighbours in that ranking is tried both
// ways round, so that any slip in the ranking fails a row; each by the probe
// and by a real attachment, told as the user reads it.
//
// The addresses are all the thread's own network's, on its loopback, so that
// glibc's getaddrinfo (which sorts a host's addresses, those it cannot reach
// last) keeps the name server's order: nothing listens on 10.3.0.1; TCP to
// 10.4.0.0/16 meets a route that says "no route to host" and TCP to
// 10.5.0.0/16 one that says "permission denied", both before the rule of the
// network's own addresses; 10.6.0.1 holds a listener whose queue is full, so
// the system drops further connection packets.
TEST(ServerProbe, AServerNamesAddressesAreToldByTheOneThatGotFurthest)
{
    using F = AddressFault;
    const auto u = [](const char* text) { return QString::fromUtf8(text); };
    const struct {
        const char* what;
        AddressFault first;
        AddressFault second;
        ProbeResult probe;
        QString told; // after "O servidor de banco de dados "<name>" (porta <port>) "
    } rows[] = {
        {"refused, then unreachable", F::Refuses, F::Unreachable, ProbeResult::Refused, u("recusou a conexão:")},
        {"unreachable, then refused", F::Unreachable, F::Refuses, ProbeResult::Refused, u("recusou a conexão:")},
        {"no answer, then refused", F::Drops, F::Refuses, ProbeResult::NoAnswer, u("não respondeu em 1 segundo.")},
        {"refused, then no answer", F::Refuses, F::Drops, ProbeResult::NoAnswer, u("não respondeu em 1 segundo.")},
        {"unreachable, then failed", F::Unreachable, F::Fails, ProbeResult::Unreachable, u("não pôde ser alcançado:")},
        {"failed, then unreachable", F::Fails, F::Unreachable, ProbeResult::Unreachable, u("não pôde ser alcançado:")},
    };
    const auto nameOf = [](size_t row) { return QStringLiteral("servidor-%1.qolt-teste.invalid").arg(row + 1); };
    std::vector<TestHost> hosts;
    for (size_t i = 0; i < std::size(rows); ++i)
        hosts.push_back({nameOf(i), {QLatin1String(addressOf(rows[i].first)), QLatin1String(addressOf(rows[i].second))}});

    PrivateNetwork network;
    TestNameService names(network, hosts);
    std::optional<Listener> dropping;
    const QString whyNot = [&]() -> QString {
        if (!names.whyNot().isEmpty())
            return names.whyNot();
        for (F fault : {F::Refuses, F::Unreachable, F::Fails, F::Drops})
            if (const QString failed = network.addLocalAddress(addressOf(fault)); !failed.isEmpty())
                return failed;
        constexpr unsigned char kTcpTable = 100;
        if (const QString failed = network.addRoute("10.4.0.0", 16, RTN_UNREACHABLE, kTcpTable); !failed.isEmpty())
            return failed;
        if (const QString failed = network.addRoute("10.5.0.0", 16, RTN_PROHIBIT, kTcpTable); !failed.isEmpty())
            return failed;
        if (const QString failed = network.routeTcpFirstBy(kTcpTable); !failed.isEmpty())
            return failed;
        // An attachment that tries the address that drops the packets after
        // all (when the probe did not stop it) gives up within seconds, not
        // after the system's two minutes.
        if (const QString failed = network.setConnectionRetries(1); !failed.isEmpty())
            return failed;
        dropping.emplace(0, addressOf(F::Drops));
        if (dropping->port() == 0 || !dropping->fillQueue())
            return QStringLiteral("the system here completes connections beyond a listener's queue; "
                                  "a host that drops packets cannot be stood in for");
        return {};
    }();
    if (!whyNot.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    const int port = dropping->port();

    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.what);
        const QString name = nameOf(i);
        ASSERT_EQ(lookedUpAddresses(name),
                  (QStringList{QLatin1String(addressOf(row.first)), QLatin1String(addressOf(row.second))}))
            << "the addresses are not tried in the order the name server gave";
        // A limit the rows without an address that drops the packets never
        // wait out, however busy the machine.
        const int seconds = row.probe == ProbeResult::NoAnswer ? 1 : 10;
        EXPECT_EQ(probeServer(name, port, seconds * 1000), row.probe);

        ConnectionParams params = loopbackServer(0, seconds);
        params.database = QStringLiteral("%1/%2:/srv/qolt/QOLT2016.FDB").arg(name).arg(port);
        const QString told = QStringLiteral("O servidor de banco de dados \"%1\" (porta %2) %3").arg(name).arg(port).arg(row.told);
        Connection conn;
        try {
            conn.open(params);
            ADD_FAILURE() << "opened";
        } catch (const FbError& e) {
            EXPECT_TRUE(e.message().startsWith(told)) << e.message().toStdString();
        }
        EXPECT_FALSE(conn.isOpen());
    }
}
