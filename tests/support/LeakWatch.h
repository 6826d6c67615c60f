#pragma once
// What a test leaves behind it, found at the test that left it: the test
// programs' entry appends this watch to GoogleTest's listeners. After each
// test, a database attachment it opened and left open fails that test, naming
// the database; in the programs of windows (QOLT_TEST_WIDGETS), so does a
// window it made and left alive, named by its class and title. The same holds
// for a suite, for what its SetUpTestSuite made and its TearDownTestSuite left.
// What a global environment holds from its SetUp to its TearDown is neither.
//
// GoogleTest calls the listeners' OnTestEnd in the reverse of their order, so
// this one, appended after the printer, runs before the printer tells the
// test's result, while the test is still the current one: a failure added
// here counts against that test, in its result, the summary and the status.
// The printer must be in place first: --gtest_brief=1, as ctest and the X
// pass run every program, swaps the printer for the brief one when
// InitGoogleTest reads the flags, and the brief printer names a failed test
// only in its own OnTestEnd. A watch appended before InitGoogleTest would
// run after it, and the test it fails would go unnamed.
#include "platform/firebird/FbConnection.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>

#ifdef QOLT_TEST_WIDGETS
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#endif

namespace qolt::test {

class LeakWatch : public ::testing::EmptyTestEventListener {
public:
    // Appends a watch to this program's listeners (which own it), after
    // InitGoogleTest has put the result printer the flags ask for in place.
    static void install() { ::testing::UnitTest::GetInstance()->listeners().Append(new LeakWatch); }

    // Called by a test that leaves what it made to the program's end on
    // purpose, because that end is what it tries (a start of the program
    // without its event loop): the watch lets the test pass, and the test
    // entry finds at the end whether the program's own end closed it.
    static void leaveToTheProgramsEnd() { s_leftToTheEnd = true; }

    // At the program's end, once the application has gone: false, naming
    // them, when database attachments are still open (what the engine's exit
    // handlers would otherwise be left to close).
    static bool programEndsClean()
    {
        const QStringList open = fb::Connection::openAttachments();
        if (open.isEmpty())
            return true;
        std::fprintf(stderr, "The test program ended with the database attachment(s) open: %s\n",
                     qPrintable(open.join(QStringLiteral(", "))));
        return false;
    }

    void OnTestSuiteStart(const ::testing::TestSuite&) override { m_suite = State::now(); }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override
    {
        report(left(m_suite), QStringLiteral("the suite %1").arg(QString::fromUtf8(suite.name())));
    }
    void OnTestStart(const ::testing::TestInfo&) override { m_test = State::now(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const State leftovers = left(m_test);
        if (!s_leftToTheEnd)
            report(leftovers, QStringLiteral("this test"));
        s_leftToTheEnd = false;
        // Told once, at the test: not again at its suite's end.
        m_suite.add(leftovers);
    }

#ifdef QOLT_TEST_WIDGETS
    // The program's windows alive now: each window without a parent widget,
    // hidden or shown, of every type (a balloon hint's window is a tooltip
    // too), but Qt's own tooltip, which Qt makes and keeps by itself. A window
    // with a parent goes with it (Qt's popups, a form's dialogs).
    static QList<QWidget*> ownWindows()
    {
        QList<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parentWidget() && !w->inherits("QTipLabel"))
                windows << w;
        return windows;
    }

    // Delivers the deferred deletions posted so far, then those their
    // deletions posted (an owner's `destroyed` that calls deleteLater on its
    // window), until a round delivers none. Outside an event loop, as here,
    // Qt delivers every deferred deletion asked for, whatever the loop level
    // it was posted at; but one posted while another is delivered waits for
    // the next round.
    static void deliverDeferredDeletions()
    {
        DeletionCounter counter;
        QCoreApplication::instance()->installEventFilter(&counter);
        // Bounded: a deletion that posts another for ever stops here.
        for (int round = 0; round < 100; ++round) {
            const int before = counter.delivered;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (counter.delivered == before)
                break;
        }
        QCoreApplication::instance()->removeEventFilter(&counter);
    }

    // At the program's end, before the application goes (a window may not
    // outlive it): every window without a parent still alive is deleted, the
    // ones the watch named and Qt's tooltip alike. The other windows go
    // before the tooltips, as a window may hold a balloon hint whose window
    // it deletes; what their deletions delete or post goes with them.
    static void freeWindows()
    {
        for (int round = 0; round < 10; ++round) {
            deliverDeferredDeletions();
            QList<QPointer<QWidget>> windows;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!w->parentWidget()) {
                    if (w->windowType() == Qt::ToolTip)
                        windows.append(w);
                    else
                        windows.prepend(w);
                }
            if (windows.isEmpty())
                return;
            for (const QPointer<QWidget>& w : windows)
                delete w.data();
        }
    }
#endif

private:
    // Database attachments (one name each) and windows.
    struct State {
        QStringList attachments;
#ifdef QOLT_TEST_WIDGETS
        QList<QPointer<QWidget>> windows;
#endif
        static State now()
        {
            State s;
            s.attachments = fb::Connection::openAttachments();
#ifdef QOLT_TEST_WIDGETS
            // A window closed with deleteLater() goes once its deletion is delivered.
            deliverDeferredDeletions();
            for (QWidget* w : ownWindows())
                s.windows << w;
#endif
            return s;
        }
        void add(const State& other)
        {
            attachments << other.attachments;
#ifdef QOLT_TEST_WIDGETS
            windows << other.windows;
#endif
        }
    };

    // What is there now beyond what `before` had.
    static State left(const State& before)
    {
        State left = State::now();
        for (const QString& database : before.attachments)
            left.attachments.removeOne(database);
#ifdef QOLT_TEST_WIDGETS
        left.windows.removeIf([&before](const QPointer<QWidget>& w) { return before.windows.contains(w); });
#endif
        return left;
    }

    static void report(const State& left, const QString& who)
    {
        if (!left.attachments.isEmpty())
            ADD_FAILURE() << who.toStdString() << " left the database attachment(s) open: "
                          << left.attachments.join(QStringLiteral(", ")).toStdString();
#ifdef QOLT_TEST_WIDGETS
        QStringList windows;
        for (const QPointer<QWidget>& w : left.windows)
            if (w)
                windows << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                           w->windowTitle());
        if (!windows.isEmpty())
            ADD_FAILURE() << who.toStdString() << " left the window(s) alive: "
                          << windows.join(QStringLiteral(", ")).toStdString();
#endif
    }

#ifdef QOLT_TEST_WIDGETS
    // Counts the deferred deletions the application delivers.
    struct DeletionCounter : QObject {
        int delivered = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::DeferredDelete)
                ++delivered;
            return false;
        }
    };
#endif

    static inline bool s_leftToTheEnd = false;
    State m_suite;
    State m_test;
};

} // namespace qolt::test
