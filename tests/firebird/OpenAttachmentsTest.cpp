// The register of the attachments this process holds
// (fb::Connection::openAttachments()), from which the test programs' watch
// names what a test left open: one name per attachment, from its open() until
// its connection lets go of it, a connection of static storage freed among
// the exit handlers too.
#include "FbTestBase.h"
#include "support/ChildTest.h"
#include "support/LeakWatch.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace qolt::fb;

namespace {

const char* const kStaticDatabaseVariable = "QOLT_TEST_STATIC_CONNECTION_DATABASE";
const char* const kStaticEndVariable = "QOLT_TEST_STATIC_CONNECTION_END";

// Freed among the exit handlers after the static connection below (objects of
// static storage go in the reverse of their making): says what the register
// holds once that connection has gone, in the child that keeps it.
struct RegisterAtExit {
    ~RegisterAtExit()
    {
        if (qEnvironmentVariableIsEmpty(kStaticDatabaseVariable))
            return;
        std::printf("REGISTER AT EXIT: [%s]\n", qPrintable(Connection::openAttachments().join(QStringLiteral(", "))));
        std::fflush(stdout);
    }
} g_registerAtExit;

// A connection and a statement of static storage, made before the client
// library is loaded: freed among the process's exit handlers after the
// library's own, the statement first.
Connection g_staticConnection;
std::optional<Statement> g_staticStatement;

// Counts of `database` in the register.
qsizetype listed(const QString& database)
{
    return Connection::openAttachments().count(database);
}

} // namespace

// Two attachments to one database are two names; each goes when its
// connection lets go of it, whether its detachment went through or the engine
// refused it (a transaction of the attachment still open, one the connection
// did not begin), and never comes back when the connection is freed.
TEST_F(FbTest, EachAttachmentIsListedUntilItsConnectionLetsGoOfIt)
{
    EXPECT_EQ(listed(params.database), 1);
    const QString other = m_dir.filePath(QStringLiteral("OTHER.FDB"));
    ASSERT_TRUE(QFile::copy(params.database, other));
    {
        Connection second;
        second.open(params);
        EXPECT_EQ(listed(params.database), 2);
        Connection third;
        ConnectionParams p = params;
        p.database = other;
        third.open(p);
        EXPECT_EQ(listed(params.database), 2);
        EXPECT_EQ(listed(other), 1);
        second.close();
        EXPECT_EQ(listed(params.database), 1);
        EXPECT_EQ(listed(other), 1);
    }
    EXPECT_EQ(listed(params.database), 1);
    EXPECT_EQ(listed(other), 0);

    const auto engineAttachments = [this] { return scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS")); };
    const QVariant attachedBefore = engineAttachments();
    const ClientApi& api = ClientLibrary::api();
    isc_db_handle held = 0;
    isc_tr_handle stray = 0;
    {
        Connection refused;
        refused.open(params);
        EXPECT_EQ(listed(params.database), 2);
        held = *refused.dbHandle();
        ISC_STATUS_ARRAY status{};
        ASSERT_EQ(api.start_transaction(status, &stray, 1, refused.dbHandle(), 0, nullptr), 0);
        try {
            refused.close();
            ADD_FAILURE() << "the engine detached an attachment with a transaction open";
        } catch (const FbError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("open transactions"))) << e.message().toStdString();
        }
        EXPECT_FALSE(refused.isOpen());
        EXPECT_EQ(listed(params.database), 1);
    }
    EXPECT_EQ(listed(params.database), 1);
    // The attachment the connection let go of, ended here.
    ISC_STATUS_ARRAY status{};
    // The library answers the transaction's end with "connection shutdown"
    // once a detachment was tried; the detachment then goes through.
    api.rollback_transaction(status, &stray);
    EXPECT_EQ(api.detach_database(status, &held), 0) << FbError::fromStatus(status, nullptr).message().toStdString();
    EXPECT_EQ(engineAttachments(), attachedBefore);
}

// A connection of static storage still attached when the process ends: freed
// among the exit handlers, after the engine was shut down or the library tore
// itself down, it forgets its handles (a transaction and a statement with
// them) without calling the library, and leaves the register without it. The
// process ends as it would without it: through the test entry, which names the
// attachment still open and makes the status 1, or through exit() from the
// test, the engine left to the library's exit handlers, with the status given.
// Closed by the program once the engine was shut down, it lets go of its
// attachment, which the engine closed, without an error.
TEST(StaticConnection, StillAttachedAtExitItEndsWithTheProcess)
{
    const struct {
        const char* name;
        const char* end;
        int code;
        bool named;       // by the test entry, as still open at the program's end
        const char* said; // by the child, when it closes the connection itself
    } cases[] = {
        {"left to the test entry's end", "entry", 1, true, nullptr},
        {"the process ended by exit() from the test", "exit", 0, false, nullptr},
        {"closed once the engine was shut down", "shutdown", 0, false, "CLOSED AFTER THE SHUTDOWN, REGISTER: []"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString database = tmp.filePath(QStringLiteral("STATIC.FDB"));
        QProcessEnvironment env = childTestEnvironment();
        env.insert(QString::fromLatin1(kStaticDatabaseVariable), database);
        env.insert(QString::fromLatin1(kStaticEndVariable), QString::fromLatin1(c.end));
        const ChildResult r = runChildTest(QStringLiteral("StaticConnection.DISABLED_StaysAttachedToTheEnd"), env);
        ASSERT_TRUE(r.ended) << r.output.toStdString();
        EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
        EXPECT_EQ(r.code, c.code) << r.output.toStdString();
        EXPECT_EQ(r.output.contains(QStringLiteral("The test program ended with the database attachment(s) open: ")
                                    + database),
                  c.named)
            << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("STATEMENT PREPARED"))) << r.output.toStdString();
        if (c.said) {
            EXPECT_TRUE(r.output.contains(QString::fromLatin1(c.said))) << r.output.toStdString();
        }
        EXPECT_TRUE(r.output.contains(QStringLiteral("REGISTER AT EXIT: []"))) << r.output.toStdString();
    }
}

// Run only as the child above: the static connection attached, a transaction
// begun and a statement prepared on it, left to the process's end (the test
// entry's, or exit() here), or closed here once the engine was shut down.
TEST(StaticConnection, DISABLED_StaysAttachedToTheEnd)
{
    const QString database = qEnvironmentVariable(kStaticDatabaseVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "run by StaticConnection.StillAttachedAtExitItEndsWithTheProcess";
    ConnectionParams params;
    params.database = database;
    params.user = QStringLiteral("SYSDBA");
    Connection::createDatabase(params, 8192, Connection::Writes::Async);
    g_staticConnection.open(params);
    g_staticConnection.begin();
    g_staticStatement.emplace(g_staticConnection, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    std::printf("STATEMENT PREPARED\n");
    std::fflush(stdout);
    const QString end = qEnvironmentVariable(kStaticEndVariable);
    if (end == QLatin1String("shutdown")) {
        ClientLibrary::shutDown();
        try {
            g_staticStatement.reset();
            g_staticConnection.close();
            std::printf("CLOSED AFTER THE SHUTDOWN, REGISTER: [%s]\n",
                        qPrintable(Connection::openAttachments().join(QStringLiteral(", "))));
        } catch (const FbError& e) {
            std::printf("CLOSE FAILED: %s\n", qPrintable(e.message()));
        }
        std::fflush(stdout);
        return;
    }
    qolt::test::LeakWatch::leaveToTheProgramsEnd();
    if (end == QLatin1String("exit")) {
        // The library's exit handlers shut the engine down; errno left clear.
        errno = 0;
        std::exit(0);
    }
}
