// The program, started on a demo installation as a child process, ends when the
// system asks it to (SIGTERM, SIGINT, SIGHUP) as "Sair" answered Yes would: at once,
// with exit status 0, its databases left closed - at rest in the main window as
// well as while the first-start question is open, and at once while it waits
// for a database server that does not answer; and in its first moments, while
// it makes its application object.
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "ShellTestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace qolt;

namespace {

// The program as built beside the test programs.
QString builtVukqx()
{
    return QDir(QCoreApplication::applicationDirPath() + "/..").absoluteFilePath("vukqx");
}

// Installs the program in `root` and starts it there on the offscreen
// platform, as from a terminal: a hang-up is not ignored, whatever this test's
// own start did. False when it could not be installed or started.
bool startInstalled(QProcess& program, const QString& root)
{
    if (!QFile::copy(builtVukqx(), root + "vukqx"))
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_DFL); });
    program.start(root + "vukqx", {});
    return program.waitForStarted(10000);
}

// True once process `pid` holds the file `path` open.
bool holdsOpen(qint64 pid, const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == canonical)
            return true;
    return false;
}

// Sends `signal` to `program` and waits up to `waitMs` for its end (then kills
// it): true when it ended by itself.
bool endedAfter(QProcess& program, int signal, int waitMs = 30000)
{
    ::kill(pid_t(program.processId()), signal);
    if (program.waitForFinished(waitMs))
        return true;
    program.kill();
    program.waitForFinished();
    return false;
}

} // namespace

TEST(SystemTermination, SignalsEndTheProgramAsSairWould)
{
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    const struct {
        const char* name;
        int signal;
        bool questionOpen; // the one-time update of the sources of funds still asks
    } cases[] = {
        {"SIGTERM in the main window", SIGTERM, false},
        {"SIGINT in the main window", SIGINT, false},
        {"SIGHUP in the main window (its terminal closed)", SIGHUP, false},
        {"SIGTERM during the first-start question", SIGTERM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString root = tmp.path() + "/demo/";
        fixtures::DemoExercise::createThrowaway(root);
        IniFile(root + "QOLT.INI").writeString("QOLT", "Usuario_Banco", "SYSDBA");
        const QString database = root + "QOLT_8/DADOS/ARQ2016/QOLT2016.FDB";
        if (!c.questionOpen)
            markSourcesOfFundsUpdated(database);

        QProcess program;
        ASSERT_TRUE(startInstalled(program, root));

        // Started once it works on the exercise database.
        QElapsedTimer wait;
        wait.start();
        while (!holdsOpen(program.processId(), database) && program.state() == QProcess::Running
               && wait.elapsed() < 120000)
            QThread::msleep(50);
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
        ASSERT_TRUE(holdsOpen(program.processId(), database)) << "the program never opened its database";
        QThread::msleep(1500); // let it reach its window or question

        EXPECT_TRUE(endedAfter(program, c.signal)) << "still running 30 s after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        // The database is left whole and closed: it opens again at once.
        fb::Connection again;
        EXPECT_NO_THROW(again.open(fixtures::FixtureDatabase::paramsFor(database)));
    }
}

// The first moments: the program is still making its application object, held
// there by a display that takes the connection and never answers (an X server
// on the loopback that says nothing). SIGTERM, SIGINT or SIGHUP then ends it at
// once with status 0: nothing has been opened or written yet.
TEST(SystemTermination, ASignalWhileTheProgramStartsEndsItWithStatusZero)
{
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // X display n listens on TCP port 6000 + n.
        SilentServer display;
        ASSERT_GT(display.port(), 6000);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QStringLiteral("127.0.0.1:%1").arg(display.port() - 6000));
        env.remove("WAYLAND_DISPLAY");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_DFL); });
        program.start(builtVukqx(), {});
        ASSERT_TRUE(program.waitForStarted(10000));

        // Inside its application object once it has reached the display.
        QElapsedTimer wait;
        wait.start();
        while (display.connections() == 0 && program.state() == QProcess::Running && wait.elapsed() < 60000)
            QThread::msleep(10);
        ASSERT_EQ(display.connections(), 1) << "the program never reached its display";
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";

        EXPECT_TRUE(endedAfter(program, c.signal)) << "still running 30 s after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// The exercise's database server takes the connection and never answers, and
// the connection waits up to 30 seconds: a SIGTERM during that wait ends the
// program at once, with status 0, without waiting the time out (nor waiting
// again for the previous exercise).
TEST(SystemTermination, ASignalEndsTheWaitForASilentServerAtOnce)
{
    if (!QFileInfo::exists(builtVukqx()))
        GTEST_SKIP() << "the program is not built beside the tests: " << builtVukqx().toStdString();
    constexpr int kWaitSeconds = 30;
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/demo/";
    fixtures::DemoExercise::createThrowaway(root);
    IniFile(root + "QOLT.INI").writeString("QOLT", "Usuario_Banco", "SYSDBA");
    useDatabaseServer(root, server.port(), kWaitSeconds);

    QProcess program;
    ASSERT_TRUE(startInstalled(program, root));

    // Waiting once the server took the probe's connection and the attachment's.
    QElapsedTimer wait;
    wait.start();
    while (server.connections() < 2 && program.state() == QProcess::Running && wait.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_EQ(server.connections(), 2) << "the program never waited for the server";
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";

    QElapsedTimer afterSignal;
    afterSignal.start();
    ASSERT_TRUE(endedAfter(program, SIGTERM, 3 * kWaitSeconds * 1000)) << "still running long after the signal";
    // The wait ends about a second after the signal (when the program's loop
    // has not taken it in); a bound well short of one full wait.
    EXPECT_LT(afterSignal.elapsed(), kWaitSeconds * 1000 / 3) << "the program waited out the server";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(server.connections(), 2) << "the server was asked again after the signal";
}
