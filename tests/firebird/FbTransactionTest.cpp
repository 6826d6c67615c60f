/*
 * Checks how qolt::sql::Transaction scopes drive begin, commit and rollback on a connection, and
 * how a scope opened while a transaction runs joins it without ending it. It also covers read-only
 * mode, actions run after commit, refused misuse, closing, and reporting a missing client library.
 * The fixture adds table T. insert() runs in whatever transaction is running on conn.
 * committedRows() counts through a second attachment with the same params, so it sees only
 * committed rows. Only the scope that began a transaction ends it; leaving that scope without
 * commit rolls back.
 */
#include "FbTestBase.h"
#include "support/ChildTest.h"

#include "platform/firebird/FbBackend.h"
#include "platform/system/ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>

using namespace qolt::fb;

using qolt::sql::Transaction;
using qolt::sql::TransactionMode;

class FbTransactions : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        conn.executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    }
    void insert(int id)
    {
        Statement st(conn, QStringLiteral("INSERT INTO T (ID) VALUES (?)"));
        st.execute({id});
    }
    // Rows committed, as another attachment sees them.
    qint64 committedRows()
    {
        // A new attachment on each call. Its transaction is never committed, and it is destroyed
        // on return together with the statement and connection.
        Connection other;
        other.open(params);
        Transaction tr(other);
        Statement st(other, QStringLiteral("SELECT COUNT(*) FROM T"));
        st.execute();
        st.fetch();
        return st.value(0).toLongLong();
    }
};

TEST_F(FbTransactions, ScopeBeginsItsOwnCommitsExplicitlyAndRollsBackWhenLeft)
{
    {
        Transaction tr(conn);
        // owns() is true because nothing was running on conn when the scope began.
        EXPECT_TRUE(tr.owns());
        EXPECT_TRUE(conn.inTransaction());
        insert(1);
    } // an error or an early return
    // Leaving the scope without commit rolled back, so the other attachment sees no rows.
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(committedRows(), 0);
    {
        Transaction tr(conn);
        insert(2);
        tr.commit();
        EXPECT_FALSE(tr.isActive());
        EXPECT_FALSE(conn.inTransaction());
        // A committed scope is finished; a second commit throws std::logic_error rather than
        // FbError.
        EXPECT_THROW(tr.commit(), std::logic_error);
    }
    EXPECT_EQ(committedRows(), 1);
    {
        Transaction tr(conn);
        insert(3);
        tr.rollback();
        EXPECT_FALSE(conn.inTransaction());
    }
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(FbTransactions, ScopeJoinsARunningTransactionAndNeverEndsIt)
{
    // Over the connection and over a backend of the same connection alike.
    FbBackend backend(conn);
    // The first pass leaves the outer scope uncommitted, which rolls back and leaves T empty, so
    // the second pass can reuse IDs 10 to 12 and commit them.
    for (const bool outerCommits : {false, true}) {
        {
            Transaction outer(conn);
            {
                // A scope built on the backend joins the transaction running on conn: it does not
                // own it, and its commit leaves that transaction running.
                Transaction inner(backend);
                EXPECT_FALSE(inner.owns());
                backend.execute(QStringLiteral("INSERT INTO T (ID) VALUES (?)"), {10});
                inner.commit();
            }
            EXPECT_TRUE(conn.inTransaction());
            {
                Transaction inner(conn);
                insert(11);
            } // left uncommitted: the outer transaction is still running
            EXPECT_TRUE(conn.inTransaction());
            conn.executeImmediate(QStringLiteral("INSERT INTO T (ID) VALUES (12)"));
            EXPECT_TRUE(conn.inTransaction());  // a statement of its own joins as well
            // Three rows written, none committed, as seen from another attachment.
            EXPECT_EQ(committedRows(), 0);
            if (outerCommits)
                outer.commit();
        }
        EXPECT_FALSE(conn.inTransaction());
        // 3 rows (10, 11, 12) when the outer scope committed, and 0 when leaving it rolled them
        // back.
        EXPECT_EQ(committedRows(), outerCommits ? 3 : 0);
    }
}

TEST_F(FbTransactions, ReadOnlyScopeReadsCommittedRowsAndRefusesWrites)
{
    run(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));  // a transaction of its own, committed
    // This read-only scope stays open for the rest of the test, while the other attachment inserts
    // row 2 and commits.
    Transaction reading(conn, TransactionMode::ReadOnly);
    {
        Connection other;
        other.open(params);
        Transaction tr(other);
        Statement st(other, QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        st.execute();
        tr.commit();
    }
    FbBackend backend(conn);
    auto c = backend.select(QStringLiteral("SELECT COUNT(*) FROM T"));
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->value(0).toInt(), 2);  // read committed: the other attachment's row is seen
    c.reset();
    // The refused write leaves the read-only transaction running, so the commit below still
    // succeeds.
    EXPECT_THROW(insert(3), FbError);
    EXPECT_TRUE(conn.inTransaction());
    reading.commit();
    // Rows 1 and 2 only; the refused insert of 3 stored nothing.
    EXPECT_EQ(committedRows(), 2);
}

