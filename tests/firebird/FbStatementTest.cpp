#include "FbTestBase.h"

using namespace qolt::fb;
using qolt::sql::Transaction;

TEST(FbNamedParameters, ConvertsNamesOutsideQuotesAndComments)
{
    struct Case { const char* in; const char* out; QStringList names; } cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b_2 OR A = :a", "SELECT * FROM T WHERE A = ? AND B = ? OR A = ?",
         {"A", "B_2", "A"}},
        {"SELECT ':X', \":Y\" FROM T WHERE C = ? AND D = :D", "SELECT ':X', \":Y\" FROM T WHERE C = ? AND D = ?",
         {"", "D"}},
        {"SELECT 'it''s :NOT' FROM T -- :NOPE\nWHERE X = :X /* :NO */", "SELECT 'it''s :NOT' FROM T -- :NOPE\nWHERE X = ? /* :NO */",
         {"X"}},
        {"SELECT 1 FROM T WHERE X = 1:2", "SELECT 1 FROM T WHERE X = 1:2", {}},
    };
    for (const auto& c : cases) {
        QStringList names;
        EXPECT_EQ(Statement::convertNamedParameters(c.in, &names), QString(c.out)) << c.in;
        EXPECT_EQ(names, c.names) << c.in;
    }
}

class FbStatements : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        conn.executeImmediate(QStringLiteral("CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40) NOT NULL,"
                                             " VALOR NUMERIC(15,2))"));
        conn.executeImmediate(QStringLiteral("CREATE TABLE F (ID INTEGER NOT NULL PRIMARY KEY,"
                                             " PAI INTEGER REFERENCES P (ID))"));
        // SUSPEND hands out one row per loop pass, so SERIE(3) yields (1,2), (2,4) and (3,6).
        conn.executeImmediate(QStringLiteral(
            "CREATE PROCEDURE SERIE (N INTEGER) RETURNS (I INTEGER, DOBRO INTEGER) AS\n"
            "BEGIN I = 1; WHILE (I <= :N) DO BEGIN DOBRO = I * 2; SUSPEND; I = I + 1; END END"));
    }
};

TEST_F(FbStatements, NamedParameterUsedTwice)
{
    // The two values fill the two uses of :ID by position, inserting ID 7 with NOME 'N7'.
    run(QStringLiteral("INSERT INTO P (ID, NOME) VALUES (:ID, 'N' || :ID)"), {7, 7});
    Transaction tr(conn);
    Statement st(conn, QStringLiteral("SELECT NOME FROM P WHERE ID = :id OR ID = :ID + 100 OR NOME = :nome"));
    // Three placeholders, although :id and :ID are one name: the count is of uses. Binding "Id"
    // then sets both, so names match regardless of case.
    EXPECT_EQ(st.paramCount(), 3);
    st.bind(QStringLiteral("Id"), 7);
    st.bind(QStringLiteral("NOME"), QStringLiteral("none"));
    // With 7 bound, the second condition asks for ID 107 and the third for NOME 'none'; only the
    // row inserted above matches.
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toString(), "N7");
    // A name the statement does not use is refused rather than ignored.
    EXPECT_THROW(st.bind(QStringLiteral("OUTRO"), 1), FbError);
}

TEST_F(FbStatements, PreparedOnceExecutedManyTimes)
{
    Transaction tr(conn);
    // Prepared once; each pass rebinds all three names and executes again. Decimal::fromScaled(i,
    // 2) is i hundredths, so row 500 holds 5.00.
    Statement ins(conn, QStringLiteral("INSERT INTO P (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)"));
    for (int i = 1; i <= 500; ++i) {
        ins.bind(QStringLiteral("ID"), i);
        ins.bind(QStringLiteral("NOME"), QStringLiteral("P%1").arg(i));
        ins.bind(QStringLiteral("VALOR"), QVariant::fromValue(qolt::Decimal::fromScaled(i, 2)));
        ins.execute();
        ASSERT_EQ(ins.rowsAffected(), 1);
    }
    Statement sel(conn, QStringLiteral("SELECT COUNT(*), SUM(VALOR) FROM P WHERE ID <= ?"));
    for (int n : {10, 500}) {
        sel.execute({n});
        ASSERT_TRUE(sel.fetch());
        EXPECT_EQ(sel.value(0).toLongLong(), n);
        // VALOR of row i is i hundredths, so IDs 1..n sum to n(n+1)/2 hundredths: 55 gives 0.55
        // for n = 10, and 125250 gives 1252.50 for n = 500.
        EXPECT_EQ(sel.value(1).value<qolt::Decimal>(), qolt::Decimal::fromScaled(qint64(n) * (n + 1) / 2, 2));
    }
    // Executing again while rows remain unread closes the old cursor first.
    Statement all(conn, QStringLiteral("SELECT ID FROM P ORDER BY ID"));
    all.execute();
    ASSERT_TRUE(all.fetch());
    // The fetch after the second execute must return ID 1 again, not 2, so the result set started
    // over.
    all.execute();
    ASSERT_TRUE(all.fetch());
    EXPECT_EQ(all.value(0).toInt(), 1);

    Statement upd(conn, QStringLiteral("UPDATE P SET VALOR = VALOR + 1 WHERE ID > ?"));
    // IDs 451 to 500 satisfy ID > 450, hence 50 rows; the delete then takes IDs 1 to 100.
    upd.execute({450});
    EXPECT_EQ(upd.rowsAffected(), 50);
    Statement del(conn, QStringLiteral("DELETE FROM P WHERE ID <= ?"));
    del.execute({100});
    EXPECT_EQ(del.rowsAffected(), 100);
    tr.commit();
}

