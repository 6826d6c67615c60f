// The court database exports of Anexos 06, 07, 11, 12, 15 and 16 on the shared
// export frame, against real SQLite court databases and real datapacket files.
#include "CourtExportFixtures.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/ExportarAnexo06.h"
#include "court_db_export/ExportarAnexo07.h"
#include "court_db_export/ExportarAnexo11.h"
#include "court_db_export/ExportarAnexo12.h"
#include "court_db_export/ExportarAnexo15.h"
#include "court_db_export/ExportarAnexo16.h"
#include "court_db_export/LineCodeMap.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/dialogs/DialogService.h"
#include "platform/money/Decimal.h"
#include "platform/system/WaitWindow.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::CourtDatabaseBuilder;
using qolt::fixtures::writeDatapacket;

namespace {

// A default QVariant is invalid, so amount() below shows it as "NULL"; the cases that use it
// expect such an empty cell to be stored as zero or as NULL, depending on the export's rule for
// that column.
const QVariant E;  // an empty datapacket value

// "1.5000" style text of a court amount (four decimals), "NULL" for an empty one.
QString amount(const QVariant& v)
{
    // Invalid and null both become "NULL", so a column the export left empty is told apart from
    // one it set to zero.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    // Decimal values are shown with four decimals, e.g. 1.5 as "1.5000". Any other type is shown
    // as the variant's own text.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString(4);
    return v.toString();
}

// One export as the shared cases see it.
struct ExportCase {
    // Only used in SCOPED_TRACE, so a failing expectation names the export it came from.
    const char* name;
    // Takes the shared run and returns false when the user declines to replace data or when Anexo
    // 16 has nothing to do; the shared tests expect a throw when a datapacket is missing.
    bool (*run)(const ExportRun&);
    // Each export's main court table. The shared tests seed, count and check rows in it for
    // bimesters 201602 and 201603.
    const char* table;
    // Two-digit annex text. The shared tests use it to build the expected replace question, to
    // find the messages a refused row raises, and to pick out the cases where Anexo 12 and Anexo
    // 16 differ.
    const char* annex;
    // MissingDatapacketChangesNothing deletes this file from the data folder to make the export
    // fail.
    const char* packet;  // a datapacket it cannot do without
    // Anexo 12's caption starts with "Exportando"; all the others start with "Importando".
    const char* wait;    // the caption of its wait window
};

// Each shared test loops over this table with the same fixture, so its cases share one court
// database. They don't interfere because each export writes only its own tables.
const ExportCase kExports[] = {
    {"Anexo 06", ExportarAnexo06, "TABANEXO06MOVIMENTO", "06", "RREO_ANEXO06.XML", "Importando Anx.06"},
    {"Anexo 07", ExportarAnexo07, "TABANEXO07MOVIMENTO", "07", "RREO_ANEXO07.XML", "Importando Anx.07"},
    {"Anexo 11", ExportarAnexo11, "TABANEXO11MOVIMENTO", "11", "RREO_ANEXO08.XML", "Importando Anx.11"},
    {"Anexo 12", ExportarAnexo12, "TABANEXO12MOVIMENTO", "12", "RREO_ANEXO12_AUX.XML", "Exportando Anx.12"},
    {"Anexo 15", ExportarAnexo15, "TABANEXO15MOVIMENTO", "15", "RGF_ANEXO01_PRINT.XML", "Importando Anx.15"},
    {"Anexo 16", ExportarAnexo16, "TABANEXO16MOVIMENTO", "16", "RGF_ANEXO02_PR.XML", "Importando Anx.16"},
};

// Each helper below opens its own CourtDatabase on karuPath, apart from run.court, so the checks
// see only what the exports committed.
class CourtExports : public CourtExportTest {
protected:
    // The connection is local to the call, so a seed or a trigger is written before the export
    // under test opens the database.
    void execute(const QString& sql, const QVariantList& params = {})
    {
        CourtDatabase db(karuPath);
        db.execute(sql, params);
    }

    // The default 201603 is the run's year 2016 followed by its bimester 3 as two digits.
    int count(const QString& table, const QString& bimRef = QStringLiteral("201603"))
    {
        CourtDatabase check(karuPath);
        return check.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE bimreferencia = ?").arg(table), {bimRef})
            .toInt();
    }

    // The columns of the bimester's rows, keyed by `keyColumn`; the check reads its own connection.
    QHash<int, QStringList> rowsOf(const QString& table, const QString& keyColumn, const QStringList& columns,
                                   const QString& bimRef = QStringLiteral("201603"))
    {
        // The rows are shown with amount() above, so expectations are written as four-decimal
        // text.
        return courtRowsByKey(karuPath, table, keyColumn, columns, bimRef, amount);
    }

