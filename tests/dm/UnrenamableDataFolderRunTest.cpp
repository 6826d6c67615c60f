// A run whose datapackets lie in a data folder the user may read but not
// write, through the program's own datapacket store.
#include "support/RunFixture.h"
#include "support/SmallDisk.h"

#include "app/data/DatapacketStore.h"
#include "court_db_export/CourtDatabase.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/dialogs/DialogService.h"

#include <QRegularExpression>

namespace {

// A program session over the fixture's exercise database with the program's
// own datapacket store.
class ProgramStoreSession : public qolt::ExerciseSession {
public:
    ProgramStoreSession(qolt::sql::Backend& db, qolt::fb::Connection& conn) : m_db(db), m_store(conn) {}
    const qolt::Exercise& exercise() const override { return m_exercise; }
    qolt::sql::Backend& backend() override { return m_db; }
    qolt::sql::Backend& previousBackend() override { return m_db; }
    qolt::DatapacketSource& datapackets() override { return m_store; }

private:
    qolt::sql::Backend& m_db;
    qolt::DatapacketStore m_store;
    qolt::Exercise m_exercise;
};

class UnrenamableDataFolderRun : public RunDbTest {};

} // namespace

// The run takes the datapackets in, tells so once, exports and completes; the
// next run reads what was taken in, without a word, and no file is renamed.
TEST_F(UnrenamableDataFolderRun, CompletesAndSaysSoOnce)
{
    using namespace qolt;
    const QString karuPath = m_dir.filePath(QStringLiteral("KARU2016.db"));
    fixtures::CourtDatabaseBuilder::create(karuPath);
    writeCourtPath(karuPath);
    fixtures::writeRreoDatapackets(folder("dados"), 3);
    const QStringList packets = QDir(folder("dados")).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(packets.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(folder("dados"), QFile::ReadOwner | QFile::ExeOwner));
    test::HonouringFileModes modes;
    ASSERT_TRUE(modes.active());

    ScriptedDialogService dialogs;
    RecordingPanel panel;
    ProgramStoreSession session(*db, conn());
    RunServices services = this->services();
    services.XML_DB_EXISTE = nullptr;
    services.LOAD_XML_DB = nullptr;
    RunChoices choices;
    choices.entityItem = QStringLiteral("0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
    choices.bimesterIndex = 2;
    choices.outputFolder = outDir();
    choices.ticked = QStringList{QStringLiteral("Imp5"), QStringLiteral("Imp6")};
    const QRegularExpression toldPattern(QStringLiteral("^O arquivo \"RREO_ANEXO0[56].XML\" da pasta .* não pôde ser "
                                                        "renomeado"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialogs.clear();
        // The run's question; in the second round each export's replace question too.
        for (int answer = 0; answer < (round == 0 ? 1 : 3); ++answer)
            dialogs.answerNext(Yes);
        GenerationRun run(session, services, panel);
        EXPECT_EQ(run.run(choices), GenerationRun::Outcome::Completed);
        const QStringList texts = dialogs.texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.first().endsWith(QStringLiteral("Deseja Continuar?"))) << texts.first().toStdString();
        EXPECT_EQ(texts.last(), QStringLiteral("Arquivos Gerados com Sucesso!"));
        EXPECT_EQ(texts.filter(toldPattern).size(), round == 0 ? 1 : 0)
            << texts.join(QLatin1Char('|')).toStdString();
    }
    courtdb::CourtDatabase karu(karuPath);
    for (const char* table : {"TABANEXO05MOVIMENTO", "TABANEXO06MOVIMENTO"})
        EXPECT_GT(karu.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE bimreferencia = ?")
                                       .arg(QLatin1String(table)),
                                   {QStringLiteral("201603")})
                      .toInt(),
                  0)
            << table;
    EXPECT_EQ(QDir(folder("dados")).entryList(QDir::Files, QDir::Name), packets);
    QFile::setPermissions(folder("dados"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
