// The test programs' watch (support/LeakWatch.h) on windows: a test that
// leaves a window of the program alive fails, naming its class and title; a
// window closed with a deferred deletion is gone.
#include "support/ChildTest.h"

#include "app/UAguardeVista.h"

#include <gtest/gtest.h>

using namespace qolt;

TEST(LeakWatch, ATestThatLeavesAWindowAliveFailsNamingIt)
{
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QStringLiteral("QOLT_TEST_LEAVE_A_WINDOW"), QStringLiteral("1"));
    const ChildResult r = runChildTest(QStringLiteral("LeakWatch.DISABLED_LeavesAWindowAlive"), env);
    ASSERT_TRUE(r.ended) << r.output.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
    EXPECT_EQ(r.code, 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(
        QStringLiteral("this test left the window(s) alive: qolt::TfrmAguardeVista \"Importando Anx.06\"\n")))
        << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("Fechada"))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  FAILED  ] LeakWatch.DISABLED_LeavesAWindowAlive")))
        << r.output.toStdString();
}

// Run only as the child above: two wait windows shown, one closed and deleted
// later, the other left alive.
TEST(LeakWatch, DISABLED_LeavesAWindowAlive)
{
    if (qEnvironmentVariableIsEmpty("QOLT_TEST_LEAVE_A_WINDOW"))
        GTEST_SKIP() << "run by LeakWatch.ATestThatLeavesAWindowAliveFailsNamingIt";
    auto* left = new TfrmAguardeVista;
    left->setWindowTitle(QStringLiteral("Importando Anx.06"));
    left->show();
    auto* closed = new TfrmAguardeVista;
    closed->setWindowTitle(QStringLiteral("Fechada"));
    closed->show();
    closed->deleteLater();
}