    // One marker row in the bimesters 2 and 3 of `table`.
    void seed(const QString& table)
    {
        // The 201603 row makes the export find data already in its bimester and ask before
        // replacing it. The 201602 row must outlive every case, showing that only the run's
        // bimester is touched.
        for (const char* ref : {"201602", "201603"})
            execute(QStringLiteral("INSERT INTO %1 (bimreferencia) VALUES (?)").arg(table), {QString::fromLatin1(ref)});
    }
};

// ---------------------------------------------------------------- line-code maps

TEST(LineCodeMaps, RangeBoundaries)
{
    // The field and line of each case are checked against the map named in `map`, so a failure
    // says which map it was.
    const struct {
        const char* map;
        const LineCodeMap& lines;
        int field;
        // Zero stands for no line; the loop below folds an absent optional into zero so both
        // compare alike.
        int line;  // 0: no line
    } cases[] = {
        {"06", campoAnexo06(), 0, 0},   {"06", campoAnexo06(), 1, 1},     {"06", campoAnexo06(), 2, 2},
        {"06", campoAnexo06(), 3, 10},  {"06", campoAnexo06(), 5, 12},    {"06", campoAnexo06(), 8, 22},
        {"06", campoAnexo06(), 9, 30},  {"06", campoAnexo06(), 10, 33},   {"06", campoAnexo06(), 11, 38},
        {"06", campoAnexo06(), 24, 90}, {"06", campoAnexo06(), 25, 150},  {"06", campoAnexo06(), 38, 163},
        {"06", campoAnexo06(), 39, 165}, {"06", campoAnexo06(), 43, 200}, {"06", campoAnexo06(), 44, 0},
        {"11", campoAnexo11(), 7, 7},   {"11", campoAnexo11(), 8, 10},    {"11", campoAnexo11(), 31, 45},
        {"11", campoAnexo11(), 32, 49}, {"11", campoAnexo11(), 35, 52},   {"11", campoAnexo11(), 36, 54},
        {"11", campoAnexo11(), 88, 116}, {"11", campoAnexo11(), 89, 118}, {"11", campoAnexo11(), 90, 120},
        {"11", campoAnexo11(), 111, 141}, {"11", campoAnexo11(), 112, 143}, {"11", campoAnexo11(), 124, 165},
        {"11", campoAnexo11(), 130, 171}, {"11", campoAnexo11(), 131, 0}, {"11", campoAnexo11(), 0, 0},
        {"12", campoAnexo12(), 9, 9},   {"12", campoAnexo12(), 10, 20},   {"12", campoAnexo12(), 37, 124},
        {"12", campoAnexo12(), 43, 135}, {"12", campoAnexo12(), 44, 0},   {"12", campoAnexo12(), 45, 145},
        {"12", campoAnexo12(), 51, 190}, {"12", campoAnexo12(), 52, 401}, {"12", campoAnexo12(), 58, 407},
        {"12", campoAnexo12(), 59, 450}, {"12", campoAnexo12(), 60, 0},
        {"16", campoAnexo16(), 7, 7},   {"16", campoAnexo16(), 8, 20},    {"16", campoAnexo16(), 19, 85},
        {"16", campoAnexo16(), 24, 94}, {"16", campoAnexo16(), 25, 0},    {"16", campoAnexo16(), 26, 0},
        {"16", campoAnexo16(), 27, 96}, {"16", campoAnexo16(), 35, 160},  {"16", campoAnexo16(), 36, 0},
        {"16 PR", campoAnexo16Pr(), 35, 0}, {"16 PR", campoAnexo16Pr(), 36, 1}, {"16 PR", campoAnexo16Pr(), 43, 8},
        {"16 PR", campoAnexo16Pr(), 44, 0}, {"16 PR", campoAnexo16Pr(), 45, 9}, {"16 PR", campoAnexo16Pr(), 46, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lines.lineOf(c.field).value_or(0), c.line) << "map " << c.map << " field " << c.field;

    const struct { int field, seq; } anexo15[] = {{1, 1}, {10, 10}, {11, 30}, {12, 50}, {13, 60},
                                                   {14, 60}, {15, 70}, {16, 80}, {17, 90}, {18, 18}};
    for (const auto& c : anexo15)
        EXPECT_EQ(anexo15Line(c.field), c.seq) << "Anexo 15 field " << c.field;
}

// ---------------------------------------------------------------- what every export shares

TEST_F(CourtExports, ExistingBimesterIsKeptWhenTheUserSaysNo)
{
    // Each export gets its own seeded table and exactly one scripted No, cleared from any previous
    // case.
    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.name);
        const QString table = QString::fromLatin1(e.table);
        seed(table);
        dialogs.clear();
        dialogs.answerNext(No);

        // Declining returns false instead of throwing.
        EXPECT_FALSE(e.run(run));

        // Exactly one question must be recorded: a second would mean the export asked again or
        // showed another message.
        ASSERT_EQ(dialogs.shown().size(), 1);
        const MessageRequest& q = dialogs.shown().first().request;
        EXPECT_EQ(q.caption, QStringLiteral("Atenção"));
        // Anexo 16 asks about the semester (bimester 3 is the 1st semester); the others ask about
        // the bimester as two digits. "\r" separates the two lines of the message.
        const QString expected =
            QString::fromLatin1(e.annex) == QLatin1String("16")
                ? QStringLiteral("Existem valores informados no Anexo 16 do Karu para o 1º Semestre !!!\r"
                                 "Deseja substituir?")
                : QStringLiteral("Existem valores informados no Anexo %1 do Karu para o Bimestre 03!!!\r"
                                 "Deseja substituir?")
                      .arg(QString::fromLatin1(e.annex));
        EXPECT_EQ(q.text, expected);
        // Both Yes and No are offered with No as the default, so confirming the dialog without a
        // choice keeps the data.
        EXPECT_EQ(q.buttons, Yes | No);
        EXPECT_EQ(q.defaultButton, No);
        // No step counted means the export stopped before doing any work.
        EXPECT_EQ(steps, 0);
        // Both marker rows remain, so nothing was deleted before the question was asked.
        EXPECT_EQ(count(table), 1);
        EXPECT_EQ(count(table, QStringLiteral("201602")), 1);
    }
}

