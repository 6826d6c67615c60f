// The datapacket store as the "Gerar Arquivos" run meets it: a datapacket's
// name taken by a folder is told once, naming the file, before the run's own
// message about the datapacket, and the run goes on as for a missing file.
#include "support/RunFixture.h"

#include "app/data/DatapacketStore.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "platform/dialogs/DialogService.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qolt;

namespace {

class StoreInTheRun : public RunDbTest {
protected:
    void SetUp() override
    {
        RunDbTest::SetUp();
        store = std::make_unique<DatapacketStore>(conn());
        const QString karu = m_dir.filePath(QStringLiteral("KARU2016.db"));
        fixtures::CourtDatabaseBuilder::create(karu);
        writeCourtPath(karu);
    }
    void TearDown() override
    {
        store.reset();
        RunDbTest::TearDown();
    }

    // The run of the third bimester with the Anexo 05 export ticked, its
    // datapackets read through the store.
    GenerationRun::Outcome runAnexo05()
    {
        RunServices s = services();
        s.XML_DB_EXISTE = [this](const QString& full) { return store->XML_DB_EXISTE(full); };
        s.LOAD_XML_DB = [this](ClientDataSet& cds, const QString& full) { store->LOAD_XML_DB(cds, full); };
        GenerationRun run(*db, s, panel, nullptr);
        recordRunSteps(run, calls);
        RunChoices c;
        c.entityItem = QStringLiteral("0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS");
        c.bimesterIndex = 2;
        c.outputFolder = outDir();
        c.ticked = {QStringLiteral("Imp5")};
        dialogs.answerNext(Yes);
        return run.run(c);
    }

    // What the store tells of the folder standing under the datapacket's name.
    QString folderTold(const QString& goesOn) const
    {
        return QStringLiteral("O arquivo \"RREO_ANEXO05.XML\" da pasta \"%1\" não pôde ser lido: é uma pasta, não um "
                              "arquivo. ")
                   .arg(folder("dados"))
            + goesOn;
    }

    std::unique_ptr<DatapacketStore> store;
    ScriptedDialogService dialogs;
    RecordingPanel panel;
    QStringList calls;
};

const QString kPergunta = QStringLiteral(
    "Para efetuar a exportação automática dos anexos para o Karu é necessário gerar os anexos da RGF e RREO!!!\n"
    "Caso já tenha efetuado continue, caso contrário, efetue a geração!!!\nDeseja Continuar?");

} // namespace

// Nothing stored: the folder is told, then the run stops with its message
// about generating the datapacket, as for a missing file.
TEST_F(StoreInTheRun, AFolderInTheDatapacketsPlaceIsToldBeforeTheRunAsksForIt)
{
    ASSERT_TRUE(QDir(folder("dados")).mkdir(QStringLiteral("RREO_ANEXO05.XML")));
    EXPECT_EQ(runAnexo05(), GenerationRun::Outcome::Stopped);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{kPergunta, folderTold(QStringLiteral("O sistema continua como se ele não existisse.")),
                           QStringLiteral("Para efetuar a importação para o Anexo 05 do Karu é necessário efetuar a "
                                          "Geração do Anexo 05 do RREO (Port.553) para o Bimestre de Referência!!!")}));
    EXPECT_TRUE(calls.isEmpty());
}

// A version taken in before: the folder is told once, saying that version is
// used, and the run goes on with it.
TEST_F(StoreInTheRun, AFolderInTheDatapacketsPlaceIsToldOnceAndTheStoredVersionServesTheRun)
{
    writePacket(QStringLiteral("RREO_ANEXO05.XML"), {{"bimestre", 3}, {"unidade", 1}});
    ASSERT_TRUE(store->XML_DB_EXISTE(folder("dados") + QStringLiteral("RREO_ANEXO05.XML")));
    ASSERT_TRUE(QDir(folder("dados")).mkdir(QStringLiteral("RREO_ANEXO05.XML")));
    EXPECT_EQ(runAnexo05(), GenerationRun::Outcome::Completed);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{kPergunta,
                           folderTold(QStringLiteral("O sistema continua usando a versão dele importada antes para o "
                                                     "banco de dados, que pode ser mais antiga.")),
                           QStringLiteral("Arquivos Gerados com Sucesso!")}));
    EXPECT_EQ(calls, QStringList{QStringLiteral("Imp5")});
}
