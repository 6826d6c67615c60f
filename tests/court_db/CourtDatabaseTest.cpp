#include "court_db_export/CourtDatabase.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "platform/money/Decimal.h"
#include "platform/sql/Transaction.h"
#include "support/NoiseBytes.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using qolt::Decimal;
using qolt::courtdb::CourtDatabase;
using qolt::courtdb::CourtDbError;
using qolt::courtdb::CourtRows;
using qolt::fixtures::CourtDatabaseBuilder;
using qolt::sql::FieldKind;

namespace {

class CourtDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = tmp.filePath(QStringLiteral("karu.db"));
        CourtDatabaseBuilder::create(path);
    }

    // Every row of a table, in a fixed order, as text (for before/after comparisons).
    static QList<QVariantList> contents(CourtDatabase& db, const QString& sqlOrdered)
    {
        const CourtRows rows = db.selectRows(sqlOrdered);
        QList<QVariantList> out;
        for (int r = 0; r < rows.size(); ++r)
            out.append(rows.row(r));
        return out;
    }

    QTemporaryDir tmp;
    QString path;
    QSqlDatabase holder; // a second program's connection, where a test needs one
};

QString insert05()
{
    return QStringLiteral("INSERT INTO TABANEXO05MOVIMENTO (bimreferencia, campo, em31dezanoanterior, bimanterior, bimatual) "
                          "VALUES (?, ?, ?, ?, ?)");
}

} // namespace

TEST(CourtDbOpen, RefusesWhatIsNoExistingDatabaseFileAndCreatesNothing)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir(QStringLiteral("pasta.db"));
    QFile text(tmp.filePath(QStringLiteral("texto.db")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("isto não é um banco de dados, apenas texto comum que ocupa mais de cem bytes ............................");
    text.close();
    QFile mdb(tmp.filePath(QStringLiteral("Karu.mdb")));
    ASSERT_TRUE(mdb.open(QIODevice::WriteOnly));
    mdb.close();

    const QStringList entriesBefore = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const struct { QString path; bool driverSpeaks; } cases[] = {
        {tmp.filePath(QStringLiteral("faltando.db")), false},
        {tmp.filePath(QStringLiteral("sub/faltando.db")), false},
        {tmp.filePath(QStringLiteral("pasta.db")), false},
        {QStringLiteral("   "), false},
        {tmp.filePath(QStringLiteral("texto.db")), true},
        // No Microsoft Access driver on this platform: the driver's own refusal.
        {tmp.filePath(QStringLiteral("Karu.mdb")), QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CourtDatabase db;
        try {
            db.open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const CourtDbError& e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_EQ(!e.driverText().isEmpty(), c.driverSpeaks) << e.message().toStdString();
        }
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(QSqlDatabase::contains(db.connectionName()));
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entriesBefore);
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("pasta.db"))).isDir());
    EXPECT_EQ(QFileInfo(tmp.filePath(QStringLiteral("Karu.mdb"))).size(), 0);
}

TEST_F(CourtDb, EachInstanceHasItsOwnConnectionRemovedOnClose)
{
    QString firstName;
    {
        CourtDatabase a(path);
        CourtDatabase b(path);
        firstName = a.connectionName();
        EXPECT_NE(a.connectionName(), b.connectionName());
        EXPECT_TRUE(QSqlDatabase::contains(a.connectionName()));
        EXPECT_TRUE(QSqlDatabase::contains(b.connectionName()));
        b.close();
        EXPECT_FALSE(QSqlDatabase::contains(b.connectionName()));
        EXPECT_TRUE(a.isOpen());
        // A path written the Windows way, in another case, finds the same file.
        CourtDatabase c(tmp.path() + QStringLiteral("\\KARU.DB"));
        EXPECT_EQ(c.path(), path);
    }
    EXPECT_FALSE(QSqlDatabase::contains(firstName));
}