// Each export shows its wait window once, with its caption, and closes it.
TEST_F(CourtExports, EachExportShowsItsWaitWindowWithItsCaption)
{
    // Records the show and close calls in order. A missing close or a second show changes the list
    // and fails the comparison.
    struct RecordedWait : WaitWindow {
        void show(const QString& caption) override { events << QStringLiteral("show:") + caption; }
        void close() noexcept override { events << QStringLiteral("close"); }
        QStringList events;
    };
    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.name);
        RecordedWait wait;
        // The same run is reused by every case, so the pointer is set here for each export.
        run.wait = &wait;
        dialogs.clear();
        EXPECT_TRUE(e.run(run));
        // Reset before `wait` goes out of scope at the end of the iteration, so the run never
        // keeps a pointer to a destroyed window.
        run.wait = nullptr;
        // No replace question comes up here, because each export writes tables no earlier case
        // filled.
        EXPECT_EQ(wait.events, (QStringList{QStringLiteral("show:") + QString::fromUtf8(e.wait), QStringLiteral("close")}));
    }
}

TEST_F(CourtExports, MissingDatapacketChangesNothing)
{
    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.name);
        const QString table = QString::fromLatin1(e.table);
        seed(table);
        // The packets are written again on each iteration, so the one file missing is this
        // export's own and not one an earlier case deleted.
        fixtures::writeRreoDatapackets(dataFolder, 3);
        ASSERT_TRUE(QFile::remove(QDir(dataFolder).filePath(QString::fromLatin1(e.packet))));
        dialogs.clear();
        // Yes answers the replace question that the seeded 201603 row causes, so the export gets
        // past asking and reaches the missing file.
        dialogs.answerNext(Yes);

        // Anexo 16 reports its missing packet with a message and returns false. Every other export
        // throws.
        if (QString::fromLatin1(e.annex) == QLatin1String("16")) {
            // The run goes on after the RGF module's message.
            EXPECT_FALSE(e.run(run));
            EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Atualiza o Módulo do STN e gere o Anexo 02 da RGF!!!"));
        } else {
            EXPECT_ANY_THROW(e.run(run));
        }
        // The failed run counted no step, left both marker rows in place and left run.court
        // closed.
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(count(table), 1);
        EXPECT_EQ(count(table, QStringLiteral("201602")), 1);
        EXPECT_FALSE(court.isOpen());
    }
}

