// The court database export of Anexo 05 through the shared export frame,
// against a real SQLite court database and real datapacket files.
#include "CourtExportFixtures.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/ExportarAnexo05.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"
#include "platform/money/Decimal.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::CourtDatabaseBuilder;
using qolt::fixtures::RreoAnexo05Line;

namespace {

// "1.50" style text of a court amount, "NULL" for an empty one.
QString anexo05Amount(const QVariant& v)
{
    // An invalid or null court cell becomes "NULL", so an empty amount never compares equal to a
    // stored zero such as "0.00".
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    return v.value<Decimal>().toString(2);
}

// The three amounts of one TABANEXO05MOVIMENTO row as text, in the order em31dezanoanterior,
// bimanterior, bimatual; the defaulted == lets EXPECT_EQ compare whole rows at once.
struct Triple {
    QString exer, ant, atual;
    bool operator==(const Triple&) const = default;
};

// gtest finds PrintTo through argument-dependent lookup, so a failed comparison prints the three
// strings instead of raw bytes.
void PrintTo(const Triple& t, std::ostream* os)
{
    *os << "{" << t.exer.toStdString() << ", " << t.ant.toStdString() << ", " << t.atual.toStdString() << "}";
}

// Builds a datapacket line numbered n, described as "Linha n", from three amount texts.
RreoAnexo05Line line(int n, const char* exer, const char* ant, const char* atual)
{
    // An empty C string becomes an invalid QVariant. An empty entry in the scenario tables
    // therefore means an empty value in the datapacket, not zero.
    auto v = [](const char* t) { return *t ? QVariant(QString::fromLatin1(t)) : QVariant(); };
    return {n, QStringLiteral("Linha %1").arg(n), v(exer), v(ant), v(atual)};
}

class Anexo05Export : public CourtExportTest {
protected:
    // Rows of one bimester, keyed by campo; the check reads its own connection.
    QHash<int, Triple> rowsOf(const QString& bimRef)
    {
        // Reads through a connection of its own on karuPath, because the tests also expect the
        // export's own connection to be closed.
        CourtDatabase check(karuPath);
        const CourtRows rows = check.selectRows(
            QStringLiteral("SELECT campo, em31dezanoanterior, bimanterior, bimatual FROM TABANEXO05MOVIMENTO "
                           "WHERE bimreferencia = ?"),
            {bimRef});
        QHash<int, Triple> out;
        // Keyed by campo; QHash::insert replaces, so a campo stored twice in one bimester would
        // show only its last row.
        for (int r = 0; r < rows.size(); ++r)
            out.insert(rows.value(r, 0).toInt(),
                       {anexo05Amount(rows.value(r, 1)), anexo05Amount(rows.value(r, 2)), anexo05Amount(rows.value(r, 3))});
        return out;
    }