TEST_F(CourtDb, ReopensOnDemandAfterCloseButNeverRecreatesAVanishedFile)
{
    CourtDatabase db(path);
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO banco (codfebraban) VALUES (?)"), {QStringLiteral("756")}), 1);
    EXPECT_TRUE(db.isOpen());
    db.close();
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM banco WHERE codfebraban = ?"), {QStringLiteral("756")}),
              QVariant(qint64(1)));

    db.close();
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_THROW(db.selectRows(QStringLiteral("SELECT * FROM banco")), CourtDbError);
    EXPECT_FALSE(QFileInfo::exists(path));

    CourtDatabase never;
    EXPECT_THROW(never.execute(QStringLiteral("SELECT 1")), CourtDbError);
}

TEST_F(CourtDb, BoundTextIsStoredAsTypedAndComparedWithoutRegardToCase)
{
    CourtDatabase db(path);
    const QString tricky = QStringLiteral("D'Ávila'); DELETE FROM banco; -- \"x\" :nome ?");
    db.execute(QStringLiteral("INSERT INTO TABANEXO11MUNCAMPOS (Campo, Descricao) VALUES (?, ?)"), {900, tricky});
    db.execute(QStringLiteral("INSERT INTO TABANEXO11MUNCAMPOS (Campo, Descricao) VALUES (:campo, :descricao)"),
               QVariantMap{{QStringLiteral("campo"), 901}, {QStringLiteral(":descricao"), QStringLiteral("Recursos Próprios")}});

    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT Descricao FROM TABANEXO11MUNCAMPOS WHERE Campo = ?"), {900}).toString(), tricky);
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT Campo FROM TABANEXO11MUNCAMPOS WHERE Descricao = :d"),
                             QVariantMap{{QStringLiteral("d"), tricky}}), QVariant(900));
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM banco")).toLongLong(),
              CourtDatabaseBuilder::bankCodes().size());

    // Text compares without regard to the case of ASCII letters (SQLite's NOCASE
    // leaves accented letters as they are); names of tables and columns too.
    const struct { const char* sql; QVariantList params; int expected; } cases[] = {
        {"SELECT Campo FROM tabanexo11muncampos WHERE descricao = ?", {QStringLiteral("RECURSOS PRóPRIOS")}, 1},
        {"SELECT Campo FROM TABANEXO11MUNCAMPOS WHERE Descricao = ?", {QStringLiteral("recursos próprios")}, 1},
        {"SELECT Campo FROM TABANEXO11MUNCAMPOS WHERE Descricao LIKE ?", {QStringLiteral("recursos%")}, 1},
        {"SELECT Campo FROM TABANEXO11MUNCAMPOS WHERE Descricao = ?", {QStringLiteral("Recursos Proprios")}, 0},
        {"SELECT Campo FROM TABANEXO11MUNCAMPOS WHERE Descricao IN (?, ?)", {QStringLiteral("x"), QStringLiteral("RECURSOS PRóPRIOS")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db.selectRows(QString::fromLatin1(c.sql), c.params).size(), c.expected);
    }
    db.execute(QStringLiteral("INSERT INTO TABANEXO26contabancaria (bimestre_referencia, numero_agencia) VALUES (?, ?)"),
               {QStringLiteral("2016AB"), QStringLiteral("0001")});
    const CourtRows rows = db.selectRows(
        QStringLiteral("SELECT * FROM tabanexo26CONTABANCARIA WHERE Bimestre_Referencia = ?"), {QStringLiteral("2016ab")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("NUMERO_AGENCIA")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(rows.value(0, QStringLiteral("idAnexo26ContaBancaria")), QVariant(1));
    EXPECT_THROW(rows.value(0, QStringLiteral("nao_existe")), CourtDbError);
}

TEST_F(CourtDb, AmountsComeBackExactlyAsWritten)
{
    CourtDatabase db(path);
    const QStringList amounts = {"-142795.70", "0.01", "-0.0001", "99999999999999.99", "123456789012345.6789", "0.00", "7"};
    int campo = 0;
    for (const QString& a : amounts)
        db.execute(insert05(), {QStringLiteral("201603"), ++campo, QVariant::fromValue(Decimal::parse(a)), QVariant(), 0});

    const CourtRows rows = db.selectRows(QStringLiteral(
        "SELECT campo, em31dezanoanterior, typeof(em31dezanoanterior) AS t, bimanterior, bimatual "
        "FROM TABANEXO05MOVIMENTO ORDER BY campo"));
    ASSERT_EQ(rows.size(), amounts.size());
    EXPECT_EQ(rows.columns().at(1).kind, FieldKind::Decimal);
    EXPECT_EQ(rows.columns().at(1).precision, 19);
    EXPECT_EQ(rows.columns().at(1).scale, 4);
    EXPECT_EQ(rows.columns().at(1).table, QStringLiteral("TABANEXO05MOVIMENTO"));
    for (int r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(amounts.at(r).toStdString());
        const QVariant v = rows.value(r, 1);
        ASSERT_EQ(v.metaType(), QMetaType::fromType<Decimal>());
        EXPECT_EQ(v.value<Decimal>().toString(), amounts.at(r));
        EXPECT_EQ(rows.value(r, QStringLiteral("t")).toString(), QStringLiteral("text"));
        EXPECT_FALSE(rows.value(r, 3).isValid()); // NULL stays NULL
        EXPECT_EQ(rows.value(r, 4).value<Decimal>(), Decimal(0));
    }
    // Exact to the last digit where a binary float would not be.
    EXPECT_EQ(rows.value(4, 1).value<Decimal>().toString(), QStringLiteral("123456789012345.6789"));
    // Bound amounts select their rows.
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT campo FROM TABANEXO05MOVIMENTO WHERE em31dezanoanterior = ?"),
                             {QVariant::fromValue(Decimal::parse("-142795.70"))}), QVariant(1));
}