TEST_F(FbStatements, SelectableProcedureAndReturning)
{
    Transaction tr(conn);
    // In descending order SERIE(3) gives DOBRO 6, 4, 2. The column is looked up as lower-case
    // dobro, so value(name) ignores case.
    Statement sp(conn, QStringLiteral("SELECT I, DOBRO FROM SERIE(?) ORDER BY I DESC"));
    sp.execute({3});
    QList<int> got;
    while (sp.fetch())
        got << sp.value(QStringLiteral("dobro")).toInt();
    EXPECT_EQ(got, QList<int>({6, 4, 2}));

    // RETURNING turns the insert into one row that must be fetched: ID 4 gives 40, a second fetch
    // finds nothing, and rowsAffected still reports the one insert.
    Statement ret(conn, QStringLiteral("INSERT INTO P (ID, NOME) VALUES (?, ?) RETURNING ID * 10"));
    ret.execute({4, QStringLiteral("x")});
    ASSERT_TRUE(ret.fetch());
    EXPECT_EQ(ret.value(0).toInt(), 40);
    EXPECT_FALSE(ret.fetch());
    EXPECT_EQ(ret.rowsAffected(), 1);
}

TEST_F(FbStatements, EngineErrorsCarryCodesAndTexts)
{
    run(QStringLiteral("INSERT INTO P (ID, NOME) VALUES (1, 'A')"));
    // code is the first status code expected. alsoCode must appear somewhere in the error: for an
    // unknown table or column the first code is the generic DSQL one, and the specific one follows
    // it.
    struct Case { QString sql; QVariantList params; long code; long alsoCode; const char* text; } cases[] = {
        {"INSERT INTO P (ID, NOME) VALUES (?, 'B')", {1}, gds::UniqueKey, gds::UniqueKey,
         "violation of PRIMARY or UNIQUE KEY constraint"},
        {"INSERT INTO F (ID, PAI) VALUES (1, ?)", {99}, gds::ForeignKey, gds::ForeignKey, "violation of FOREIGN KEY constraint"},
        {"INSERT INTO P (ID, NOME) VALUES (2, ?)", {QVariant()}, gds::NotValid, gds::NotValid, "validation error"},
        {"SELECT * FROM NAO_EXISTE", {}, gds::DsqlError, gds::TableUnknown, "Table unknown"},
        {"SELECT NAO_EXISTE FROM P", {}, gds::DsqlError, gds::ColumnUnknown, "Column unknown"},
    };
    for (const auto& c : cases) {
        try {
            // run's Transaction scope is left by the throw without commit, so the check after the
            // catch expects no transaction running.
            run(c.sql, c.params);
            ADD_FAILURE() << "no error for " << c.sql.toStdString();
        } catch (const FbError& e) {
            EXPECT_EQ(e.gdsCode(), c.code) << e.message().toStdString();
            EXPECT_TRUE(e.hasCode(c.alsoCode)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
            EXPECT_NE(e.sqlCode(), 0);
            // what() must carry the same text as message().
            EXPECT_TRUE(QString::fromStdString(e.what()) == e.message());
        }
        EXPECT_FALSE(conn.inTransaction()); // the failed unit of work was rolled back
    }
    try {
        run(QStringLiteral("INSERT INTO P (ID, NOME) VALUES (1, 'B')"));
    } catch (const FbError& e) {
        // The duplicate of the row inserted at the start must report sqlCode -803, and a message
        // spread over several lines.
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_TRUE(e.message().contains('\n'));
    }
}

TEST_F(FbStatements, ExecuteNeedsATransactionAndEveryParameter)
{
    Statement st(conn, QStringLiteral("INSERT INTO P (ID, NOME) VALUES (?, ?)"));
    // No transaction is running yet, so execute is refused even with every value given.
    EXPECT_THROW(st.execute({1, "a"}), FbError);
    Transaction tr(conn);
    // clearBindings drops the earlier values; with only the first of two parameters bound, execute
    // is refused.
    st.clearBindings();
    st.bind(0, 1);
    EXPECT_THROW(st.execute(), FbError);
    // bindAll needs exactly one value per parameter; one value for two is refused.
    EXPECT_THROW(st.bindAll({1}), FbError);
}

TEST_F(FbStatements, ClosingTheConnectionReleasesStatements)
{
    Statement st(conn, QStringLiteral("SELECT ID FROM P"));
    // Closing the connection invalidates statements made on it, and later use throws FbError.
    conn.close();
    EXPECT_FALSE(st.isValid());
    EXPECT_THROW(st.execute(), FbError);
}

TEST_F(FbStatements, PlanNamesHowEachTableIsRead)
{
    Transaction tr(conn);
    // The key of a table is read through its index; a column without one in full.
    const struct {
        const char* sql;
        const char* contains;
        const char* absent;
    } cases[] = {
        {"SELECT NOME FROM P WHERE ID = ?", "PLAN (P INDEX (", "NATURAL"},
        {"SELECT NOME FROM P WHERE NOME = ?", "PLAN (P NATURAL)", "INDEX"},
        {"SELECT F.ID FROM P INNER JOIN F ON F.PAI = P.ID WHERE P.ID = ?", "F INDEX (", "NATURAL"},
    };
    for (const auto& c : cases) {
        // The plan is read from a statement that is only prepared, never executed, so a temporary
        // is enough. The primary key gives P.ID an index and the foreign key gives F.PAI one; NOME
        // has none, so it is read NATURAL.
        const QString plan = Statement(conn, QString::fromLatin1(c.sql)).plan();
        EXPECT_TRUE(plan.contains(QLatin1String(c.contains))) << c.sql << " -> " << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String(c.absent))) << c.sql << " -> " << plan.toStdString();
    }
}
