// A program that starts the main window and returns without running the event
// loop (a tool, a driver, a test) ends cleanly: the session and the data module
// are freed with the application, before the database client library shuts
// down at the process's exit. The program is this test program itself, run
// as a child process for the one test that starts and returns.
#include "support/ChildTest.h"
#include "app/AppConfig.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "fixtures/DemoExercise.h"
#include "platform/dialogs/DialogService.h"
#include "platform/ini/IniFile.h"
#include "platform/system/AppLifecycle.h"
#include "ShellTestUtil.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::app;

namespace {

constexpr const char* kRootVariable = "QOLT_PROGRAM_END_ROOT";

} // namespace

TEST(ProgramEnd, StartingWithoutTheEventLoopEndsCleanly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/demo/");
    fixtures::DemoExercise::createThrowaway(root);
    IniFile(root + QStringLiteral("QOLT.INI")).writeString("QOLT", "Usuario_Banco", "SYSDBA");
    markSourcesOfFundsUpdated(root + QStringLiteral("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB"));

    QProcess child;
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QString::fromLatin1(kRootVariable), root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ProgramEnd.DISABLED_StartsAndReturnsWithoutTheLoop")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(240000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    // It ran its test to the end, then left without a crash.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

// Run only as the child above: starts the program on the installation it is
// given, is done with the window and returns; the loop never runs.
TEST(ProgramEnd, DISABLED_StartsAndReturnsWithoutTheLoop)
{
    const QString root = qEnvironmentVariable(kRootVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by ProgramEnd.StartingWithoutTheEventLoopEndsCleanly";
    setProgramFolderOverride(root);
    setProgramFileOverride(root + QStringLiteral("vukqx"));
    resetTermination();
    ScriptedDialogService dialogs;

    TFrmPrincipalvukqx* window = startProgram();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Conexao.connected());
    delete window;
}