TEST_F(CourtDb, RollbackLeavesTheTableAsItWas)
{
    CourtDatabase db(path);
    db.execute(insert05(), {QStringLiteral("201601"), 1, QVariant::fromValue(Decimal::parse("10.50")), 0, 0});
    const QString all = QStringLiteral("SELECT * FROM TABANEXO05MOVIMENTO ORDER BY bimreferencia, campo");
    const auto before = contents(db, all);

    {
        qolt::sql::Transaction tx(db);
        EXPECT_TRUE(tx.owns());
        EXPECT_TRUE(db.inTransaction());
        EXPECT_THROW(db.begin(), CourtDbError); // one at a time
        EXPECT_EQ(db.execute(QStringLiteral("DELETE FROM TABANEXO05MOVIMENTO WHERE bimreferencia = ?"), {QStringLiteral("201601")}), 1);
        db.execute(insert05(), {QStringLiteral("201602"), 2, 1, 2, 3});
        EXPECT_EQ(contents(db, all).size(), 1);
    } // not committed
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(contents(db, all), before);

    db.begin();
    db.execute(QStringLiteral("UPDATE TABANEXO05MOVIMENTO SET bimatual = ?"), {QVariant::fromValue(Decimal::parse("1.00"))});
    db.rollback();
    EXPECT_EQ(contents(db, all), before);

    // Closing with a transaction open loses its work as well.
    db.begin();
    db.execute(QStringLiteral("DELETE FROM TABANEXO05MOVIMENTO"));
    db.close();
    EXPECT_EQ(contents(db, all), before);

    // A scope inside a running transaction joins it and ends nothing: the
    // work is committed by the outer scope, or rolled back with it.
    for (const bool outerCommits : {false, true}) {
        {
            qolt::sql::Transaction outer(db);
            {
                qolt::sql::Transaction inner(db);
                EXPECT_FALSE(inner.owns());
                db.execute(insert05(), {QStringLiteral("201602"), 2, 1, 2, 3});
                inner.commit();
                EXPECT_TRUE(db.inTransaction());
            }
            {
                qolt::sql::Transaction inner(db);
                db.execute(QStringLiteral("UPDATE TABANEXO05MOVIMENTO SET campo = 7 WHERE bimreferencia = ?"),
                           {QStringLiteral("201602")});
            } // left uncommitted: still nothing ended
            EXPECT_TRUE(db.inTransaction());
            if (outerCommits)
                outer.commit();
        }
        EXPECT_FALSE(db.inTransaction());
        if (!outerCommits) {
            EXPECT_EQ(contents(db, all), before);
        }
    }
    CourtDatabase other(path);
    EXPECT_EQ(contents(other, all).size(), 2);
    EXPECT_EQ(other.selectValue(QStringLiteral("SELECT campo FROM TABANEXO05MOVIMENTO WHERE bimreferencia = ?"),
                                {QStringLiteral("201602")}).toInt(), 7);
}

