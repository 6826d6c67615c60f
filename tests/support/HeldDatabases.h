#pragma once
// Another process holding databases open with the embedded engine, as a second
// copy of the program on the same installation does. The process is this same
// test program running the test below; include this header in one source of
// the program only.
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/FbConnection.h"
#include "platform/system/ChildProcess.h"
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <iostream>
#include <list>

namespace qolt::test {

inline const char* kHeldDatabasesVariable = "QOLT_TEST_HELD_DATABASES";

// While alive, another process has the databases open.
class HeldDatabases {
public:
    explicit HeldDatabases(const QStringList& paths)
    {
        QProcessEnvironment env = childTestEnvironment();
        env.insert(QString::fromLatin1(kHeldDatabasesVariable), paths.join(QLatin1Char('\n')));
        m_child.setProcessEnvironment(env);
        m_child.setProcessChannelMode(QProcess::SeparateChannels);
        handOnlyStandardFiles(m_child);
        m_child.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_also_run_disabled_tests"),
                       QStringLiteral("--gtest_filter=HeldDatabasesChild.DISABLED_HoldsUntilItsInputEnds")});
        // Generous: the child starts the engine before it answers.
        while (m_child.state() != QProcess::NotRunning && !m_output.contains("holding\n")
               && m_child.waitForReadyRead(60000))
            m_output += m_child.readAllStandardOutput();
        m_holding = m_output.contains("holding\n");
    }
    ~HeldDatabases()
    {
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(60000))
            m_child.kill();
        m_child.waitForFinished(10000);
    }
    HeldDatabases(const HeldDatabases&) = delete;
    HeldDatabases& operator=(const HeldDatabases&) = delete;

    bool holding() const { return m_holding; }
    QByteArray output() const { return m_output + m_child.readAllStandardError(); }

private:
    mutable QProcess m_child;
    QByteArray m_output;
    bool m_holding = false;
};

} // namespace qolt::test

// The child's side: opens each database, says so, and keeps them open until
// its standard input ends.
TEST(HeldDatabasesChild, DISABLED_HoldsUntilItsInputEnds)
{
    const QString paths = qEnvironmentVariable(qolt::test::kHeldDatabasesVariable);
    ASSERT_FALSE(paths.isEmpty());
    std::list<qolt::fb::Connection> held;
    for (const QString& path : paths.split(QLatin1Char('\n'))) {
        held.emplace_back();
        held.back().open(qolt::fixtures::FixtureDatabase::paramsFor(path));
    }
    std::cout << "holding" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}
