// The test programs' watch (support/LeakWatch.h) and entry on database
// attachments: a test that leaves one open fails, naming the database, and so
// does a suite for what its SetUpTestSuite left; a second attachment to a
// database attached before the test counts as well; a test that leaves its
// attachment to the program's end passes, the tests after it are watched
// again, and the program's end names what is still open and makes the status
// 1. Each case runs disabled tests of this program as a child and reads its
// output and status, as ctest runs it (--gtest_brief=1) and as a developer
// does; each child attaches copies of an empty database, A and B.
#include "FbTestBase.h"
#include "support/ChildCases.h"
#include "support/LeakWatch.h"

#include "platform/firebird/FbConnection.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt::fb;

namespace {

// The folder of the two databases the children attach, A.FDB and B.FDB.
const char* const kFolderVariable = "QOLT_TEST_WATCHED_DATABASES";

QString watchedDatabase(const char* name)
{
    return qEnvironmentVariable(kFolderVariable) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".FDB");
}

// A connection to the database `name` of the folder, never freed here.
Connection* attach(const char* name)
{
    ConnectionParams params;
    params.database = watchedDatabase(name);
    params.user = QStringLiteral("SYSDBA");
    auto* connection = new Connection;
    connection->open(params);
    return connection;
}

#define RUN_BY_THE_WATCH_TEST()                                                                                      \
    if (qEnvironmentVariableIsEmpty(kFolderVariable))                                                                \
    GTEST_SKIP() << "run by LeakWatch.WhatATestOrSuiteLeavesOpenIsToldAndTheProgramsEndToo"

} // namespace

TEST(LeakWatch, WhatATestOrSuiteLeavesOpenIsToldAndTheProgramsEndToo)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString a = tmp.filePath(QStringLiteral("A.FDB"));
    const QString b = tmp.filePath(QStringLiteral("B.FDB"));
    for (const QString& database : {a, b})
        ASSERT_TRUE(FbTest::copyEmptyDatabase(database));
    const QString testLeft = QStringLiteral("this test left the database attachment(s) open: ");
    const QString programLeft = QStringLiteral("The test program ended with the database attachment(s) open: ");

    const qolt::test::ChildCase cases[] = {
        {"a test leaves one of its two attachments open",
         "LeakWatch.DISABLED_LeavesAnAttachmentOpen",
         false,
         1,
         {testLeft + a + "\n", "[  FAILED  ] LeakWatch.DISABLED_LeavesAnAttachmentOpen", programLeft + a + "\n"},
         {b}},
        {"the same, brief",
         "LeakWatch.DISABLED_LeavesAnAttachmentOpen",
         true,
         1,
         {testLeft + a + "\n", "[  FAILED  ] LeakWatch.DISABLED_LeavesAnAttachmentOpen", programLeft + a + "\n"},
         {b}},
        {"a suite's SetUpTestSuite leaves one open",
         "LeakWatchSuite.DISABLED_Passes",
         true,
         1,
         {"the suite LeakWatchSuite left the database attachment(s) open: " + a + "\n", programLeft + a + "\n"},
         {"[  FAILED  ] LeakWatchSuite.DISABLED_Passes", testLeft}},
        {"a second attachment to a database the suite attached before the test",
         "LeakWatchAttached.DISABLED_AttachesAgain",
         true,
         1,
         {testLeft + a + "\n", "[  FAILED  ] LeakWatchAttached.DISABLED_AttachesAgain", programLeft + a + "\n"},
         {"the suite"}},
        {"an attachment left to the program's end, and open there",
         "LeakWatchToTheEnd.DISABLED_LeavesToTheEnd",
         true,
         1,
         {"[  PASSED  ] 1 test.", programLeft + a + "\n"},
         {testLeft, "FAILED"}},
        {"a test after the one that left its attachment to the end leaks",
         "LeakWatchToTheEnd.*",
         true,
         1,
         {testLeft + b + "\n", "[  FAILED  ] LeakWatchToTheEnd.DISABLED_ThenLeavesAnAttachmentOpen",
          "[  PASSED  ] 1 test."},
         {testLeft + a, "[  FAILED  ] LeakWatchToTheEnd.DISABLED_LeavesToTheEnd"}},
    };
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QString::fromLatin1(kFolderVariable), tmp.path());
    for (const auto& c : cases)
        qolt::test::checkChildCase(c, env);
}

// Run only as children of the test above.

// Two databases attached, B closed again, A left open (its connection never
// freed).
TEST(LeakWatch, DISABLED_LeavesAnAttachmentOpen)
{
    RUN_BY_THE_WATCH_TEST();
    attach("A");
    delete attach("B");
}

// A suite whose SetUpTestSuite attaches A and whose tests leave nothing.
class LeakWatchSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsEmpty(kFolderVariable))
            attach("A");
    }
};

TEST_F(LeakWatchSuite, DISABLED_Passes)
{
    RUN_BY_THE_WATCH_TEST();
}

// A suite that holds A from its SetUpTestSuite to its TearDownTestSuite, and a
// test that attaches A a second time and leaves that attachment open.
class LeakWatchAttached : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsEmpty(kFolderVariable))
            s_suite = attach("A");
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }
    static inline Connection* s_suite = nullptr;
};

TEST_F(LeakWatchAttached, DISABLED_AttachesAgain)
{
    RUN_BY_THE_WATCH_TEST();
    attach("A");
}

// A test that leaves A open to the program's end on purpose, and one after it
// that leaves B open.
TEST(LeakWatchToTheEnd, DISABLED_LeavesToTheEnd)
{
    RUN_BY_THE_WATCH_TEST();
    attach("A");
    qolt::test::LeakWatch::leaveToTheProgramsEnd();
}

TEST(LeakWatchToTheEnd, DISABLED_ThenLeavesAnAttachmentOpen)
{
    RUN_BY_THE_WATCH_TEST();
    attach("B");
}