// The seed of 201603 is made before the trigger exists, so it is not refused. The export deletes
// it, writes a first new row and is refused on the second, so a rollback must bring the seeded row
// back.
TEST_F(CourtExports, RowRefusedByTheCourtDatabaseRollsBackAndRaises)
{
    // Anexo 12 is refused in an auxiliary table: its main table must come back too.
    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.name);
        const QString table = QString::fromLatin1(e.table);
        // Anexo 12 writes its main table before its auxiliary ones, so refusing in an auxiliary
        // table checks that the main table's rows are rolled back with it.
        const QString refusing = QString::fromLatin1(e.annex) == QLatin1String("12")
                                     ? QStringLiteral("tabAnexo12ControlePercentualMinimo")
                                     : table;
        seed(table);
        // The refusing auxiliary table also gets its marker rows, so its own count can be checked
        // after the rollback.
        if (refusing != table)
            seed(refusing);
        // The second new row of the bimester is refused, after one was written.
        execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN "
                               "(SELECT COUNT(*) FROM %1 WHERE bimreferencia = '201603') >= 1 "
                               "BEGIN SELECT RAISE(ABORT, 'linha recusada'); END")
                    .arg(refusing));
        dialogs.clear();
        // Yes lets the export delete the bimester and start writing, so the refusal happens in the
        // middle of the writing.
        dialogs.answerNext(Yes);

        // Any exception other than CourtDbError leaves the try and fails the test. A normal return
        // reaches ADD_FAILURE.
        try {
            e.run(run);
            ADD_FAILURE() << "a refused row must not end as success";
        } catch (const CourtDbError& error) {
            // The message must name the annex and carry the SQLite abort text from the trigger.
            EXPECT_TRUE(error.message().contains(QStringLiteral("Anexo %1").arg(QString::fromLatin1(e.annex))))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("linha recusada"))) << error.message().toStdString();
        }
        // The trigger is dropped before the counts and before the next case, which creates another
        // trigger of the same name.
        execute(QStringLiteral("DROP TRIGGER refuse"));
        // After the rollback the old 201603 marker is back, the 201602 marker is untouched and no
        // step was counted.
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(count(table), 1);
        EXPECT_EQ(count(refusing), 1);
        EXPECT_EQ(count(table, QStringLiteral("201602")), 1);
    }
}

// The first run finds an empty bimester and asks nothing. The second finds the first run's rows
// and needs the scripted Yes.
TEST_F(CourtExports, ReExportReplacesTheBimesterWithoutDuplicates)
{
    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.name);
        const QString table = QString::fromLatin1(e.table);
        // No answer is scripted for this first run: each export writes only its own tables, so
        // none finds data of the bimester and nothing is asked.
        ASSERT_TRUE(e.run(run));
        const int first = count(table);
        EXPECT_GT(first, 0);
        dialogs.answerNext(Yes);
        ASSERT_TRUE(e.run(run));
        // An equal count means the second run deleted the first run's rows before writing its own.
        EXPECT_EQ(count(table), first);
    }
    // Each successful run counts one step: six exports run twice make twelve.
    EXPECT_EQ(steps, 2 * int(std::size(kExports)));
    // The Anexo 12 auxiliary table is also replaced: the sample's three rows do not become six.
    EXPECT_EQ(count(QStringLiteral("tabAnexo12RNPInscritosDisponibilidadeCaixa")), 3);
}

// ---------------------------------------------------------------- the rules of each annex

TEST_F(CourtExports, Anexo06Rules)
{
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO06.XML"), fixtures::rreoAnexo06Columns(),
                    {
                        // ORDEM, NOME, prev_atual, acumulada, acum_anter, rp_np, rp_np_anter, EMPENHO, EMPENHO_ANTER
                        {1, "Receita", "100.10", E, "30.30", "1.00", "2.00", "3.00", "4.00", 3, 1},
                        {90, "Receita", "90.00", "91.00", "92.00", "1.00", "2.00", "3.00", "4.00", 3, 1},
                        {150, "Despesa", "150.00", "151.00", "152.00", "153.00", E, "155.00", "156.00", 3, 1},
                        {200, "Meta", "200.00", "201.00", "202.00", "203.00", "204.00", "205.00", "206.00", 3, 1},
                    });
    // Two META lines are present, so field 43 shows which one is taken.
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO06_BIM_DIG.XML"), fixtures::rreoAnexo06BimDigColumns(),
                    {{"RECEITA", "5.00"}, {"META", "-180000.00"}, {"META", "-1.00"}});

    ASSERT_TRUE(ExportarAnexo06(run));

    // Receita dotação, até bim., até bim. ant., DE, DE ant., DL, DL ant., IRP, IRP ant.
    const QHash<int, QStringList> rows = rowsOf(
        QStringLiteral("TABANEXO06MOVIMENTO"), QStringLiteral("campo"),
        {"ReceitaDotacaoAtualizada", "ReceitaAteBimExercicio", "ReceitaAteBimExercicioAnt", "DEAteBimExercicio",
         "DEAteBimExercicioAnt", "DLAteBimExercicio", "DLAteBimExercicioAnt", "IRPExercicio", "IRPExercicioAnt"});
    const QString z = QStringLiteral("0.0000");
    // One row per field of map 06, fields 1 to 43, including the fields whose line is missing.
    EXPECT_EQ(rows.size(), 43);
    EXPECT_EQ(rows.value(1), (QStringList{"100.1000", z, "30.3000", z, z, z, z, z, z}));  // empty acumulada: 0
    EXPECT_EQ(rows.value(24), (QStringList{"90.0000", "91.0000", "92.0000", z, z, z, z, z, z}));  // line 90: revenue
    EXPECT_EQ(rows.value(25), (QStringList{"150.0000", z, z, "155.0000", "156.0000", "151.0000", "152.0000",
                                           "153.0000", z}));  // line 150: expenditure
    EXPECT_EQ(rows.value(3), (QStringList{z, z, z, z, z, z, z, z, z}));  // line 10 missing
    // Field 43: the first typed target, not line 200.
    EXPECT_EQ(rows.value(43), (QStringList{z, z, z, "-180000.0000", z, z, z, z, z}));
}

