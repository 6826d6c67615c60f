// The client library keeps out of the program's requests to end (SIGTERM,
// SIGINT, SIGHUP) once the program has a handler of its own: the library's
// own handlers for SIGTERM and SIGINT never stand after its first entry, its
// threads never take a request, the calling thread gets its signals back after
// each call, and a call made while errno still says "interrupted" (as a
// signal leaves it) completes. Run in a child process: the library must load
// there for the first time, after the program's handlers are in place.
#include "FbTestBase.h"
#include "support/ChildTest.h"

#include "platform/firebird/FbClient.h"
#include "platform/system/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <csignal>

using namespace qolt::fb;

namespace {

constexpr const char* kDatabaseVariable = "QOLT_FB_SIGNALS_DATABASE";

void programsOwnHandler(int) {}
void refusedShutdown() {}

quint64 bitOf(int signal)
{
    return quint64(1) << (signal - 1);
}

const quint64 kRequestsToEnd = bitOf(SIGTERM) | bitOf(SIGINT) | bitOf(SIGHUP);

// The ids of this process's threads now.
QStringList threadIds()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The signals that the thread whose status file is `status` blocks, one bit
// per signal (bit n - 1 for signal n); all ones when the file cannot be read.
quint64 blockedSignals(const QString& status)
{
    QFile file(status);
    if (!file.open(QIODevice::ReadOnly))
        return ~quint64(0);
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("SigBlk:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return ~quint64(0);
}

} // namespace

TEST_F(FbTest, TheClientLibraryKeepsOutOfTheProgramsRequestsToEnd)
{
    conn.close();
    QProcess child;
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QString::fromLatin1(kDatabaseVariable), params.database);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    qolt::handOnlyStandardFiles(child);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=FbClientSignalsChild.DISABLED_KeepsOutOfTheProgramsRequests")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The child attaches, detaches and ends in about a second; a detachment
    // that spins would hold it for ever.
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    ASSERT_TRUE(ended) << "the child never ended:\n" << output.constData();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

// Run only as the child above.
TEST(FbClientSignalsChild, DISABLED_KeepsOutOfTheProgramsRequests)
{
    const QString database = qEnvironmentVariable(kDatabaseVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "run by FbTest.TheClientLibraryKeepsOutOfTheProgramsRequestsToEnd";
    ASSERT_FALSE(ClientLibrary::isLoaded());
    struct sigaction own {};
    own.sa_handler = programsOwnHandler;
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGTERM, &own, nullptr);
    ::sigaction(SIGINT, &own, nullptr);
    const QStringList threadsBefore = threadIds();

    ClientLibrary::setSignalHandler(refusedShutdown);
    ASSERT_TRUE(ClientLibrary::load());
    Connection c;
    ConnectionParams p;
    p.user = QStringLiteral("SYSDBA");
    p.database = database;
    c.open(p);

    // The library's first entry is behind it, and the engine has started.
    for (const int request : {SIGTERM, SIGINT}) {
        struct sigaction now {};
        ::sigaction(request, nullptr, &now);
        EXPECT_EQ(now.sa_handler, &programsOwnHandler) << "the library's handler stands for signal " << request;
    }
    EXPECT_EQ(blockedSignals(QStringLiteral("/proc/thread-self/status")) & kRequestsToEnd, 0u)
        << "the calling thread was left without its signals";
    int started = 0;
    for (const QString& id : threadIds()) {
        if (threadsBefore.contains(id))
            continue;
        ++started;
        EXPECT_EQ(blockedSignals(QStringLiteral("/proc/self/task/%1/status").arg(id)) & kRequestsToEnd, kRequestsToEnd)
            << "thread " << id.toStdString() << " of the library takes requests to end";
    }
    EXPECT_GT(started, 0) << "the library started no thread";

    // A signal that ended a wait of this thread leaves errno at EINTR.
    errno = EINTR;
    c.close();
    EXPECT_FALSE(c.isOpen());
}
