/*
 * Tests ClientDataSet against a real SQLite file through SqliteTestBackend, which records each
 * statement it is sent (bound values after " | ") and counts commits and rollbacks. The fixture
 * opens the dataset through a named parameter; each test edits rows in the dataset's change log,
 * calls applyUpdates, and checks the statements sent, the table's rows, the transaction state and
 * how many changes remain logged. Cases cover success, rows changed by another user, engine
 * errors, applies inside a caller's transaction, refused names, and the parameter and name
 * helpers.
 */
#include "SqliteTestBackend.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/SqlParams.h"
#include "platform/sql/Transaction.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "QtPrinters.h"
#include <gtest/gtest.h>

using namespace qolt;
using sql::FieldKind;

namespace {

// A real SQLite file with table ENTIDADE (EMPRESA key, NOME unique, COD_VUK, VALOR as text).
struct Entidades : ::testing::Test {
    // Holds the database file, which is removed when the test's fixture goes away.
    QTemporaryDir dir;
    std::unique_ptr<SqliteTestBackend> db;
    ClientDataSet ds{QStringLiteral("CdsEntidade")};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<SqliteTestBackend>(dir.filePath("teste.db"));
        db->execute("CREATE TABLE ENTIDADE (EMPRESA INTEGER PRIMARY KEY, NOME VARCHAR(80) NOT NULL UNIQUE, "
                    "COD_VUK VARCHAR(10), VALOR VARCHAR(20))");
        db->execute("INSERT INTO ENTIDADE VALUES (1, 'PREFEITURA', '0001', '10.50')");
        db->execute("INSERT INTO ENTIDADE VALUES (2, 'CAMARA', NULL, NULL)");
        db->execute("INSERT INTO ENTIDADE VALUES (3, 'FUNDO', '0003', '0.00')");
        // Forgets the setup statements so the tests see only those the dataset sends.
        db->statements.clear();

        FieldDef empresa;
        empresa.name = "EMPRESA";
        empresa.kind = FieldKind::Integer;
        empresa.flags.inKey = true;
        ds.addFieldDef(empresa);
        ds.addField("NOME", FieldKind::String, 80, true);
        ds.addField("COD_VUK", FieldKind::String, 10);
        // VALOR is text in the table but a decimal here, so '10.50' reads as a Decimal and a typed
        // "1234,56" is written as 1234.56.
        ds.addDecimalField("VALOR", 15, 2);
        ds.setBackend(db.get());
        ds.setCommandText("SELECT * FROM ENTIDADE WHERE EMPRESA >= :MINIMO ORDER BY EMPRESA");
        // Set in lower case for :MINIMO, so parameter names must match regardless of case.
        ds.setParam("minimo", 1);
        ds.open();
    }

    // Rows of the table as "EMPRESA:NOME:COD_VUK:VALOR", in key order.
    QStringList tableRows()
    {
        QStringList out;
        auto cur = db->select("SELECT EMPRESA, NOME, COD_VUK, VALOR FROM ENTIDADE ORDER BY EMPRESA");
        while (cur->next()) {
            QStringList parts;
            for (int i = 0; i < 4; ++i)
                parts << (cur->value(i).isValid() ? cur->value(i).toString() : QStringLiteral("NULL"));
            out << parts.join(':');
        }
        return out;
    }

    void setNome(int empresa, const QString& nome)
    {
        // An ASSERT in a void helper returns only from the helper, and the calling test goes on.
        ASSERT_TRUE(ds.locate("EMPRESA", empresa));
        ds.edit();
        ds.fieldByName("NOME").setAsString(nome);
        ds.post();
    }
};