TEST_F(FbTransactions, ActionsAfterCommitRunOnlyOnceTheOwnerCommits)
{
    QStringList ran;
    conn.afterCommit([&] { ran << "outside"; });  // nothing running: at once
    EXPECT_EQ(ran, QStringList{"outside"});
    {
        Transaction tr(conn);
        // Registered in a scope that is then left uncommitted, so this action never runs, as the
        // final list shows.
        conn.afterCommit([&] { ran << "dropped"; });
    }
    {
        Transaction outer(conn);
        {
            Transaction inner(conn);
            conn.afterCommit([&] { ran << "inner"; });
            // The inner scope does not own the transaction, so its commit runs no actions; they
            // wait for the outer commit.
            inner.commit();
        }
        EXPECT_EQ(ran.size(), 1);
        outer.commit();
    }
    EXPECT_EQ(ran, (QStringList{"outside", "inner"}));
}

TEST_F(FbTransactions, BeginTwiceAndCommitWithoutTransactionAreRefused)
{
    // With nothing running, commit is refused; beginning while a transaction runs is refused too,
    // and rollback ends it.
    EXPECT_THROW(conn.commit(), FbError);
    conn.begin();
    EXPECT_THROW(conn.begin(), FbError);
    conn.rollback();
    EXPECT_FALSE(conn.inTransaction());
}

TEST_F(FbTransactions, ClosingRollsBackAndCreatingAnExistingDatabaseFails)
{
    conn.begin();
    insert(1);
    // Closing with a transaction running rolls it back, so the inserted row is never seen.
    conn.close();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_EQ(committedRows(), 0);
    // The fixture's database already exists at this path, so creating it fails; opening a file
    // that does not exist fails as well.
    EXPECT_THROW(Connection::createDatabase(params), FbError);
    ConnectionParams missing = params;
    missing.database = m_dir.filePath(QStringLiteral("NONE.FDB"));
    EXPECT_THROW(conn.open(missing), FbError);
}

// The absence of the client library is reported by load() and by open(). Run in a
// child process: in this one the library is already loaded.
TEST(FbClientLibrary, AbsenceIsReported)
{
    // Only the child has this variable set. It runs the checks and returns; the parent just
    // launches it and reads the result.
    if (qEnvironmentVariableIsSet("QOLT_FB_ABSENCE_CHILD")) {
        QString error;
        EXPECT_FALSE(ClientLibrary::load(&error));
        EXPECT_FALSE(ClientLibrary::isLoaded());
        // The error text names the library path given in QOLT_FBCLIENT.
        EXPECT_TRUE(error.contains(QStringLiteral("libfbclient-missing.so"))) << error.toStdString();
        Connection c;
        ConnectionParams p;
        p.database = QStringLiteral("/tmp/whatever.fdb");
        EXPECT_THROW(c.open(p), FbError);
        return;
    }
    QProcess child;
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QStringLiteral("QOLT_FB_ABSENCE_CHILD"), QStringLiteral("1"));
    // Points the client library at a path that does not exist, so loading fails in the child.
    env.insert(QStringLiteral("QOLT_FBCLIENT"), QStringLiteral("/nonexistent/libfbclient-missing.so"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    qolt::handOnlyStandardFiles(child);
    // The child is this same test program, filtered to this one test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FbClientLibrary.AbsenceIsReported")});
    // The child gets up to 60 seconds; one still running fails the test.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // A filter matching no test also exits with 0, so the summary line is checked to prove this
    // test actually ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}
