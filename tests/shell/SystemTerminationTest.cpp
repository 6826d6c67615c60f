// The program, started on a demo installation as a child process, ends when the
// system asks it to (SIGTERM, SIGINT, SIGHUP) as "Sair" answered Yes would: at once,
// with exit status 0, its databases left closed - at rest in the main window as
// well as while the first-start question is open.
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
        ASSERT_TRUE(QFile::copy(builtVukqx(), root + "vukqx"));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // As started from a terminal: a hang-up is not ignored, whatever this test's own start did.
        program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_DFL); });
        program.start(root + "vukqx", {});
        ASSERT_TRUE(program.waitForStarted(10000));

        // Started once it works on the exercise database.
        QElapsedTimer wait;
        wait.start();
        while (!holdsOpen(program.processId(), database) && program.state() == QProcess::Running
               && wait.elapsed() < 120000)
            QThread::msleep(50);
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
        ASSERT_TRUE(holdsOpen(program.processId(), database)) << "the program never opened its database";
        QThread::msleep(1500); // let it reach its window or question

        ::kill(pid_t(program.processId()), c.signal);
        const bool ended = program.waitForFinished(30000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        EXPECT_TRUE(ended) << "still running 30 s after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        // The database is left whole and closed: it opens again at once.
        fb::Connection again;
        EXPECT_NO_THROW(again.open(fixtures::FixtureDatabase::paramsFor(database)));
    }
}