TEST_F(CourtDb, DriverErrorsCarryTheDriversText)
{
    CourtDatabase db(path);
    const struct { const char* sql; QVariantList params; const char* driverSays; const char* userSees = nullptr; } cases[] = {
        // A missing table is told in Portuguese; the driver's text stays beside it.
        {"SELECT * FROM tabela_inexistente", {}, "no such table", "não tem a tabela tabela_inexistente"},
        {"DELETE FROM banco; DELETE FROM pessoa", {}, "multiple statements"},
        {"SELECT * FROM banco WHERE codfebraban = ? AND idbanco = ?", {QStringLiteral("001")}, "count mismatch"},
        // Access refuses a text longer than its field; so does the court database here.
        {"INSERT INTO FontesGovernoMunicipal (NumeroDocumentoIdentificacao) VALUES (?)", {QStringLiteral("12")}, "CHECK constraint"},
        {"INSERT INTO FontesGovernoMunicipal (idFontesGovernoMunicipal) VALUES (?)", {QStringLiteral("x")}, "mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db.execute(QString::fromLatin1(c.sql), c.params);
            ADD_FAILURE() << "no error";
        } catch (const CourtDbError& e) {
            EXPECT_TRUE(e.driverText().contains(QLatin1String(c.driverSays), Qt::CaseInsensitive)) << e.driverText().toStdString();
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(QString::fromUtf8(c.userSees ? c.userSees : c.driverSays),
                                                                  Qt::CaseInsensitive))
                << e.what();
        }
    }
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM banco")).toLongLong(), CourtDatabaseBuilder::bankCodes().size());
}

TEST_F(CourtDb, ServesClientDatasetsAsABackend)
{
    CourtDatabase court(path);
    qolt::sql::Backend& db = court;
    db.begin();
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO TABANEXO11MUNCAMPOS (Campo, TipoMovimento, Descricao, Grupo, Ordem) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {500, 2, QString(), true, QVariant()}), 1);
    db.commit();

    auto cur = db.select(QStringLiteral("SELECT Campo, Descricao, Grupo, Ordem, count(*) AS n FROM TABANEXO11MUNCAMPOS WHERE Campo = ?"),
                         {500});
    const auto& cols = cur->columns();
    ASSERT_EQ(cols.size(), 5);
    const struct { FieldKind kind; int size; } expected[] = {
        {FieldKind::Integer, 0}, {FieldKind::String, 255}, {FieldKind::Boolean, 0}, {FieldKind::Integer, 0}, {FieldKind::LargeInt, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cols[i].kind, expected[i].kind) << cols[i].name.toStdString();
        EXPECT_EQ(cols[i].size, expected[i].size) << cols[i].name.toStdString();
    }
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(cur->value(0), QVariant(500));
    // A null QString is an empty text, not NULL; an invalid QVariant is NULL.
    EXPECT_TRUE(cur->value(1).isValid());
    EXPECT_EQ(cur->value(1).toString(), QString());
    EXPECT_EQ(cur->value(2), QVariant(true));
    EXPECT_FALSE(cur->value(3).isValid());
    EXPECT_EQ(cur->value(4), QVariant(qint64(1)));
    EXPECT_FALSE(cur->next());
    EXPECT_FALSE(cur->value(0).isValid());

    // The cursor owns its rows: it outlives the connection.
    auto kept = db.select(QStringLiteral("SELECT codfebraban FROM banco ORDER BY idbanco"));
    court.close();
    ASSERT_TRUE(kept->next());
    EXPECT_EQ(kept->value(0).toString(), CourtDatabaseBuilder::bankCodes().first());
}

