// How a hit travels: a transfer that gets no answer ends by its time-out, a
// redirect to another address is not followed, and the session-start mark of
// the hit parameters follows the time of the last hit.
#include "LoopbackCollector.h"
#include "analytics/GoogleAnalytics.h"
#include "analytics/HitWorkerPool.h"
#include "analytics/ParameterList.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qolt::analytics;

namespace {

// A server on 127.0.0.1 that answers every request with a redirect to `location`.
class RedirectingServer : public QObject {
public:
    explicit RedirectingServer(const QByteArray& location) : m_location(location)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_buffer += socket->readAll();
                    if (!m_buffer.contains("\r\n\r\n"))
                        return;
                    m_buffer.clear();
                    ++requests;
                    socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_location
                                  + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
        });
    }
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1/g/collect").arg(m_server.serverPort()); }

    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_location;
    QByteArray m_buffer;
};

} // namespace

TEST(AnalyticsTransfer, ATransferWithoutAnswerEndsByItsTimeOut)
{
    REQUIRE_LOOPBACK();
    LoopbackCollector silent(/*answers=*/false);
    HitWorkerPool pool(/*transferTimeoutMs=*/200);
    pool.start([&] { pool.get(QUrl(silent.endpoint() + QStringLiteral("/g/collect?v=2")), {}); });
    ASSERT_TRUE(silent.waitForRequests(1));
    // No shutdown: only the transfer's own time-out can end the hit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pool.idle(); }, 20000)) << "the hit still waits for its answer";
    pool.shutdown(0);
}

TEST(AnalyticsTransfer, ARedirectToAnotherAddressIsNotFollowed)
{
    REQUIRE_LOOPBACK();
    LoopbackCollector elsewhere;
    RedirectingServer redirecting(elsewhere.endpoint().toLatin1() + "/g/collect?v=2&en=page_view");
    HitWorkerPool pool;
    pool.start([&] { pool.get(QUrl(redirecting.endpoint() + QStringLiteral("?v=2")), {}); });

    ASSERT_TRUE(QTest::qWaitFor([&] { return redirecting.requests > 0 && pool.idle(); }, 20000));
    QTest::qWait(200);  // a followed redirect would have connected by now
    EXPECT_EQ(elsewhere.connections, 0);
    EXPECT_TRUE(elsewhere.requests.isEmpty());
    pool.shutdown(0);
}

// The session-start mark: "1" while the current second is later than the last
// hit's, "0" within the second of the last hit, "1" again after the session ended.
TEST(AnalyticsTransfer, SessionStartMarkFollowsTheLastHit)
{
    QTemporaryDir dir;
    AnalyticsContext context;
    context.configFolder = dir.path() + QLatin1Char('/');
    context.municipality = [] { return MunicipalityPlace{QStringLiteral("CIDADE"), QStringLiteral("QX")}; };
    // Without workers the hits are built and timed but never sent.
    const auto client = std::make_shared<TGoogleAnalytics>(QStringLiteral("G-TESTE00001"), QString(), context);
    const auto mark = [&] {
        ParameterList params;
        client->PrepareParams(params);
        return params.value(QStringLiteral("_ss"));
    };

    EXPECT_EQ(mark(), QStringLiteral("1"));  // no hit yet

    // A hit and the parameters of the next one within the same second; a tick
    // of the clock in between is tried again.
    bool sameSecond = false;
    for (int attempt = 0; attempt < 20 && !sameSecond; ++attempt) {
        const qint64 before = TGoogleAnalytics::currentSeconds();
        client->PageView(QStringLiteral("TFrmTeste"), QString());
        const QString within = mark();
        if (TGoogleAnalytics::currentSeconds() == before) {
            sameSecond = true;
            EXPECT_EQ(within, QStringLiteral("0"));
        }
    }
    ASSERT_TRUE(sameSecond);

    client->EndSession();
    EXPECT_EQ(mark(), QStringLiteral("1"));
}