TEST_F(CourtExports, Anexo11RulesAndFourDecimals)
{
    // Only PREV_INICIAL, ACUMULADO, PERCENTUAL and RESTOS vary. The other amounts are fixed
    // (PREV_ATUAL 2, PERIODO 3, EMPENHADO_ACUM 5, EMPENHADO_PER 6, PERCENTUAL_EMP 7.00005), so
    // each column shows which one it was taken from.
    auto line = [](int quadro, int seq, double prevIni, double acumulado, double percentual, double restos) {
        // QUADRO SEQ NOME PREV_INICIAL PREV_ATUAL PERIODO ACUMULADO PERCENTUAL LINHAMA LINHARR BIM UNIDADE
        // RESTOS EMPENHADO_ACUM EMPENHADO_PER PERCENTUAL_EMP
        return QVariantList{quadro, seq, "L", prevIni, 2.0, 3.0, acumulado, percentual, 0, 0, 3, 1,
                            restos, 5.0, 6.0, 7.00005};
    };
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO08.XML"), fixtures::rreoAnexo08Columns(),
                    {line(13, 1, 1.00005, 7.25, 33.33335, -0.00005), line(14, 2, 1.0, 7.25, 1.0, 0.0),
                     line(7, 3, 1.0, 7.25, 1.0, 0.0), line(10, 4, 1.0, 7.25, 1.0, 0.0),
                     line(1, 5, -2.34565, 7.25, 1.0, 0.0), line(1, 117, 9.0, 9.0, 9.0, 9.0),
                     line(1, 119, 9.0, 9.0, 9.0, 9.0), line(2, 171, 171.0, 172.0, 1.0, 0.0)});

    ASSERT_TRUE(ExportarAnexo11(run));

    const QHash<int, QStringList> rows =
        rowsOf(QStringLiteral("TABANEXO11MOVIMENTO"), QStringLiteral("Campo"),
               {"Inicial", "Atualizada", "ateoBimestre", "RPNP", "Percentual", "DespesasLiquidadasAteoBimestre",
                "DespesasLiquidadasPercentual", "Cancelado"});
    const QString z = QStringLiteral("0.0000");
    // One row per field, 1 to 130, whether or not its line is present.
    EXPECT_EQ(rows.size(), 130);
    // Table 13: the period's value and the accumulated one as cancelled; exact
    // half-away-from-zero rounding (1.00005 is below half as a double).
    EXPECT_EQ(rows.value(1), (QStringList{"1.0001", "2.0000", "3.0000", "-0.0001", "33.3334", z, z, "7.2500"}));
    EXPECT_EQ(rows.value(2), (QStringList{"1.0000", "2.0000", "7.2500", z, "1.0000", z, z, z}));        // 14
    EXPECT_EQ(rows.value(3), (QStringList{"1.0000", "2.0000", "7.2500", z, "1.0000", z, z, "NULL"}));   // 2, 7, 8
    // Table 10 takes EMPENHADO_ACUM 5 as the amount up to the bimester and PERCENTUAL_EMP 7.00005
    // as 7.0001, and moves ACUMULADO and PERCENTUAL to the liquidated columns.
    EXPECT_EQ(rows.value(4), (QStringList{"1.0000", "2.0000", "5.0000", z, "7.0001", "7.2500", "1.0000", z}));  // 6, 10, 12
    // -2.34565 becomes -2.3457: the half rounds away from zero on the negative side as well.
    EXPECT_EQ(rows.value(5), (QStringList{"-2.3457", "2.0000", "7.2500", z, "1.0000", z, z, z}));       // other
    EXPECT_EQ(rows.value(6), (QStringList{z, z, z, z, z, z, z, z}));  // line 6 missing
    EXPECT_EQ(rows.value(89), (QStringList{z, z, z, z, z, z, z, z}));  // line 118, not 117 or 119
    EXPECT_EQ(rows.value(130).first(), QStringLiteral("171.0000"));
    EXPECT_EQ(rows.value(130).last(), QStringLiteral("NULL"));
}