TEST_F(Entidades, OpenSelectsThroughBoundParametersIntoDeclaredFields)
{
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(db->statements.last(), "SELECT * FROM ENTIDADE WHERE EMPRESA >= ? ORDER BY EMPRESA");
    ASSERT_TRUE(ds.locate("EMPRESA", 1));
    EXPECT_EQ(ds.fieldByName("valor").asDecimal(), Decimal::parse("10.50"));
    ASSERT_TRUE(ds.locate("EMPRESA", 2));
    EXPECT_TRUE(ds.fieldByName("COD_VUK").isNull());

    // A value with an apostrophe selects as typed; nothing is pasted into the text.
    db->execute("INSERT INTO ENTIDADE VALUES (4, 'D''AVILA', NULL, NULL)");
    ds.close();
    // The name in the line comment and the quoted ':x' are not parameters; only :nome is bound.
    ds.setCommandText("select * from ENTIDADE where NOME = :nome -- :NAO_E_PARAMETRO\n and ':x' = ':x'");
    ds.setParam("NOME", "D'AVILA");
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName("EMPRESA").asInteger(), 4);
}

TEST_F(Entidades, SuccessfulApplyWritesAllKindsOfChangeCommitsAndMerges)
{
    setNome(1, "PREFEITURA MUNICIPAL D'OESTE");
    ASSERT_TRUE(ds.locate("EMPRESA", 3));
    ds.remove();
    ds.append();
    ds.fieldByName("EMPRESA").setValue(5);
    ds.fieldByName("NOME").setAsString("O'Brien & Cia; DROP TABLE ENTIDADE");
    ds.fieldByName("VALOR").setAsString("1234,56");
    ds.post();
    ASSERT_EQ(ds.changeCount(), 3);

    // maxErrors 0, and no row fails, so all three changes commit in one transaction.
    EXPECT_EQ(ds.applyUpdates(0), 0);
    const QStringList sent = db->statements;
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(db->commits, 1);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(tableRows(), (QStringList{"1:PREFEITURA MUNICIPAL D'OESTE:0001:10.50", "2:CAMARA:NULL:NULL",
                                        "5:O'Brien & Cia; DROP TABLE ENTIDADE:NULL:1234.56"}));
    // The where-all clause compares every loaded column; NULLs as IS NULL. Only changed columns are set.
    ASSERT_GE(sent.size(), 3);
    // The last three statements follow the order of the change log: update, delete, insert. The
    // insert lists only columns that have values, so COD_VUK is left out.
    EXPECT_EQ(sent.at(sent.size() - 3),
              "UPDATE ENTIDADE SET NOME = ? WHERE EMPRESA = ? AND NOME = ? AND COD_VUK = ? AND VALOR = ? | "
              "PREFEITURA MUNICIPAL D'OESTE|1|PREFEITURA|0001|10.50");
    EXPECT_EQ(sent.at(sent.size() - 2), "DELETE FROM ENTIDADE WHERE EMPRESA = ? AND NOME = ? AND COD_VUK = ? AND "
                                        "VALOR = ? | 3|FUNDO|0003|0.00");
    EXPECT_EQ(sent.last(), "INSERT INTO ENTIDADE (EMPRESA, NOME, VALOR) VALUES (?, ?, ?) | "
                                     "5|O'Brien & Cia; DROP TABLE ENTIDADE|1234.56");

    // Key-only mode identifies the row by the key alone.
    ds.setUpdateMode(ClientDataSet::UpdateMode::WhereKeyOnly);
    setNome(2, "CAMARA MUNICIPAL");
    // A maxErrors of -1 lets the apply go on past failed rows.
    EXPECT_EQ(ds.applyUpdates(-1), 0);
    EXPECT_EQ(db->statements.last(), "UPDATE ENTIDADE SET NOME = ? WHERE EMPRESA = ? | CAMARA MUNICIPAL|2");
}

