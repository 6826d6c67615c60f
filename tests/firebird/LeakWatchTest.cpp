// The test programs' watch (support/LeakWatch.h) on database attachments: a
// test that leaves one open fails, naming the database, and the program still
// ends as the program does, with the test's status.
#include "support/ChildTest.h"

#include "platform/firebird/FbConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt::fb;

namespace {

const char* const kLeftOpenVariable = "QOLT_TEST_LEFT_OPEN_DATABASE";

} // namespace

TEST(LeakWatch, ATestThatLeavesAnAttachmentOpenFailsNamingTheDatabase)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString database = tmp.filePath(QStringLiteral("LEFT_OPEN.FDB"));
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QString::fromLatin1(kLeftOpenVariable), database);
    const ChildResult r = runChildTest(QStringLiteral("LeakWatch.DISABLED_LeavesAnAttachmentOpen"), env);
    ASSERT_TRUE(r.ended) << r.output.toStdString();
    // A failed test, not a crash at the engine's end.
    EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
    EXPECT_EQ(r.code, 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("this test left the database attachment(s) open: ") + database))
        << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  FAILED  ] LeakWatch.DISABLED_LeavesAnAttachmentOpen")))
        << r.output.toStdString();
    // The attachment it closed is not named.
    EXPECT_FALSE(r.output.contains(database + QStringLiteral(".closed"))) << r.output.toStdString();
}

// Run only as the child above: two databases attached, one closed again, the
// other left open (its connection never freed).
TEST(LeakWatch, DISABLED_LeavesAnAttachmentOpen)
{
    const QString database = qEnvironmentVariable(kLeftOpenVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "run by LeakWatch.ATestThatLeavesAnAttachmentOpenFailsNamingTheDatabase";
    for (const QString& name : {database, database + QStringLiteral(".closed")}) {
        ConnectionParams params;
        params.database = name;
        params.user = QStringLiteral("SYSDBA");
        Connection::createDatabase(params, 8192, Connection::Writes::Async);
        auto* connection = new Connection;
        connection->open(params);
        if (name != database)
            delete connection;
    }
}
