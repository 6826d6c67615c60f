// A database server that accepts the connection and never answers: the
// attachment fails within the connection time limit instead of blocking for
// minutes.
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "support/NetworkNeeds.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback TCP port whose connections the kernel completes but nobody reads
// or answers: a server process that hangs.
class SilentListener {
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~SilentListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace

TEST(FbConnectTimeout, AServerThatNeverAnswersFailsWithinTheLimit)
{
    REQUIRE_LOOPBACK();
    SilentListener server;
    ASSERT_NE(server.port(), 0);
    qolt::fb::ConnectionParams params;
    params.database = QStringLiteral("127.0.0.1/%1:/srv/qolt/QOLT2016.FDB").arg(server.port());
    params.user = QStringLiteral("SYSDBA");
    params.password = QStringLiteral("x");
    params.connectTimeoutSeconds = 2;

    QElapsedTimer timer;
    timer.start();
    qolt::fb::Connection conn;
    EXPECT_THROW(conn.open(params), qolt::fb::FbError);
    EXPECT_LT(timer.elapsed(), 10000) << "the attachment waited past its time limit";
    EXPECT_FALSE(conn.isOpen());
}

TEST(FbConnectTimeout, EveryAttachmentHasALimitByDefault)
{
    EXPECT_EQ(qolt::fb::ConnectionParams{}.connectTimeoutSeconds, 15);
}
