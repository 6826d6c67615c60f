#include "FbTestBase.h"
#include "platform/firebird/FbBackend.h"

using namespace qolt::fb;

class FbBackendTest : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        conn.executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
    }
};

TEST_F(FbBackendTest, WorksWithAndWithoutAnOpenTransaction)
{
    FbBackend db(conn);
    // Without a transaction each call commits on its own.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {i, QStringLiteral("n%1").arg(i)}), 1);
    EXPECT_FALSE(db.inTransaction());
    auto c = db.select(QStringLiteral("SELECT ID, NOME FROM T WHERE ID >= ? ORDER BY ID"), {2});
    EXPECT_FALSE(db.inTransaction());
    ASSERT_EQ(c->columns().size(), 2);
    EXPECT_EQ(c->columns()[1].name, "NOME");
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->value(0).toInt(), 2);
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->value(1).toString(), "n3");
    EXPECT_FALSE(c->next());

    // Inside one, calls take part in it and the caller decides.
    db.begin();
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE T SET NOME = ? WHERE ID > ?"), {QStringLiteral("z"), 1}), 2);
    auto a = db.select(QStringLiteral("SELECT NOME FROM T WHERE ID = ?"), {2});
    auto b = db.select(QStringLiteral("SELECT NOME FROM T WHERE ID = ?"), {1}); // same text, both open
    ASSERT_TRUE(a->next());
    ASSERT_TRUE(b->next());
    EXPECT_EQ(a->value(0).toString(), "z");
    EXPECT_EQ(b->value(0).toString(), "n1");
    a.reset();
    b.reset();
    EXPECT_TRUE(db.inTransaction());
    db.rollback();
    auto after = db.select(QStringLiteral("SELECT NOME FROM T WHERE ID = ?"), {2});
    ASSERT_TRUE(after->next());
    EXPECT_EQ(after->value(0).toString(), "n2");
}

TEST_F(FbBackendTest, FailedStatementWithoutTransactionLeavesNothingOpen)
{
    FbBackend db(conn);
    db.execute(QStringLiteral("INSERT INTO T VALUES (1, 'a')"));
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO T VALUES (1, 'b')")), FbError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_THROW(db.select(QStringLiteral("SELECT X FROM T")), FbError);
    EXPECT_FALSE(db.inTransaction());
    // The cached statement survives a reconnection by being prepared again.
    conn.close();
    conn.open(params);
    auto c = db.select(QStringLiteral("SELECT COUNT(*) FROM T"));
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->value(0).toLongLong(), 1);
}