// The failures a user can mend (a full disk, another program holding the file,
// a table the court's program did not create) are told in Portuguese, naming
// the file; the driver's own text stays in driverText().
TEST_F(CourtDb, FullDiskLockAndMissingTableAreToldAsSuchNamingTheFile)
{
    using qolt::courtdb::CourtFailure;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const struct {
        const char* name;
        std::function<void(CourtDatabase&)> fault;
        std::function<void(CourtDatabase&)> work;
        CourtFailure kind;
        const char* userSees;
        const char* driverSays;
    } cases[] = {
        {"a full disk",
         // This connection may not grow the file beyond the pages it has now.
         [](CourtDatabase& db) {
             const qlonglong pages = db.selectValue(QStringLiteral("PRAGMA page_count")).toLongLong();
             db.selectRows(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
         },
         [](CourtDatabase& db) {
             for (int i = 0; i < 100000; ++i)
                 db.execute(insert05(), {QStringLiteral("201603"), i, QVariant::fromValue(Decimal::parse("1.00")), 0, 0});
         },
         CourtFailure::DiskFull, "está cheio", "database or disk is full"},
        {"another program holding the file",
         [this](CourtDatabase&) {
             holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
             holder.setDatabaseName(path);
             ASSERT_TRUE(holder.open());
             ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));
         },
         [](CourtDatabase& db) {
             db.execute(insert05(), {QStringLiteral("201603"), 1, QVariant::fromValue(Decimal::parse("1.00")), 0, 0});
         },
         CourtFailure::Locked, "Outro programa está usando o banco de dados do Karu", "database is locked"},
        {"a table the court's program creates is missing",
         [](CourtDatabase& db) { db.execute(QStringLiteral("DROP TABLE tabanexo03campos")); },
         [](CourtDatabase& db) { db.selectRows(QStringLiteral("SELECT campo FROM tabanexo03campos")); },
         CourtFailure::MissingTable, "não tem a tabela tabanexo03campos, que o programa de coleta do Tribunal cria",
         "no such table: tabanexo03campos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        CourtDatabaseBuilder::create(path);
        {
            CourtDatabase db(path);
            c.fault(db);
            try {
                c.work(db);
                ADD_FAILURE() << "no error";
            } catch (const CourtDbError& e) {
                EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.userSees))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\"").arg(absolute))) << e.message().toStdString();
                EXPECT_TRUE(e.driverText().contains(QLatin1String(c.driverSays))) << e.driverText().toStdString();
                EXPECT_EQ(db.lastFailure().kind(), c.kind);
            }
        }
        if (holder.isValid()) {
            QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
            holder.close();
            holder = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        }
    }
}

