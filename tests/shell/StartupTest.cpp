// Start-up of the program on a real demo installation (embedded databases).
#include "app/AppConfig.h"
#include "platform/system/AppLifecycle.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/ShellQueries.h"
#include "app/ShellWiring.h"
#include "fixtures/DemoData.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureTemplate.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/LocalPath.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/ini/IniFile.h"
#include "platform/system/BuildInfo.h"
#include "ShellTestUtil.h"
#include "platform/sql/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::app;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// One demo installation built once; every test works on a copy of its own,
// with the program "installed" in it (its folder is the installation folder).
class StartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_template = new QTemporaryDir;
        fixtures::DemoExercise::createThrowaway(s_template->path() + "/demo");
        // These tests are about the window's start-up, not the one-time update of
        // the sources of funds: mark that update as done so its question stays away.
        fb::Connection c;
        c.open(fixtures::FixtureDatabase::paramsFor(s_template->path() + "/demo/QOLT_8/DADOS/ARQ2016/QOLT2016.FDB"));
        sql::Transaction tr(c);
        fb::Statement st(c, "UPDATE OR INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC, TIPO, FONCODIGOVUK) "
                            "VALUES ('122', 'Marcador', 'P', '122') MATCHING (FONCODIGO)");
        st.execute();
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/demo/";
        fixtures::FixtureTemplate::copyTree(s_template->path() + "/demo", tmp.path() + "/demo");
        fixtures::DemoExercise::writeConfiguration(root, 2016, root + "KARU/KARU2016.db");
        // The demo databases belong to SYSDBA: the program logs in as their owner.
        IniFile(root + "QOLT.INI").writeString("QOLT", "Usuario_Banco", "SYSDBA");
        setProgramFolderOverride(root);
        setProgramFileOverride(root + "vukqx");
        resetTermination();
        appName = QCoreApplication::applicationName();
    }
    void TearDown() override
    {
        delete FrmPrincipalvukqx;
        setClientLibraryProbe({});
        setProgramFolderOverride({});
        setProgramFileOverride({});
        resetTermination();
        QCoreApplication::setApplicationName(appName);
    }

    QString database(int year) const { return root + QStringLiteral("QOLT_8/DADOS/ARQ%1/QOLT%1.FDB").arg(year); }

    void runSql(int year, const QString& sql)
    {
        fb::Connection c;
        c.open(fixtures::FixtureDatabase::paramsFor(database(year)));
        sql::Transaction tr(c);
        fb::Statement st(c, sql);
        st.execute();
        tr.commit();
    }

    QStringList entityItems(const TFrmPrincipalvukqx& w) const
    {
        QStringList items;
        for (int i = 0; i < w.cbent->count(); ++i)
            items << w.cbent->itemText(i);
        return items;
    }

    static inline QTemporaryDir* s_template = nullptr;
    QTemporaryDir tmp;
    QString root;
    QString appName;
    ScriptedDialogService dialogs;
};

const QStringList kDemoEntities{
    "0000 - CONSOLIDADO", u("0001 - PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"),
    u("0002 - CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"), u("0003 - INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES DE SÃO TOMÉ")};

} // namespace

TEST_F(StartupTest, ConnectsBothExercisesAndPreselectsTheMunicipalitysEntity)
{
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_TRUE(w->Conexao.connected());
    EXPECT_TRUE(w->ConexaoAnt.connected());
    EXPECT_EQ(w->ANO, "2016");
    EXPECT_EQ(w->Exerc->text(), "Exerc.: 2016");
    EXPECT_EQ(entityItems(*w), kDemoEntities);
    EXPECT_EQ(w->cbent->currentIndex(), 1);
    EXPECT_EQ(w->cadcliStartupRow().mexer.toString(), "2016");
    EXPECT_EQ(w->cadcliStartupRow().est.toString(), "QX");
    EXPECT_EQ(QCoreApplication::applicationName(), "VUK/QX (Vrs: " + buildVersion() + ")");
    EXPECT_FALSE(w->PcGera->isTabVisible(w->PcGera->indexOf(w->TsAnual)));
    EXPECT_TRUE(w->PnGerar->isHidden());
}

TEST_F(StartupTest, StartupUpdatesRunInOrderWithTheCadcliRowRead)
{
    TFrmPrincipalvukqx w;
    QStringList calls;
    w.onAtualizaFontes2016 = [&] { calls << "fontes:" + w.cadcliStartupRow().mexer.toString(); };
    w.onMigraChaveNota = [&] { calls << "nota:" + QString::number(w.cbent->count()); };
    createDataModule(w);
    w.FormShow();
    // The entity list is filled after both updates.
    EXPECT_EQ(calls, QStringList({"fontes:2016", "nota:0"}));
    EXPECT_EQ(w.cbent->count(), 4);
}