TEST_F(Entidades, RowChangedByAnotherUserIsReconciledAndNothingIsWritten)
{
    setNome(1, "NOVO NOME");
    setNome(2, "OUTRO");
    // Changes row 2 behind the dataset's back, so its where-all update matches no row.
    db->execute("UPDATE ENTIDADE SET COD_VUK = '9999' WHERE EMPRESA = 2");  // someone else's change
    const QStringList before = tableRows();

    QStringList seen;
    ds.setOnReconcileError([&](const QString& message, const UpdateRow& row) {
        seen << message + " / " + row.value("NOME").toString() + " / " + row.oldValue("NOME").toString();
        return ReconcileAction::Skip;
    });
    // The return value counts the rows that failed.
    EXPECT_EQ(ds.applyUpdates(-1), 1);
    EXPECT_EQ(seen, (QStringList{"Record not found or changed by another user / OUTRO / CAMARA"}));
    EXPECT_EQ(tableRows(), before);  // row 1's update was rolled back too
    EXPECT_EQ(db->rollbacks, 1);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(ds.changeCount(), 2);  // the log is kept for a corrected retry
    ASSERT_TRUE(ds.locate("EMPRESA", 2));
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "OUTRO");
}

TEST_F(Entidades, EngineErrorRollsBackTheWholeApplyAndKeepsTheLog)
{
    setNome(1, "ALTERADA");
    ds.append();
    ds.fieldByName("EMPRESA").setValue(7);
    ds.fieldByName("NOME").setAsString("CAMARA");  // violates UNIQUE(NOME)
    ds.post();
    ds.append();
    ds.fieldByName("EMPRESA").setValue(8);
    ds.fieldByName("NOME").setAsString("OITO");
    ds.post();
    const QStringList before = tableRows();

    // No handler: the default skips, counts and goes on with the next rows.
    EXPECT_EQ(ds.applyUpdates(-1), 1);
    EXPECT_EQ(tableRows(), before);
    EXPECT_EQ(ds.changeCount(), 3);

    // maxErrors 0 stops at the first failed row: row 8 is never sent.
    const int sent = int(db->statements.size());
    EXPECT_EQ(ds.applyUpdates(0), 1);
    EXPECT_EQ(db->statements.size(), sent + 2);

    // Cancel drops the failed row's change; the next apply then succeeds.
    ds.setOnReconcileError([](const QString& message, const UpdateRow& row) {
        EXPECT_TRUE(message.contains("UNIQUE", Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_EQ(row.kind, UpdateRow::Kind::Insert);
        return ReconcileAction::Cancel;
    });
    EXPECT_EQ(ds.applyUpdates(-1), 1);
    // Cancel drops row 7's insert, leaving the log with row 1's update and row 8's insert.
    EXPECT_EQ(ds.changeCount(), 2);
    EXPECT_FALSE(ds.locate("EMPRESA", 7));
    EXPECT_EQ(ds.applyUpdates(-1), 0);
    EXPECT_EQ(tableRows(), (QStringList{"1:ALTERADA:0001:10.50", "2:CAMARA:NULL:NULL", "3:FUNDO:0003:0.00",
                                        "8:OITO:NULL:NULL"}));
}

TEST_F(Entidades, InsideTheCallersScopeTheApplyReportsAndTheCallerDecides)
{
    // Success: the writes join the caller's work; nothing is committed or
    // merged until the caller commits.
    {
        // The apply finds this open transaction and joins it instead of starting and committing
        // its own.
        sql::Transaction caller(*db);
        db->execute("UPDATE ENTIDADE SET COD_VUK = 'X' WHERE EMPRESA = 3");
        setNome(1, "P1");
        EXPECT_EQ(ds.applyUpdates(-1), 0);
        EXPECT_TRUE(db->inTransaction());
        EXPECT_EQ(db->commits, 0);
        // The change stays logged until the caller commits, and only then is merged.
        EXPECT_EQ(ds.changeCount(), 1);
        caller.commit();
    }
    EXPECT_EQ(db->commits, 1);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(tableRows().first(), "1:P1:0001:10.50");
    EXPECT_EQ(tableRows().last(), "3:FUNDO:X:0.00");

    // A failed apply leaves the transaction open; the caller's scope rolls it
    // back with the caller's own work, and the change log is kept.
    const QStringList before = tableRows();
    {
        sql::Transaction caller(*db);
        db->execute("UPDATE ENTIDADE SET COD_VUK = 'Y' WHERE EMPRESA = 3");
        setNome(2, "CAMARA NOVA");
        ds.append();
        ds.fieldByName("EMPRESA").setValue(1);  // duplicate primary key
        ds.fieldByName("NOME").setAsString("DUP");
        ds.post();
        EXPECT_EQ(ds.applyUpdates(-1), 1);
        EXPECT_TRUE(db->inTransaction());
        EXPECT_EQ(db->rollbacks, 0);
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->rollbacks, 1);
    EXPECT_EQ(tableRows(), before);
    // Still logged: row 2's update and the duplicate insert.
    EXPECT_EQ(ds.changeCount(), 2);

    // A successful apply whose caller then fails is kept pending as well, and
    // goes through on the next apply.
    ASSERT_TRUE(ds.locate("NOME", "DUP"));
    // Removing a row that was inserted but never applied takes its insert out of the log, leaving
    // only row 2's update.
    ds.remove();
    {
        sql::Transaction caller(*db);
        EXPECT_EQ(ds.applyUpdates(-1), 0);
        caller.rollback();
    }
    EXPECT_EQ(tableRows(), before);
    // The caller's rollback undid the update, so it stays logged and goes through on the next
    // apply.
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.applyUpdates(-1), 0);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(tableRows().at(1), "2:CAMARA NOVA:NULL:NULL");
}

TEST_F(Entidades, UnsafeNamesAreRefusedBeforeAnyStatement)
{
    setNome(1, "P1");
    // Not a plain identifier, so the apply must throw before it opens a transaction or sends any
    // statement.
    ds.setUpdateTableName("ENTIDADE; DELETE FROM ENTIDADE");
    try {
        ds.applyUpdates(-1);
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), "Invalid name 'ENTIDADE; DELETE FROM ENTIDADE'");
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(tableRows().size(), 3);
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST(SqlParams, NamedAndPositionalParametersBecomeBoundPlaceholders)
{
    const QHash<QString, QVariant> named{{"NOME", "x'y"}, {"ANO", 2016}};
    // Named parameters match regardless of case, and the same name may bind more than once. A ?
    // takes the next positional value, here 42. Names inside quotes or comments are left as they
    // are.
    const BoundStatement st = bindParameters(
        "SELECT ':NOME', \"A:B\" FROM T /* :ANO */ WHERE NOME = :nome AND ANO = :Ano AND X = ? AND N = :NOME", named,
        {42});
    EXPECT_EQ(st.sql, "SELECT ':NOME', \"A:B\" FROM T /* :ANO */ WHERE NOME = ? AND ANO = ? AND X = ? AND N = ?");
    EXPECT_EQ(st.params, (QVariantList{"x'y", 2016, 42, "x'y"}));
    // A named parameter with no value throws, and so does a ? with no positional value left.
    EXPECT_THROW(bindParameters("SELECT * FROM T WHERE A = :FALTA", named), DatabaseError);
    EXPECT_THROW(bindParameters("SELECT * FROM T WHERE A = ?", named), DatabaseError);

    // The FROM inside the parenthesized subquery and the 'from X' inside the string are skipped.
    EXPECT_EQ(firstTableAfterFrom("select a, (select max(b) from OUTRA) from TABEMPRESA order by NOME"), "TABEMPRESA");
    EXPECT_EQ(firstTableAfterFrom("SELECT 'from X' FROM\r\n  XMLFORFILES WHERE NOMEARQUIVO = :NOME"), "XMLFORFILES");
    // A plain identifier starts with a letter and holds only ASCII letters, digits, _ and $.
    EXPECT_TRUE(isPlainIdentifier("COD_VUK$1"));
    EXPECT_FALSE(isPlainIdentifier("1A"));
    EXPECT_FALSE(isPlainIdentifier("A B"));
    EXPECT_FALSE(isPlainIdentifier("AÇÃO"));
}

} // namespace
