// The look at a database server's host before the attachment: which locations
// name a server, and the probe against a closed port, a silent listener and a
// host that drops the connection packets (a loopback listener whose queue of
// connections is full: the system drops further connection packets).
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/ServerProbe.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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