// A file that is no database, a damaged database, one that cannot be written
// and one another program holds locked are told in Portuguese, naming the file
// and what to do, whether the driver passed SQLite's result code on (primary or
// extended) or only its text.
TEST(CourtDbFailure, EachResultCodeIsToldAsItselfNamingTheFile)
{
    using qolt::courtdb::CourtFailure;
    using qolt::courtdb::courtFailure;
    const QString file = QStringLiteral("/dados/KARU/KARU2016.db");
    const struct {
        const char* name;
        const char* code;
        const char* databaseText;
        CourtFailure kind;
        const char* userSees;
    } cases[] = {
        {"not a database", "26", "file is not a database", CourtFailure::NotADatabase,
         "não é um banco de dados do Karu. Em \"Exportação KARU\", indique"},
        {"not a database, text only", "", "file is not a database", CourtFailure::NotADatabase, "não é um banco"},
        {"damaged", "11", "database disk image is malformed", CourtFailure::Damaged, "está danificado. Recupere-o"},
        {"damaged, extended code", "267", "", CourtFailure::Damaged, "está danificado"},
        {"damaged, text only", "", "database disk image is malformed", CourtFailure::Damaged, "está danificado"},
        {"read-only", "8", "attempt to write a readonly database", CourtFailure::ReadOnly,
         "está somente para leitura: o programa não pode gravar nele. Permita a gravação"},
        {"read-only, extended code", "1032", "", CourtFailure::ReadOnly, "somente para leitura"},
        {"read-only, text only", "", "attempt to write a readonly database", CourtFailure::ReadOnly,
         "somente para leitura"},
        {"full", "13", "database or disk is full", CourtFailure::DiskFull, "está cheio"},
        {"locked", "5", "database is locked", CourtFailure::Locked, "Outro programa está usando"},
        {"busy, code only", "5", "", CourtFailure::Locked, "Outro programa está usando"},
        {"table locked, code only", "6", "", CourtFailure::Locked, "Outro programa está usando"},
        {"table locked, extended code only", "262", "", CourtFailure::Locked, "Outro programa está usando"},
        {"a code beside the lock's", "7", "out of memory", CourtFailure::Other, "out of memory"},
        {"an extended code whose low byte is no lock's", "1544", "", CourtFailure::ReadOnly, "somente para leitura"},
        {"anything else", "1", "near \"SELEC\": syntax error", CourtFailure::Other, "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CourtDbError e = courtFailure(file, QString::fromUtf8(c.databaseText),
                                            QStringLiteral("Unable to execute statement"), QString::fromUtf8(c.code));
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.userSees))) << e.message().toStdString();
        if (c.kind != CourtFailure::Other) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\"").arg(file))) << e.message().toStdString();
            if (*c.databaseText) {
                EXPECT_FALSE(e.message().contains(QLatin1String(c.databaseText))) << e.message().toStdString();
            }
            EXPECT_FALSE(e.message().contains(QLatin1String("Unable"))) << e.message().toStdString();
        }
    }
}

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the court database at `path` and exports one row; the failure the
// user would be shown, kind Other with "no error" when there was none.
CourtDbError exportOneRow(const QString& path)
{
    try {
        CourtDatabase db(path);
        db.selectRows(QStringLiteral("SELECT * FROM TABANEXO05MOVIMENTO"));
        qolt::sql::Transaction tr(db);
        db.execute(QStringLiteral("DELETE FROM TABANEXO05MOVIMENTO WHERE bimreferencia = ?"), {QStringLiteral("201603")});
        db.execute(insert05(), {QStringLiteral("201603"), 1, QVariant::fromValue(Decimal::parse("1.00")), 0, 0});
        tr.commit();
    } catch (const CourtDbError& e) {
        return e;
    }
    return CourtDbError(QStringLiteral("no error"));
}

} // namespace

// Real files: random bytes in place of the database, a database cut short,
// and one on a read-only disk.
TEST_F(CourtDb, AFileThatIsNoDatabaseOrIsDamagedIsToldAsSuch)
{
    using qolt::courtdb::CourtFailure;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray whole = readBytes(path);
    ASSERT_GT(whole.size(), 8 * 4096);
    const QByteArray random = qolt::test::noiseBytes(64 * 1024);
    const struct {
        const char* name;
        QByteArray bytes;
        CourtFailure kind;
    } cases[] = {
        {"random bytes", random, CourtFailure::NotADatabase},
        {"the database cut to its first pages", whole.left(3 * 4096), CourtFailure::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        const CourtDbError e = exportOneRow(path);
        EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString() << " / " << e.driverText().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\"").arg(absolute))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("file is not a database"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("malformed"))) << e.message().toStdString();
        EXPECT_TRUE(readBytes(path) == c.bytes);
    }
}

TEST_F(CourtDb, ADatabaseOnAReadOnlyDiskIsToldAsReadOnly)
{
    qolt::test::SmallDisk disk(4096);
    if (!disk.mounted())
        GTEST_SKIP() << "a file system cannot be mounted here (needs root)";
    const QString onDisk = disk.path(QStringLiteral("KARU2016.db"));
    ASSERT_TRUE(QFile::copy(path, onDisk));
    ASSERT_TRUE(disk.makeReadOnly());
    const QByteArray before = readBytes(onDisk);
    const CourtDbError e = exportOneRow(onDisk);
    EXPECT_EQ(e.kind(), qolt::courtdb::CourtFailure::ReadOnly) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\" está somente para leitura").arg(onDisk)))
        << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(QLatin1String("readonly"))) << e.message().toStdString();
    EXPECT_TRUE(readBytes(onDisk) == before);
}