TEST_F(StartupTest, EntityOfCadcliMatchingNoneSelectsTheConsolidated)
{
    runSql(2016, "UPDATE CADCLI SET EMPRESA = 99");
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(entityItems(*w), kDemoEntities);
    EXPECT_EQ(w->cbent->currentIndex(), 0);
    EXPECT_EQ(w->cbent->currentText(), "0000 - CONSOLIDADO");
}

TEST_F(StartupTest, MissingRevenueListEndsTheProgramBeforeTheDatabases)
{
    const QString list = root + "QOLT_8/TABDEF/VUKQX_RECEITAS_2016.XML";
    ASSERT_TRUE(QFile::remove(list));
    const QString expected = u("Arquivo ") + root + u("QOLT_8/TABDEF/VUKQX_RECEITAS_2016.XML não Encontrado!!!\n")
                             + u("O Sistema será Finalizado!!!");
    {
        // The window alone: nothing after the message touches a database.
        TFrmPrincipalvukqx w;
        bool updated = false;
        w.onAtualizaFontes2016 = [&] { updated = true; };
        w.FormShow();
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].request.caption, u("Atenção"));
        EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Warning);
        EXPECT_EQ(dialogs.shown()[0].request.text, expected);
        EXPECT_TRUE(terminationRequested());
        EXPECT_FALSE(w.ConexaoAnt.connected());
        EXPECT_FALSE(w.Conexao.connected());
        EXPECT_FALSE(updated);
        EXPECT_EQ(w.cbent->count(), 0);
    }
    // The whole start: the program ends before its message loop.
    resetTermination();
    dialogs.clear();
    EXPECT_EQ(startProgram(), nullptr);
    EXPECT_EQ(FrmPrincipalvukqx, nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList{expected});
    EXPECT_TRUE(terminationRequested());
}

TEST_F(StartupTest, MissingPreviousExerciseWarnsOnceAndGoesOn)
{
    ASSERT_TRUE(QFile::remove(database(2015)));
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.texts(),
              QStringList{u("Não existe base do Exercício Anterior, algumas importações não poderão ser efetuadas!!!")});
    EXPECT_FALSE(terminationRequested());
    EXPECT_FALSE(w->ConexaoAnt.connected());
    EXPECT_TRUE(w->Conexao.connected());
    EXPECT_EQ(entityItems(*w), kDemoEntities);
    EXPECT_EQ(w->cbent->currentIndex(), 1);
}

TEST_F(StartupTest, MissingClientLibraryEndsTheProgramWithoutConnecting)
{
    setClientLibraryProbe([] { return false; });
    const QString expected =
        u("Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado (DBEXPIDA30.dll) !!! ")
        + u("\n\nSOLUÇÃO:\nFaça atualização do sistema utilizando o atualizador automático e marque a opção ")
        + u("\"Biblioteca para Conexão (III)\" .\n\nO Sistema será finalizado.");
    {
        TFrmPrincipalvukqx w;
        createDataModule(w);
        EXPECT_FALSE(w.Conexao.connected());
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].request.caption, "Erro na Base de Dados");
        EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Error);
        EXPECT_EQ(dialogs.shown()[0].request.text, expected);
        EXPECT_TRUE(terminationRequested());
    }
    resetTermination();
    dialogs.clear();
    EXPECT_EQ(startProgram(), nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList{expected});
}

TEST_F(StartupTest, MissingExerciseDatabaseLeavesTheWindowWithoutData)
{
    ASSERT_TRUE(QFile::remove(database(2016)));
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    // Reported when the data module connects and again when the window is shown.
    EXPECT_EQ(dialogs.shown().size(), 2);
    for (const auto& s : dialogs.shown())
        EXPECT_EQ(s.request.caption, "Erro");
    EXPECT_FALSE(w->Conexao.connected());
    EXPECT_EQ(w->cbent->count(), 0);
}

TEST_F(StartupTest, FundCodeIsLookedUpAsABoundValue)
{
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"001", "FMS"}, {"002", "FUNDEB"}, {"999", ""}, {"1' OR '1'='1", ""}, {"   ", ""}};
    for (const auto& c : cases) {
        w->lblfundo->setText("(antes)");
        w->edfundo->setMaxLength(32767);  // the typed text may exceed what the edit allows
        w->edfundo->setText(c.typed);
        w->edfundoExit();
        const QString expected = QString(c.typed).trimmed().isEmpty() ? "(antes)" : c.shown;
        EXPECT_EQ(w->lblfundo->text(), expected) << c.typed;
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(StartupTest, BothConnectionsReachTheirExercises)
{
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    ClientDataSet current(QStringLiteral("current"));
    current.setBackend(&w->Conexao.backend());
    current.setCommandText("SELECT MEXER FROM CADCLI");
    current.open();
    EXPECT_EQ(current.fieldByName("MEXER").asString(), "2016");
    ClientDataSet previous(QStringLiteral("previous"));
    previous.setBackend(&w->ConexaoAnt.backend());
    previous.setCommandText("SELECT MEXER FROM CADCLI");
    previous.open();
    EXPECT_EQ(previous.fieldByName("MEXER").asString(), "2015");
}
