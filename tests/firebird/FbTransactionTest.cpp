#include "FbTestBase.h"

#include <QCoreApplication>
#include <QProcess>

using namespace qolt::fb;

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
        Connection other;
        other.open(params);
        Transaction tr(other);
        Statement st(other, QStringLiteral("SELECT COUNT(*) FROM T"));
        st.execute();
        st.fetch();
        return st.value(0).toLongLong();
    }
};

TEST_F(FbTransactions, ScopeStartsItsOwnAndRollsBackWhenLeftUncommitted)
{
    {
        Transaction tr(conn);
        EXPECT_FALSE(tr.adopted());
        EXPECT_TRUE(conn.inTransaction());
        insert(1);
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(committedRows(), 0);
    {
        Transaction tr(conn);
        insert(2);
        tr.commit();
        EXPECT_FALSE(tr.isActive());
        EXPECT_THROW(tr.commit(), FbError);
    }
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(FbTransactions, ScopeAdoptsAnOpenTransactionAndEndsIt)
{
    conn.begin();
    insert(1);
    {
        Transaction tr(conn);
        EXPECT_TRUE(tr.adopted());
        insert(2);
        tr.commit();
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(committedRows(), 2);

    conn.begin();
    insert(3);
    {
        Transaction tr(conn);
        EXPECT_TRUE(tr.adopted());
    } // left without commit: the adopted work is rolled back as well
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(committedRows(), 2);
}

TEST_F(FbTransactions, ScopeLeavesALaterTransactionAlone)
{
    conn.begin();
    {
        Transaction tr(conn);
        conn.commit(); // someone ended it inside the scope ...
        conn.begin();  // ... and started another one
        insert(9);
    }
    EXPECT_TRUE(conn.inTransaction());
    conn.commit();
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(FbTransactions, BeginTwiceAndCommitWithoutTransactionAreRefused)
{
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
    conn.close();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_EQ(committedRows(), 0);
    EXPECT_THROW(Connection::createDatabase(params), FbError);
    ConnectionParams missing = params;
    missing.database = m_dir.filePath(QStringLiteral("NONE.FDB"));
    EXPECT_THROW(conn.open(missing), FbError);
}

// The absence of the client library is reported by load() and by open(). Run in a
// child process: in this one the library is already loaded.
TEST(FbClientLibrary, AbsenceIsReported)
{
    if (qEnvironmentVariableIsSet("QOLT_FB_ABSENCE_CHILD")) {
        QString error;
        EXPECT_FALSE(ClientLibrary::load(&error));
        EXPECT_FALSE(ClientLibrary::isLoaded());
        EXPECT_TRUE(error.contains(QStringLiteral("libfbclient-missing.so"))) << error.toStdString();
        Connection c;
        ConnectionParams p;
        p.database = QStringLiteral("/tmp/whatever.fdb");
        EXPECT_THROW(c.open(p), FbError);
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOLT_FB_ABSENCE_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QOLT_FBCLIENT"), QStringLiteral("/nonexistent/libfbclient-missing.so"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FbClientLibrary.AbsenceIsReported")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}