    // Marker rows of two bimesters that a replace must or must not touch.
    void seedBimesters()
    {
        // Writes campos 1, 2 and 99 with 7.77, 8.88 and 9.99 into both 201602 and 201603. Campo 99
        // survives only if the bimester is left untouched.
        CourtDatabase db(karuPath);
        for (const char* ref : {"201602", "201603"})
            for (int campo : {1, 2, 99})
                db.execute(QStringLiteral("INSERT INTO TABANEXO05MOVIMENTO (bimreferencia, campo, em31dezanoanterior, "
                                          "bimanterior, bimatual) VALUES (?, ?, ?, ?, ?)"),
                           {QString::fromLatin1(ref), campo, QVariant::fromValue(Decimal::parse(QStringLiteral("7.77"))),
                            QVariant::fromValue(Decimal::parse(QStringLiteral("8.88"))),
                            QVariant::fromValue(Decimal::parse(QStringLiteral("9.99")))});
    }
};

// The seeded amounts as anexo05Amount renders them.
const Triple kSeed{QStringLiteral("7.77"), QStringLiteral("8.88"), QStringLiteral("9.99")};

TEST(BimReferencia, IsTheExerciseAndTheTwoDigitBimester)
{
    // The bimester is padded to two digits, so 1 gives "01" after the exercise.
    EXPECT_EQ(bimReferencia(QStringLiteral("2016"), 1), QStringLiteral("201601"));
    EXPECT_EQ(bimReferencia(QStringLiteral("2016"), 6), QStringLiteral("201606"));
}

TEST_F(Anexo05Export, NewBimesterIsWrittenWithoutQuestion)
{
    // Nothing is seeded, so 201603 is empty and the export must write it without showing any
    // dialog.
    EXPECT_TRUE(ExportarAnexo05(run));

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(steps, 1);
    const QHash<int, Triple> rows = rowsOf(QStringLiteral("201603"));
    // One row per Anexo 05 field number that the builder puts in the court database.
    EXPECT_EQ(rows.size(), CourtDatabaseBuilder::fieldNumbers(5).size());
    EXPECT_EQ(rows.value(1), (Triple{"18452310.25", "18390122.10", "18211045.87"}));
    EXPECT_FALSE(court.isOpen());  // the export closes the connection at its end
}

TEST_F(Anexo05Export, ExistingBimesterIsKeptWhenTheUserSaysNo)
{
    seedBimesters();
    // The scripted service gives No as the answer to the next question shown.
    dialogs.answerNext(No);

    // Refusing the replace ends the export as false rather than with an exception.
    EXPECT_FALSE(ExportarAnexo05(run));

    ASSERT_EQ(dialogs.shown().size(), 1);
    const MessageRequest& q = dialogs.shown().first().request;
    EXPECT_EQ(q.caption, QStringLiteral("Atenção"));
    // The bimester appears as "03", and "\r" separates the two sentences of the question.
    EXPECT_EQ(q.text, QStringLiteral("Existem valores informados no Anexo 05 do Karu para o Bimestre 03!!!\r"
                                     "Deseja substituir?"));
    EXPECT_EQ(q.buttons, Yes | No);
    EXPECT_EQ(q.defaultButton, No);
    EXPECT_EQ(steps, 0);
    for (const char* ref : {"201602", "201603"}) {
        const QHash<int, Triple> rows = rowsOf(QString::fromLatin1(ref));
        // Both bimesters still hold exactly their three seeded rows.
        EXPECT_EQ(rows.keys().size(), 3) << ref;
        EXPECT_EQ(rows.value(99), kSeed) << ref;
    }
}

TEST_F(Anexo05Export, ExistingBimesterIsReplacedAloneWhenTheUserSaysYes)
{
    seedBimesters();
    dialogs.answerNext(Yes);

    EXPECT_TRUE(ExportarAnexo05(run));

    EXPECT_EQ(steps, 1);
    const QHash<int, Triple> replaced = rowsOf(QStringLiteral("201603"));
    EXPECT_EQ(replaced.size(), CourtDatabaseBuilder::fieldNumbers(5).size());
    // Campo 99 is gone. The whole bimester is deleted before writing, instead of only the campos
    // the export writes being overwritten.
    EXPECT_FALSE(replaced.contains(99));
    EXPECT_EQ(replaced.value(2), (Triple{"6120450.33", "5987311.02", "6402118.90"}));
    // The replace is limited to 201603; 201602 keeps its seed.
    const QHash<int, Triple> other = rowsOf(QStringLiteral("201602"));
    EXPECT_EQ(other.size(), 3);
    EXPECT_EQ(other.value(1), kSeed);
}

TEST_F(Anexo05Export, MissingLineRules)
{
    struct Scenario {
        const char* name;
        QList<RreoAnexo05Line> lines;
        QVariant metaFiscal;
        QList<std::pair<int, Triple>> expected;
    };
    const QList<Scenario> scenarios = {
        {"lines 1, 10, 11 and 14",
         {line(1, "100.10", "200.20", "300.30"), line(10, "", "-70951.16", ""), line(11, "-5.50", "-6.60", "-7.70"),
          line(14, "0.00", "1.00", "2.00")},
         QStringLiteral("-250000.00"),
         {{1, {"100.10", "200.20", "300.30"}},
          {10, {"NULL", "-70951.16", "NULL"}},      // empty values copied as empty
          {13, {"-5.50", "-6.60", "-7.70"}},        // missing 13 takes line 11
          {14, {"0.00", "1.00", "2.00"}},
          {22, {"0.00", "0.00", "-250000.00"}},     // missing 22: the fiscal target
          {5, {"0.00", "0.00", "0.00"}},            // any other missing field: zeros
          {21, {"0.00", "0.00", "0.00"}}}},
        {"lines 13 and 22 present, no line 11",
         {line(13, "1.00", "2.00", "3.00"), line(22, "4.00", "5.00", "6.00")},
         QStringLiteral("-1.00"),
         {{13, {"1.00", "2.00", "3.00"}}, {22, {"4.00", "5.00", "6.00"}}, {11, {"0.00", "0.00", "0.00"}}}},
        {"no line 11 and an empty fiscal target",
         {line(1, "1.00", "1.00", "1.00")},
         QVariant(),
         {{13, {"0.00", "0.00", "0.00"}}, {22, {"0.00", "0.00", "NULL"}}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // Each scenario overwrites the bimester-3 datapackets in the same folder.
        fixtures::writeRreoAnexo05(dataFolder, 3, s.lines);
        fixtures::writeRreoAnexo05MetaFiscal(dataFolder, s.metaFiscal);
        dialogs.answerNext(Yes);  // from the second scenario on the bimester exists
        ASSERT_TRUE(ExportarAnexo05(run));
        const QHash<int, Triple> rows = rowsOf(QStringLiteral("201603"));
        // Every scenario writes 22 rows whatever lines the packet holds, so missing fields still
        // get rows.
        EXPECT_EQ(rows.size(), 22);
        for (const auto& [campo, triple] : s.expected)
            EXPECT_EQ(rows.value(campo), triple) << "campo " << campo;
    }
}

TEST_F(Anexo05Export, FailedLoadChangesNothing)
{
    // Each case spoils the data folder; the export must raise and leave the
    // bimester that exists as it was.
    const struct {
        const char* name;
        std::function<void(const QString& folder)> spoil;
    } cases[] = {
        {"no RREO_ANEXO05.XML",
         [](const QString& f) { QFile::remove(QDir(f).filePath(QStringLiteral("RREO_ANEXO05.XML"))); }},
        {"no RREO_ANEXO05_METAFISCAL.XML",
         [](const QString& f) { QFile::remove(QDir(f).filePath(QStringLiteral("RREO_ANEXO05_METAFISCAL.XML"))); }},
        {"a packet without LINHARN",
         [](const QString& f) {
             // A well-formed datapacket that has LINHA and exer_ant but no LINHARN column.
             ClientDataSet cds;
             cds.addField(QStringLiteral("LINHA"), sql::FieldKind::Integer);
             cds.addDecimalField(QStringLiteral("exer_ant"), 18, 2);
             cds.createDataSet();
             cds.saveToFile(QDir(f).filePath(QStringLiteral("RREO_ANEXO05.XML")));
         }},
        {"a packet that is no datapacket",
         [](const QString& f) {
             // Raw bytes that cannot be read as a datapacket.
             QFile file(QDir(f).filePath(QStringLiteral("RREO_ANEXO05.XML")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a datapacket");
         }},
    };
    seedBimesters();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All datapackets are rewritten first, so each case starts from good files and spoils only
        // its own one.
        fixtures::writeRreoDatapackets(dataFolder, 3);
        c.spoil(dataFolder);
        // The answer is Yes, so a kept bimester shows the failed load left it alone, not a
        // refusal.
        dialogs.answerNext(Yes);
        EXPECT_ANY_THROW(ExportarAnexo05(run));
        EXPECT_EQ(steps, 0);
        const QHash<int, Triple> rows = rowsOf(QStringLiteral("201603"));
        EXPECT_EQ(rows.size(), 3);
        EXPECT_EQ(rows.value(1), kSeed);
        // The connection is closed even when the export raises.
        EXPECT_FALSE(court.isOpen());
    }
}

TEST_F(Anexo05Export, RowRefusedByTheCourtDatabaseRollsBackAndRaises)
{
    seedBimesters();
    {
        // The scope closes this connection before the export opens its own.
        CourtDatabase db(karuPath);
        // The trigger aborts any insert of campo 20 with its own message, partway through writing
        // the bimester.
        db.execute(QStringLiteral("CREATE TRIGGER refuse20 BEFORE INSERT ON TABANEXO05MOVIMENTO "
                                  "WHEN NEW.campo = 20 BEGIN SELECT RAISE(ABORT, 'campo 20 recusado'); END"));
    }
    dialogs.answerNext(Yes);

    try {
        ExportarAnexo05(run);
        FAIL() << "a refused row must not end as success";
    } catch (const CourtDbError& e) {
        // The error has to name the annex and carry the database's own message.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Anexo 05"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("campo 20 recusado"))) << e.message().toStdString();
    }
    EXPECT_EQ(steps, 0);
    // Three seeded rows remain, so the delete of the bimester and the inserts before campo 20 were
    // both rolled back.
    const QHash<int, Triple> rows = rowsOf(QStringLiteral("201603"));
    EXPECT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.value(2), kSeed);
}

TEST_F(Anexo05Export, AnEmptyFieldListIsAnErrorAndDeletesNothing)
{
    seedBimesters();
    {
        CourtDatabase db(karuPath);
        // With no field rows, the export has nothing to write.
        db.execute(QStringLiteral("DELETE FROM tabanexo05campos"));
    }
    dialogs.answerNext(Yes);
    try {
        ExportarAnexo05(run);
        FAIL() << "an export that writes nothing must not end as success";
    } catch (const CourtDbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("tabanexo05campos"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("nenhum campo"))) << e.message().toStdString();
    }
    EXPECT_EQ(steps, 0);
    // The bimester's old rows must survive, even though the user agreed to replace them.
    const QHash<int, Triple> rows = rowsOf(QStringLiteral("201603"));
    EXPECT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.value(99), kSeed);
}

TEST_F(Anexo05Export, PathThatNamesNoFileCreatesNone)
{
    // Both the file and its KARU folder are absent.
    const QString missing = tmp.filePath(QStringLiteral("KARU/nao_existe.mdb"));
    run.courtDatabasePath = missing;

    EXPECT_THROW(ExportarAnexo05(run), CourtDbError);

    EXPECT_FALSE(QFile::exists(missing));
    // Not even the parent folder may be created.
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("KARU"))).exists());
    // It fails before asking about any existing bimester.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(steps, 0);
}

