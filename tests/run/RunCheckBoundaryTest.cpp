// The run's checks at their edges: a payment without apportionment stops the
// run from January up to the last day of the bimester's second month of the
// exercise, and not a day later nor in the year before; the annual LDO files
// are required up to the exercise 2013 and not from 2014; a datapacket of the
// bimester before or after the chosen one is refused, and so is the Anexo 16
// packet of the other semester.
#include "support/RunFixture.h"

#include "platform/dialogs/DialogService.h"

using namespace qolt;

namespace {

class RunCheckBoundary : public RunDbTest {
protected:
    RunChoices choices(int bimesterIndex, const QStringList& ticked = {}) const
    {
        RunChoices c;
        c.entityItem = QStringLiteral("0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
        c.bimesterIndex = bimesterIndex;
        c.outputFolder = outDir();
        c.ticked = ticked;
        return c;
    }

    // A run whose steps only record that they were called.
    GenerationRun::Outcome runRecorded(const RunChoices& c)
    {
        GenerationRun r(backend(), services(), panel, nullptr);
        recordRunSteps(r, calls);
        return r.run(c);
    }

    // A court database file the configuration names (the export steps only record).
    void provideCourtDatabaseFile()
    {
        const QString karu = outDir() + QStringLiteral("../KARU2016.db");
        QFile f(karu);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        writeCourtPath(karu);
    }

    // A run of the export box `box` in bimester `chosen` (1..6) that answers
    // the export question with Yes.
    GenerationRun::Outcome runExport(int chosen, const QString& box)
    {
        dialogs.clear();
        calls.clear();
        dialogs.answerNext(Yes);
        return runRecorded(choices(chosen - 1, {box}));
    }

    ScriptedDialogService dialogs;
    RecordingPanel panel;
    QStringList calls;
};

} // namespace

TEST_F(RunCheckBoundary, APaymentWithoutApportionmentStopsUpToTheBimestersLastDay)
{
    const QString stop = QStringLiteral("Foram encontrados alguns pagamentos sem especificação do empenho!");
    // The third bimester: May and June 2016.
    const struct {
        QDate paid;
        bool stops;
    } cases[] = {
        {QDate(2016, 1, 1), true},   // the exercise's first day
        {QDate(2016, 4, 30), true},  // a month before the bimester
        {QDate(2016, 5, 1), true},   // the bimester's first day
        {QDate(2016, 6, 30), true},  // its last day
        {QDate(2016, 7, 1), false},  // the day after
        {QDate(2015, 6, 30), false}, // the same day of the year before
        {QDate(2017, 1, 1), false},  // the next year's first day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid.toString(Qt::ISODate).toStdString());
        exec(QStringLiteral("DELETE FROM ORDPAG WHERE ORDPG = 9"));
        exec(QStringLiteral("INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DTPAG, COMP) VALUES (9, 7, 2, ?, 'S')"),
             {c.paid});
        dialogs.clear();
        calls.clear();
        const auto outcome = runRecorded(choices(2, {QStringLiteral("rblicbbaa")}));
        EXPECT_EQ(outcome, c.stops ? GenerationRun::Outcome::Stopped : GenerationRun::Outcome::Completed);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().constFirst().startsWith(stop), c.stops) << dialogs.texts().constFirst().toStdString();
        EXPECT_EQ(calls.isEmpty(), c.stops);
    }
}

TEST_F(RunCheckBoundary, TheLdoFilesAreRequiredUpTo2013Only)
{
    const struct {
        const char* year;
        bool stops;
    } cases[] = {{"2012", true}, {"2013", true}, {"2014", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        exec(QStringLiteral("UPDATE CADCLI SET MEXER = ?"), {QString::fromLatin1(c.year)});
        dialogs.clear();
        calls.clear();
        const auto outcome = runRecorded(choices(5, {QStringLiteral("CkAnx29")}));
        EXPECT_EQ(outcome, c.stops ? GenerationRun::Outcome::Stopped : GenerationRun::Outcome::Completed);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.shown().constFirst().request.caption == QStringLiteral("Anexo 29"), c.stops)
            << dialogs.texts().constFirst().toStdString();
        EXPECT_EQ(calls, c.stops ? QStringList() : QStringList{QStringLiteral("CkAnx29")});
    }
}

TEST_F(RunCheckBoundary, ADatapacketOfTheBimesterBeforeOrAfterIsRefused)
{
    provideCourtDatabaseFile();
    const QString refused = QStringLiteral(
        "Para efetuar a importação para o Anexo 12 do Karu é necessário efetuar a Geração do Anexo 12 do RREO "
        "(Port.553) para o Bimestre de Referência!!!");
    // Chosen: the first, the third and the sixth bimester (index 0, 2, 5).
    const struct {
        int chosen;  // 1..6
        int packet;
        bool refused;
    } cases[] = {
        {1, 1, false}, {1, 2, true}, {3, 2, true}, {3, 3, false}, {3, 4, true}, {6, 5, true}, {6, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("chosen %1, packet %2").arg(c.chosen).arg(c.packet).toStdString());
        writePacket(QStringLiteral("RREO_ANEXO12.XML"), {{"bim", c.packet}, {"unidade", 1}});
        const auto outcome = runExport(c.chosen, QStringLiteral("Imp12"));
        EXPECT_EQ(outcome, c.refused ? GenerationRun::Outcome::Stopped : GenerationRun::Outcome::Completed);
        EXPECT_EQ(dialogs.texts().contains(refused), c.refused) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(calls.isEmpty(), c.refused);
    }
}

TEST_F(RunCheckBoundary, TheAnexo16PacketMustBeOfTheBimestersSemester)
{
    provideCourtDatabaseFile();
    const QString refused = QStringLiteral(
        "Para efetuar a importação para o Anexo 16 do Karu é necessário efetuar a Geração do Anexo 02 do RREO "
        "(Port.462) para o Semestre de Referência!!!");
    const struct {
        int chosen;  // 3 or 6
        int semestre;
        bool refused;
    } cases[] = {{3, 1, false}, {3, 2, true}, {6, 1, true}, {6, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("bimester %1, semester %2").arg(c.chosen).arg(c.semestre).toStdString());
        writePacket(QStringLiteral("RGF_ANEXO02.XML"),
                    {{"tipogeracao", QStringLiteral("S")}, {"semestre", c.semestre}, {"unidade", 1}});
        const auto outcome = runExport(c.chosen, QStringLiteral("Imp16"));
        EXPECT_EQ(outcome, c.refused ? GenerationRun::Outcome::Stopped : GenerationRun::Outcome::Completed);
        EXPECT_EQ(dialogs.texts().contains(refused), c.refused) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(calls, c.refused ? QStringList() : QStringList{QStringLiteral("Imp16")});
    }
}
