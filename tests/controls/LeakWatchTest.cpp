// The test programs' watch (support/LeakWatch.h) and entry on windows: a test
// that leaves a window of the program alive, shown or never shown, a balloon
// hint's window among them, fails, naming each by its class and title; Qt's
// own tooltip is not named; windows closed by deferred deletions, one posted
// while another is delivered, are gone; and the entry frees every window left
// before the application goes. Each case runs a disabled test of this program
// as a child and reads its output and status, as ctest runs it
// (--gtest_brief=1) and as a developer does.
#include "support/ChildCases.h"

#include "app/UAguardeVista.h"
#include "app/controls/EHintBal.h"

#include <QApplication>
#include <QObject>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include <iostream>

using namespace qolt;

namespace {

const char* const kRunVariable = "QOLT_TEST_WATCHED_WINDOWS";

#define RUN_BY_THE_WATCH_TEST()                                                                                      \
    if (qEnvironmentVariableIsEmpty(kRunVariable))                                                                   \
    GTEST_SKIP() << "run by LeakWatch.WindowsLeftAliveAreNamedAndFreed"

// Prints "FREED <what>" when `window` is deleted: the entry's end frees it.
void tellWhenFreed(QWidget* window, const char* what)
{
    QObject::connect(window, &QObject::destroyed, [what] { std::cout << "FREED " << what << std::endl; });
}

} // namespace

TEST(LeakWatch, WindowsLeftAliveAreNamedAndFreed)
{
    const QString left = QStringLiteral("this test left the window(s) alive: ");
    const qolt::test::ChildCase cases[] = {
        {"a shown window left, another closed with a deferred deletion",
         "LeakWatch.DISABLED_LeavesAWindowAlive",
         false,
         1,
         {left + "qolt::TfrmAguardeVista \"Importando Anx.06\"\n", "[  FAILED  ] LeakWatch.DISABLED_LeavesAWindowAlive",
          "FREED Importando Anx.06\n"},
         {"Fechada"}},
        {"the same, brief",
         "LeakWatch.DISABLED_LeavesAWindowAlive",
         true,
         1,
         {left + "qolt::TfrmAguardeVista \"Importando Anx.06\"\n", "[  FAILED  ] LeakWatch.DISABLED_LeavesAWindowAlive",
          "FREED Importando Anx.06\n"},
         {"Fechada"}},
        {"a window never shown",
         "LeakWatch.DISABLED_LeavesAHiddenWindow",
         true,
         1,
         {left + "QWidget \"Nunca mostrada\"\n", "[  FAILED  ] LeakWatch.DISABLED_LeavesAHiddenWindow",
          "FREED Nunca mostrada\n"},
         {}},
        {"windows closed by deferred deletions posted as others are delivered",
         "LeakWatch.DISABLED_ClosesThroughDeferredDeletions",
         true,
         0,
         {"[  PASSED  ] 1 test."},
         {left, "FAILED"}},
    };
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QString::fromLatin1(kRunVariable), QStringLiteral("1"));
    for (const auto& c : cases)
        qolt::test::checkChildCase(c, env);

    // Both balloons' windows named on the test's line, beside the window
    // that holds one; Qt's tooltip not named; each freed at the end.
    const QString output = qolt::test::checkChildCase(
        {"balloon hints, one of a window left, and Qt's tooltip",
         "LeakWatch.DISABLED_LeavesBalloonHints",
         true,
         1,
         {"[  FAILED  ] LeakWatch.DISABLED_LeavesBalloonHints", "FREED Principal\n", "FREED balloon of Principal\n",
          "FREED balloon alone\n"},
         {"QTipLabel", "Dica do Qt"}},
        env);
    const qsizetype at = output.indexOf(left);
    ASSERT_GE(at, 0) << output.toStdString();
    const QString named = output.mid(at, output.indexOf(QLatin1Char('\n'), at) - at);
    EXPECT_EQ(named.count(QStringLiteral("qolt::TEvHintBalloonWindow \"\"")), 2) << named.toStdString();
    EXPECT_TRUE(named.contains(QStringLiteral("QWidget \"Principal\""))) << named.toStdString();
}

// Run only as children of the test above.

// Two wait windows shown, one closed and deleted later, the other left alive.
TEST(LeakWatch, DISABLED_LeavesAWindowAlive)
{
    RUN_BY_THE_WATCH_TEST();
    auto* left = new TfrmAguardeVista;
    left->setWindowTitle(QStringLiteral("Importando Anx.06"));
    tellWhenFreed(left, "Importando Anx.06");
    left->show();
    auto* closed = new TfrmAguardeVista;
    closed->setWindowTitle(QStringLiteral("Fechada"));
    closed->show();
    closed->deleteLater();
}

// A window made and never shown, left.
TEST(LeakWatch, DISABLED_LeavesAHiddenWindow)
{
    RUN_BY_THE_WATCH_TEST();
    auto* hidden = new QWidget;
    hidden->setWindowTitle(QStringLiteral("Nunca mostrada"));
    tellWhenFreed(hidden, "Nunca mostrada");
}

// An object deleted later whose deletion deletes a shown window later, whose
// own deletion deletes a hidden one later: three rounds of deferred deletions.
TEST(LeakWatch, DISABLED_ClosesThroughDeferredDeletions)
{
    RUN_BY_THE_WATCH_TEST();
    auto* owner = new QObject;
    auto* shown = new QWidget;
    shown->setWindowTitle(QStringLiteral("Mostrada"));
    shown->show();
    auto* hidden = new QWidget;
    hidden->setWindowTitle(QStringLiteral("Escondida"));
    QObject::connect(owner, &QObject::destroyed, shown, &QObject::deleteLater);
    QObject::connect(shown, &QObject::destroyed, hidden, &QObject::deleteLater);
    owner->deleteLater();
}

// A window with a balloon hint component (as the main window has), a balloon
// component of no window, both showing a hint, and Qt's own tooltip shown
// without a widget: all left.
TEST(LeakWatch, DISABLED_LeavesBalloonHints)
{
    RUN_BY_THE_WATCH_TEST();
    auto* principal = new QWidget;
    principal->setWindowTitle(QStringLiteral("Principal"));
    tellWhenFreed(principal, "Principal");
    auto* owned = new TEvHintBalloon(principal);
    tellWhenFreed(owned->window(), "balloon of Principal");
    owned->showHint(QPoint(100, 100), QStringLiteral("Dica do balão"));
    auto* alone = new TEvHintBalloon;
    tellWhenFreed(alone->window(), "balloon alone");
    alone->showHint(QPoint(300, 300), QStringLiteral("Outra dica"));
    QToolTip::showText(QPoint(500, 500), QStringLiteral("Dica do Qt"));
    // Qt's tooltip is a window without a parent here.
    bool qtTooltip = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        qtTooltip = qtTooltip || (w->inherits("QTipLabel") && !w->parentWidget() && w->isVisible());
    EXPECT_TRUE(qtTooltip);
}