// A store that holds datapackets as bytes under their full names.
class BytesStore : public DatapacketSource {
public:
    // Records every name it is asked for, including those it does not hold. It returns false for
    // those, leaving the packet unloaded.
    bool load(ClientDataSet& cds, const QString& fullName) override
    {
        asked << fullName;
        if (!packets.contains(fullName))
            return false;
        cds.loadFromBytes(packets.value(fullName));
        return true;
    }
    QHash<QString, QByteArray> packets;
    QStringList asked;
};

TEST_F(Anexo05Export, StoreIsReadBeforeTheDataFolder)
{
    // The store's Anexo 05 differs from the file's; the fiscal target is only a file.
    QTemporaryDir other;
    fixtures::writeRreoAnexo05(other.path(), 3, {line(1, "1.11", "2.22", "3.33")});
    QFile f(QDir(other.path()).filePath(QStringLiteral("RREO_ANEXO05.XML")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    BytesStore store;
    // The store's key is the folder and file name joined directly, which is the full name the
    // export is checked to ask for below.
    store.packets.insert(dataFolder + QStringLiteral("RREO_ANEXO05.XML"), f.readAll());
    run.store = &store;

    EXPECT_TRUE(ExportarAnexo05(run));

    // Each packet is asked for once, Anexo 05 before the fiscal target.
    EXPECT_EQ(store.asked, (QStringList{dataFolder + QStringLiteral("RREO_ANEXO05.XML"),
                                        dataFolder + QStringLiteral("RREO_ANEXO05_METAFISCAL.XML")}));
    const QHash<int, Triple> rows = rowsOf(QStringLiteral("201603"));
    // The store's packet wins over the differing file in the data folder.
    EXPECT_EQ(rows.value(1), (Triple{"1.11", "2.22", "3.33"}));
    // The store lacks the fiscal target, so campo 22 takes it from the data folder's file.
    EXPECT_EQ(rows.value(22), (Triple{"0.00", "0.00", "-250000.00"}));
}

} // namespace

namespace {

TEST(Anexo05DemoExercise, ExportsTheDemoDatapacketsIntoTheDemoCourtDatabase)
{
    DemoCourtRun demo;
    ScriptedDialogService dialogs;

    // Runs on the demo datapackets and demo court database rather than the fixture's.
    ASSERT_TRUE(ExportarAnexo05(demo.run));

    CourtDatabase check(demo.karu);
    EXPECT_EQ(check.selectValue(QStringLiteral("SELECT COUNT(*) FROM TABANEXO05MOVIMENTO WHERE bimreferencia = ?"),
                                {QStringLiteral("201603")})
                  .toInt(),
              CourtDatabaseBuilder::fieldNumbers(5).size());
    // Campo 22's bimatual holds the demo fiscal target.
    EXPECT_EQ(anexo05Amount(check.selectValue(
                  QStringLiteral("SELECT bimatual FROM TABANEXO05MOVIMENTO WHERE bimreferencia = ? AND campo = 22"),
                  {QStringLiteral("201603")})),
              QStringLiteral("-250000.00"));
}

} // namespace

namespace {

// The frame on its own, as the exports that write several tables use it.
TEST_F(Anexo05Export, FrameWritesSeveralTablesInOneTransaction)
{
    seedBimesters();
    // Builds a frame for annex "05", opens the court database, and stages one row into each of two
    // tables. It then replaces the bimester with a callback that can throw inside the write.
    auto exportTwoTables = [this](bool failInside) {
        CourtExportFrame frame(run, QStringLiteral("05"));
        frame.openCourtDatabase();
        ClientDataSet& movement = frame.target(QStringLiteral("TABANEXO05MOVIMENTO"));
        ClientDataSet& sources = frame.target(QStringLiteral("Fontes"));
        // This row, appended with 1, is the only movement row. After success the bimester holds
        // campo 1 alone.
        frame.appendRow(movement, 1);
        movement.post();
        // The Fontes row gets source id 5 after it is appended.
        frame.appendRow(sources, 0, QString());
        sources.fieldByName(QStringLiteral("FontesGovernoMunicipal_idFontesGovernoMunicipal")).setAsInteger(5);
        sources.post();
        // A throw from the callback must undo the writes to both tables.
        frame.replaceBimester([failInside](CourtWriter&) {
            if (failInside)
                throw CourtDbError(QStringLiteral("falha"));
        });
    };

    auto sourceRows = [this] {
        CourtDatabase check(karuPath);
        return check.selectValue(QStringLiteral("SELECT COUNT(*) FROM Fontes WHERE BimReferencia = ?"),
                                 {QStringLiteral("201603")})
            .toInt();
    };

    EXPECT_THROW(exportTwoTables(true), CourtDbError);
    // After the failure the seed survives and Fontes has no row for 201603.
    EXPECT_EQ(rowsOf(QStringLiteral("201603")).value(1), kSeed);
    EXPECT_EQ(sourceRows(), 0);

    exportTwoTables(false);
    // After success, seeded campos 2 and 99 are gone and one Fontes row is written.
    EXPECT_EQ(rowsOf(QStringLiteral("201603")).keys(), QList<int>{1});
    EXPECT_EQ(sourceRows(), 1);
}

} // namespace