TEST_F(CourtExports, Anexo12MainAndAuxiliaryTables)
{
    // Groups 8 and 82 lie beside the groups read into the main table. The page 8 lines are listed
    // out of ORDEM order, and a single page 10 line feeds the minimum-percentage table.
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO12_AUX.XML"), fixtures::rreoAnexo12AuxColumns(),
                    {
                        // GRUPO ORDEM PAGINA NOME prev_inicial prev_atual periodo perc_emp nprocessado acumulada perc
                        {1, 1, 1, "Receita", "1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00"},
                        {8, 2, 1, "Grupo 8", "9.00", "9.00", "9.00", "9.00", "9.00", "9.00", "9.00"},
                        {82, 3, 1, "Grupo 82", "9.00", "9.00", "9.00", "9.00", "9.00", "9.00", "9.00"},
                        {80, 145, 1, "Despesa", "11.00", "12.00", "13.00", "14.00", "15.00", "16.00", "17.00"},
                        {90, 250, 8, "RP 250", "25.00", "25.10", "25.20", E, "25.40", "25.50", E},
                        {90, 201, 8, "RP 201", "20.00", "20.10", "20.20", E, "20.40", "20.50", E},
                        {90, 205, 8, "RP 205", "20.50", "20.60", "20.70", E, "20.80", "20.90", E},
                        {90, 301, 10, "Mínimo", "30.00", "30.10", "30.20", E, "30.40", "30.50", E},
                    });
    // The RPNI marker has no page 9 line to replace it, so the export must clear the table's
    // bimester without writing to it.
    seed(QStringLiteral("tabAnexo12ControleRPNIDisponibilidadeCaixa"));
    seed(QStringLiteral("TABANEXO12MOVIMENTO"));
    // The seeded main table causes the one replace question; Yes lets the export go on.
    dialogs.answerNext(Yes);

    ASSERT_TRUE(ExportarAnexo12(run));

    const QHash<int, QStringList> main =
        rowsOf(QStringLiteral("TABANEXO12MOVIMENTO"), QStringLiteral("campo"),
               {"inicial", "previsao", "ateobimestre", "porcentagem", "rpnp", "LiquidadasAteoBimestre",
                "PercentualLiquidadoAteoBimestre"});
    const QString z = QStringLiteral("0.0000");
    const QStringList zeros{z, z, z, z, z, z, z};
    // One row per field, 1 to 59, including field 44, which has no line.
    EXPECT_EQ(main.size(), 59);
    // Group 1, revenue: ateobimestre gets acumulada 6, porcentagem gets perc 7 and rpnp gets
    // nprocessado 5. The liquidated columns stay zero.
    EXPECT_EQ(main.value(1), (QStringList{"1.0000", "2.0000", "6.0000", "7.0000", "5.0000", z, z}));  // revenue
    EXPECT_EQ(main.value(45), (QStringList{"11.0000", "12.0000", "13.0000", "14.0000", "15.0000", "16.0000",
                                           "17.0000"}));  // group 80: expenditure
    EXPECT_EQ(main.value(2), zeros);   // group 8 is never found
    EXPECT_EQ(main.value(3), zeros);   // nor group 82
    EXPECT_EQ(main.value(44), zeros);  // field 44 has no line

    // Page 8 in ORDEM order; only lines 201 and 250 carry a field number.
    CourtDatabase check(karuPath);
    // Ordering by rowid gives the order of insertion, which the next checks expect to follow
    // ORDEM.
    const CourtRows rp = check.selectRows(
        QStringLiteral("SELECT DESCRICAO, campo, Inscritos, Apagar FROM tabAnexo12RNPInscritosDisponibilidadeCaixa "
                       "WHERE bimreferencia = ? ORDER BY rowid"),
        {QStringLiteral("201603")});
    ASSERT_EQ(rp.size(), 3);
    EXPECT_EQ(rp.value(0, "DESCRICAO").toString(), QStringLiteral("RP 201"));
    EXPECT_EQ(rp.value(0, "campo").toInt(), 2);
    EXPECT_FALSE(rp.value(1, "campo").isValid());
    EXPECT_EQ(rp.value(2, "campo").toInt(), 7);
    EXPECT_EQ(amount(rp.value(2, "Apagar")), QStringLiteral("25.5000"));
    // No page 9 lines: the old row of the bimester is gone, the other bimester's stays.
    EXPECT_EQ(count(QStringLiteral("tabAnexo12ControleRPNIDisponibilidadeCaixa")), 0);
    EXPECT_EQ(count(QStringLiteral("tabAnexo12ControleRPNIDisponibilidadeCaixa"), QStringLiteral("201602")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("tabAnexo12ControlePercentualMinimo"), QStringLiteral("campo"),
                     {"SaldoInicial", "DespesaCusteada", "SaldoFinal"}),
              (QHash<int, QStringList>{{1, {"30.0000", "30.1000", "30.5000"}}}));
}

TEST_F(CourtExports, Anexo15RoundsExactlyToTwoDecimals)
{
    // 2.345, -2.345, 1.005 and 600.125 are exact decimal halves; the comment below notes that the
    // first three fall short of half as doubles.
    writeDatapacket(dataFolder, QStringLiteral("RGF_ANEXO01_PRINT.XML"), fixtures::rgfAnexo01PrintColumns(),
                    {
                        // SEQ NOME RESTOS PREV_ATUAL TOTAL
                        {5, "Linha 5", 2.345, 9.0, 1.005},  // exact halves, below half as doubles
                        {18, "Linha 18", -2.345, 9.0, 0.004},
                        {60, "Linha 60", 1.0, 600.125, 601.0},
                    });

    ASSERT_TRUE(ExportarAnexo15(run));

    const QHash<int, QStringList> rows =
        rowsOf(QStringLiteral("TABANEXO15MOVIMENTO"), QStringLiteral("Anexo15_Campos_idAnexo15_campos"),
               {"inscritasRestosaPagarNP", "valoresTransferidoContratoRateio", "liquidadas"});
    const QString z = QStringLiteral("0.0000");
    // One row per Anexo 15 field, 1 to 18.
    EXPECT_EQ(rows.size(), 18);
    // 2.345 becomes 2.35 and 1.005 becomes 1.01: the amounts are rounded to two decimals as
    // decimal halves, then stored with four.
    EXPECT_EQ(rows.value(5), (QStringList{"2.3500", z, "1.0100"}));
    // -2.345 becomes -2.35, away from zero, and 0.004 rounds to zero.
    EXPECT_EQ(rows.value(18), (QStringList{"-2.3500", z, z}));
    EXPECT_EQ(rows.value(13), (QStringList{"1.0000", z, "601.0000"}));  // line 60's TOTAL
    EXPECT_EQ(rows.value(14), (QStringList{"1.0000", z, "600.1300"}));  // line 60's PREV_ATUAL
    EXPECT_EQ(rows.value(11), (QStringList{z, z, z}));                  // line 30 missing
}

TEST_F(CourtExports, Anexo16FieldsAndSemesters)
{
    // Field 46 has no line, so its row stores only the bimester and its campo stays NULL, keyed as
    // -1 below.
    execute(QStringLiteral("INSERT INTO tabanexo16campos (CAMPO) VALUES (46)"));

    ASSERT_TRUE(ExportarAnexo16(run));

    const QStringList columns{"SaldoExercAnt", "SaldoAte1Quad", "SaldoAte2Quad"};
    const QHash<int, QStringList> rows = rowsOf(QStringLiteral("TABANEXO16MOVIMENTO"), QStringLiteral("campo"), columns);
    const QString z = QStringLiteral("0.0000");
    // 45 fields from the court's list plus the added field 46.
    EXPECT_EQ(count(QStringLiteral("TABANEXO16MOVIMENTO")), 46);
    EXPECT_EQ(rows.value(25), (QStringList{"950.0000", "951.0000", "952.0000"}));  // line 95 "FGTS"
    EXPECT_EQ(rows.value(26), (QStringList{"955.0000", "956.0000", "957.0000"}));  // line 95 without mark
    EXPECT_EQ(rows.value(8), (QStringList{"20037.4300", "20074.4600", "20111.4900"}));  // ORDEM 20
    EXPECT_EQ(rows.value(44), (QStringList{z, z, z}));
    EXPECT_EQ(rows.value(-1), (QStringList{"NULL", "NULL", "NULL"}));  // CAMPO 46: the bimester key only

    // The PR lines: field 36 reads SEQ 1, field 45 SEQ 9 (sample amounts of those lines).
    EXPECT_EQ(rows.value(36), (QStringList{"1037.1000", "1074.1300", "1111.1600"}));
    EXPECT_EQ(rows.value(45), (QStringList{"9037.6600", "9074.6900", "9111.7200"}));

    // The sixth bimester names the second semester; any other bimester does nothing.
    run.bimester = 6;
    seed(QStringLiteral("TABANEXO16MOVIMENTO"));
    // The 201602 marker is relabelled 201606, so the sixth bimester finds data and asks; declining
    // returns false.
    execute(QStringLiteral("UPDATE TABANEXO16MOVIMENTO SET bimreferencia = '201606' WHERE bimreferencia = '201602'"));
    dialogs.clear();
    dialogs.answerNext(No);
    EXPECT_FALSE(ExportarAnexo16(run));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().request.text,
              QStringLiteral("Existem valores informados no Anexo 16 do Karu para o 2º Semestre !!!\rDeseja substituir?"));
    // Bimester 4 ends no semester: the export returns false and writes nothing.
    run.bimester = 4;
    EXPECT_FALSE(ExportarAnexo16(run));
    EXPECT_EQ(count(QStringLiteral("TABANEXO16MOVIMENTO"), QStringLiteral("201604")), 0);
    // Only the first export in this test counted a step.
    EXPECT_EQ(steps, 1);
}

TEST_F(CourtExports, Anexo07NumbersTheLinesAndCodesThePower)
{
    // Only tipo, exportar, nome, apagar and rpnApagar vary; the other amounts are fixed so the
    // totals stay easy to check.
    auto line = [](const char* tipo, const char* exportar, const char* nome, const char* apagar, const QVariant& rpnApagar) {
        return QVariantList{tipo, exportar, nome, "1.00", "2.00", "3.00", "4.00", apagar,
                            "6.00", "7.00", "8.00", "9.00", "10.00", rpnApagar};
    };
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO07.XML"), fixtures::rreoAnexo07Columns(),
                    {line("E", "", "Prefeitura", "5.00", "11.00"), line("", "", "TOTAL", "5.00", "11.00"),
                     line("L", "INTRA", "Câmara intra", "5.00", "11.00"), line("E", "INTRA", "Prefeitura intra", "5.00", "11.00"),
                     line("", "INTRA", "Total intra", "5.00", "11.00"), line("I", "", "Instituto", "5.00", "11.00"),
                     line("X", "", "Outro", "5.00", E), line("X", "INTRA", "Outro intra", "5.00", "11.00"),
                     line("L", "", "Câmara\r\nMunicipal", "-5.00", "0.25")});

    ASSERT_TRUE(ExportarAnexo07(run));

    const QHash<int, QStringList> rows = rowsOf(QStringLiteral("TABANEXO07MOVIMENTO"), QStringLiteral("SEQ"),
                                                {"codigo_poder", "orgao", "RPNPAPagar", "SaldoTotalRestosPagar"});
    // Nine lines give eight rows: the line without tipo or INTRA mark is dropped, and SEQ numbers
    // the remaining rows 1 to 8 without a gap.
    EXPECT_EQ(rows.size(), 8);  // the total line without type or mark is skipped; SEQ stays dense
    EXPECT_EQ(rows.value(1), (QStringList{"1", "Prefeitura", "11.0000", "16.0000"}));
    EXPECT_EQ(rows.value(2), (QStringList{"5", "Câmara intra", "11.0000", "16.0000"}));
    EXPECT_EQ(rows.value(3), (QStringList{"1", "Prefeitura intra", "11.0000", "16.0000"}));
    EXPECT_EQ(rows.value(4), (QStringList{"1", "Total intra", "11.0000", "16.0000"}));
    EXPECT_EQ(rows.value(5), (QStringList{"5", "Instituto", "11.0000", "16.0000"}));
    // Type X without the INTRA mark gets an empty power code, stored as NULL. The empty rpnApagar
    // stays NULL, and the total is apagar alone, 5.
    EXPECT_EQ(rows.value(6), (QStringList{"NULL", "Outro", "NULL", "5.0000"}));
    EXPECT_EQ(rows.value(7), (QStringList{"5", "Outro intra", "11.0000", "16.0000"}));
    // A line break the court's program cannot read in a name: a blank for each character.
    EXPECT_EQ(rows.value(8), (QStringList{"2", "Câmara  Municipal", "0.2500", "-4.7500"}));
}

// The code comes from tipo and exportar alone: an empty tipo yields 1 with or without the mark,
// although the export skips such a line when the mark is also empty.
TEST(Anexo07CodigoPoder, TruthTable)
{
    const struct { const char* tipo; const char* exportar; const char* codigo; } cases[] = {
        {"L", "", "2"}, {"L", "INTRA", "5"}, {"I", "", "5"}, {"I", "INTRA", "5"}, {"E", "", "1"},
        {"E", "INTRA", "1"}, {"", "INTRA", "1"}, {"", "", "1"}, {"X", "", ""}, {"X", "INTRA", "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anexo07CodigoPoder(QString::fromLatin1(c.tipo), QString::fromLatin1(c.exportar)),
                  QString::fromLatin1(c.codigo))
            << c.tipo << "/" << c.exportar;
}

} // namespace


namespace {

// The demo installation: every datapacket export of the 3rd bimester writes its
// rows into the demo's court database from the demo's data folder.
TEST(CourtExportsDemoExercise, EveryDatapacketExportWritesTheThirdBimester)
{
    // DemoCourtRun throws when no temporary folder can be made, which fails the test before any
    // export runs.
    DemoCourtRun demo;
    ScriptedDialogService dialogs;

    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.name);
        // Each export must succeed on the demo's own data folder and court database, in the order
        // of kExports.
        ASSERT_TRUE(e.run(demo.run));
        // The count uses a connection of its own, so it sees only what the export committed.
        CourtDatabase check(demo.karu);
        EXPECT_GT(check.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE bimreferencia = ?")
                                        .arg(QString::fromLatin1(e.table)),
                                    {QStringLiteral("201603")})
                      .toInt(),
                  0);
    }
    // No dialog must have been recorded during the whole run.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

} // namespace
