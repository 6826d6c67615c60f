// Start-up of the program on a real demo installation (embedded databases).
#include "app/AppConfig.h"
#include "platform/system/AppLifecycle.h"
#include "app/FormRegistry.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "app/ShellQueries.h"
#include "app/ShellWiring.h"
#include "app/data/DataModule.h"
#include "court_db_export/KaruPath.h"
#include "fixtures/DemoData.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureTemplate.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/LocalPath.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/ini/IniFile.h"
#include "platform/system/BuildInfo.h"
#include "platform/system/RunningWork.h"
#include "platform/text/Cp1252.h"
#include "ShellTestUtil.h"
#include "support/ErrorTranslation.h"
#include "support/HeldDatabases.h"
#include "support/NetworkNeeds.h"
#include "support/NoiseBytes.h"
#include "support/SmallDisk.h"
#include "platform/sql/Transaction.h"
#include "registers/ButtonDrivenRegister.h"
#include "registers/RegisterGrid.h"
#include "registers/RegisterServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>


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
        markSourcesOfFundsUpdated(s_template->path() + "/demo/QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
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
        // The data module keeps the session, and with it both attachments.
        freeDataModule();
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
    EXPECT_EQ(w->ANO(), "2016");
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
    // The request made before any message loop ran is the program's alone: a
    // message loop run after it (a box's) still waits for its own end.
    QEventLoop box;
    QTimer::singleShot(0, &box, [&] { box.exit(7); });
    EXPECT_EQ(box.exec(), 7);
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


// The exercise's server takes the connection and never answers: the user is
// told once that it did not answer; neither the previous exercise (on the same
// server) nor the exercise is tried again, and no box says the previous
// exercise does not exist.
TEST_F(StartupTest, ASilentServerIsToldOnceAndNotWaitedForAgain)
{
    REQUIRE_LOOPBACK();
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    useDatabaseServer(root, server.port(), 1);

    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts().front().contains(
        u("O servidor de banco de dados \"127.0.0.1\" (porta %1) não respondeu em 1 segundo.").arg(server.port())))
        << dialogs.texts().front().toStdString();
    EXPECT_FALSE(w->Conexao.connected());
    EXPECT_FALSE(w->ConexaoAnt.connected());
    // The host's probe and the exercise's attachment, once each: the server
    // was not asked again.
    EXPECT_EQ(server.connections(), 2);
}

// The exercise's server takes the connection and never answers, and a stop
// request ends that wait (as the system's request to end does when the
// message loop cannot take it in): start-up ends there, and no box says
// anything - a stop is no error, least of all an "Erro desconhecido".
TEST_F(StartupTest, AStopThatEndsTheWaitForAServerShowsNoBox)
{
    REQUIRE_LOOPBACK();
    constexpr int kWaitSeconds = 30;
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    useDatabaseServer(root, server.port(), kWaitSeconds);

    // Once the server holds the probe's connection and the attachment's, the
    // attachment waits: the stop is asked then, and again until start-up ends.
    std::atomic<bool> starting{true};
    std::thread stopper([&] {
        while (starting.load()) {
            if (server.connections() >= 2)
                RunningWork::requestStop(true);
            QThread::msleep(20);
        }
    });
    QElapsedTimer elapsed;
    elapsed.start();
    TFrmPrincipalvukqx* w = startProgram();
    starting.store(false);
    stopper.join();

    EXPECT_EQ(w, nullptr);
    EXPECT_LT(elapsed.elapsed(), kWaitSeconds * 1000 / 2) << "the server was waited out";
    EXPECT_EQ(dialogs.texts(), QStringList()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(server.connections(), 2) << "the server was asked again after the stop";
}

// A login the server refuses is no missing exercise: it is reported as itself.
TEST_F(StartupTest, RefusedLoginIsNotTakenForAMissingPreviousExercise)
{
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    w->ConexaoAnt.close();
    w->Conexao.close();
    const QString refusal = QStringLiteral("Your user name and password are not defined.");
    w->ConexaoAnt.beforeConnect = [&](DbConnection&) {
        throw fb::FbError(refusal, fb::gds::LoginRefused, {fb::gds::LoginRefused});
    };
    dialogs.clear();
    w->FormShow();
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts().front().contains(refusal)) << dialogs.texts().front().toStdString();
    EXPECT_FALSE(dialogs.texts().front().contains(u("Não existe base do Exercício Anterior")));
    EXPECT_FALSE(w->Conexao.connected());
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
    // Reported once, when the data module connects, naming the file; the
    // window does not try it again when it is shown.
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts().front().contains(u("O banco de dados \"") + database(2016) + u("\" não foi encontrado.")))
        << dialogs.texts().front().toStdString();
    EXPECT_FALSE(w->Conexao.connected());
    EXPECT_TRUE(w->ConexaoAnt.connected());
    EXPECT_EQ(w->cbent->count(), 0);
}

// A configuration file that is missing, unreadable, in UTF-16 (with or without
// the byte-order mark), lacks a key the paths are built from, holds a NUL in
// one, a year that is no number, or names a folder of the databases that does
// not exist: one box, naming
// the file, however many steps of the start would meet the same fault; the
// window stays without data, and the file as it was.
TEST_F(StartupTest, AFaultOfTheConfigurationFileIsToldOnce)
{
    const QString ini = root + "QOLT.INI";
    const auto rewrite = [&](const QByteArray& bytes) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    const auto contents = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct {
        const char* name;
        std::function<void()> spoil;
        QString expected;
        bool unreadable = false; // read with the file modes honoured
    } cases[] = {
        {"missing", [&] { ASSERT_TRUE(QFile::remove(ini)); },
         u("O arquivo de configuração QOLT.INI não foi encontrado: ele foi procurado em \"") + ini + u("\".")},
        {"not readable by this user", [&] { ASSERT_TRUE(QFile::setPermissions(ini, QFile::WriteOwner)); },
         u("Não foi possível ler o arquivo de configuração \"") + ini + u("\": não há permissão para ler o arquivo"),
         true},
        {"saved in UTF-16",
         [&] {
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             const QString text = QStringLiteral("[QOLT]\r\nAno=2016\r\n");
             f.write("\xFF\xFE");
             f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
         },
         u("O arquivo de configuração \"") + ini + u("\" está gravado em UTF-16; grave-o em ANSI (Windows-1252) ou UTF-8.")},
        {"saved in UTF-16 without a byte-order mark",
         [&] {
             const QString text = cp1252::decode(contents());
             rewrite(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
         },
         u("O arquivo de configuração \"") + ini + u("\" está gravado em UTF-16; grave-o em ANSI (Windows-1252) ou UTF-8.")},
        {"a NUL inside Caminho_Base_Dados",
         [&] {
             const QString folder = IniFile(ini).readString("QOLT", "Caminho_Base_Dados");
             QByteArray bytes = contents();
             const QByteArray before = "Caminho_Base_Dados=" + folder.toUtf8();
             ASSERT_TRUE(bytes.contains(before));
             bytes.replace(before, "Caminho_Base_Dados=" + folder.left(5).toUtf8() + '\0' + folder.mid(5).toUtf8());
             rewrite(bytes);
         },
         u("A chave Caminho_Base_Dados da seção [QOLT] do arquivo de configuração \"") + ini
             + u("\" contém um caractere nulo (byte 0), com que nenhum caminho pode ser montado. Corrija o valor da "
                 "chave.")},
        {"Caminho_Base_Dados naming a folder that does not exist",
         [&] { IniFile(ini).writeString("QOLT", "Caminho_Base_Dados", root + "QOLT_8/DADOS_X/"); },
         u("A pasta \"") + root + u("QOLT_8/DADOS_X/\", da chave Caminho_Base_Dados da seção [QOLT] do arquivo de "
                                    "configuração \"")
             + ini + u("\", não existe. Corrija a chave ou restaure a pasta com os bancos de dados.")},
        {"Ano that is not a number", [&] { IniFile(ini).writeString("QOLT", "Ano", "dois mil"); },
         u("A chave Ano da seção [QOLT] do arquivo de configuração \"") + ini
             + u("\" não é um número: \"dois mil\". Informe o exercício com os quatro algarismos do ano, como 2016.")},
        {"without Ano", [&] { IniFile(ini).deleteKey("QOLT", "Ano"); },
         u("A chave Ano da seção [QOLT] do arquivo de configuração \"") + ini + u("\" não está informada.")},
        {"without Caminho_Base_Dados", [&] { IniFile(ini).deleteKey("QOLT", "Caminho_Base_Dados"); },
         u("A chave Caminho_Base_Dados da seção [QOLT] do arquivo de configuração \"") + ini
             + u("\" não está informada.")},
    };
    const QByteArray original = contents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rewrite(original);
        ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
        c.spoil();
        const bool exists = QFile::exists(ini);
        const QByteArray spoilt = contents();
        delete FrmPrincipalvukqx;
        resetTermination();
        dialogs.clear();
        std::optional<test::HonouringFileModes> modes;
        if (c.unreadable) {
            modes.emplace();
            if (!modes->active())
                continue; // file modes cannot be made to apply here
        }
        TFrmPrincipalvukqx* w = startProgram();
        modes.reset();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(dialogs.texts().value(0).endsWith(c.expected)) << dialogs.texts().value(0).toStdString();
        EXPECT_FALSE(terminationRequested());
        EXPECT_FALSE(w->Conexao.connected());
        EXPECT_FALSE(w->ConexaoAnt.connected());
        EXPECT_EQ(QFile::exists(ini), exists);
        EXPECT_EQ(contents(), spoilt);
    }
    EXPECT_FALSE(QFileInfo::exists(root + "QOLT_8/DADOS_X")) << "the missing folder was made";
}

// A configuration file saved by a Linux editor (UTF-8 without a byte-order
// mark) that names a folder with accents, alone or with one line in another
// encoding (a Windows-1252 byte in a comment, a character cut at the end of
// the file), or a Windows-1252 file to which a Linux editor added one line in
// UTF-8: the program finds its databases and the court's tables there. A
// save of the court database's path writes its own line, in that line's
// encoding, and leaves every other byte, so the program (and every other
// module of the system) finds them again.
TEST_F(StartupTest, AConfigurationFileInUtf8WithoutAMarkNamesFoldersWithAccents)
{
    const QString accented = tmp.path() + u("/São Tomé das Águas/");
    fixtures::FixtureTemplate::copyTree(root, accented);
    fixtures::DemoExercise::writeConfiguration(accented, 2016, accented + "KARU/KARU2016.db");
    const QString ini = accented + "QOLT.INI";
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray windows1252 = f.readAll();
    const QByteArray utf8 = cp1252::decode(windows1252).toUtf8();
    f.close();
    ASSERT_TRUE(windows1252.contains("S\xE3o Tom\xE9 das \xC1guas"));
    ASSERT_TRUE(utf8.contains("S\xC3\xA3o Tom\xC3\xA9 das \xC3\x81guas"));
    setProgramFolderOverride(accented);
    setProgramFileOverride(accented + "vukqx");

    const QString court = accented + "KARU/KARU2016.db";
    const QString moved = accented + u("KARU/Cópia/KARU2016.db");
    const struct {
        const char* name;
        bool inUtf8; // the body of the file, as the fixture wrote it, else in UTF-8
        QByteArray tail;
    } cases[] = {
        {"UTF-8 throughout", true, ""},
        {"a Windows-1252 byte in a comment", true, "; revisto em mar\xE7o\r\n"},
        {"a character cut at the end of the file", true, "; revisto por Jo\xC3"},
        {"Windows-1252 but one comment in UTF-8", false, "; revisto em mar\xC3\xA7o\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = [&](const QString& text) { return c.inUtf8 ? text.toUtf8() : cp1252::encode(text); };
        const QByteArray before = (c.inUtf8 ? utf8 : windows1252) + c.tail;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(before), before.size());
        f.close();
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(saved ? "after the court database's path was saved" : "as written");
            delete FrmPrincipalvukqx;
            resetTermination();
            dialogs.clear();

            TFrmPrincipalvukqx* w = startProgram();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(dialogs.texts(), QStringList());
            EXPECT_FALSE(terminationRequested());
            EXPECT_TRUE(w->Conexao.connected());
            EXPECT_TRUE(w->ConexaoAnt.connected());
            EXPECT_EQ(w->session().exercise().databasePath, accented + "QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
            EXPECT_EQ(entityItems(*w), kDemoEntities);
            if (saved)
                continue;
            courtdb::gravarCaminhoKaru(RetornaPastaIni("QOLT.INI"), "2016", fixtures::DemoData::Cnpj, moved);
            ASSERT_TRUE(before.contains("\nCaminho=" + encoded(court) + "\r\n"));
            EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(),
                      QByteArray(before).replace("\nCaminho=" + encoded(court) + "\r\n",
                                                 "\nCaminho=" + encoded(moved) + "\r\n"));
            f.close();
            EXPECT_EQ(courtdb::lerCaminhoKaru(RetornaPastaIni("QOLT.INI"), "2016", fixtures::DemoData::Cnpj), moved);
        }
    }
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

TEST_F(StartupTest, SessionHoldsTheExerciseReadOnceAtStart)
{
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    const AppSession& session = w->session();
    // The folder codes read the file on each call: their paths as of the start.
    const QString current = RetornaCaminho("B") + "QOLT2016.FDB";
    const QString previous = RetornaCaminho("BA") + "QOLT2015.FDB";
    const auto expectStartValues = [&] {
        const Exercise& e = session.exercise();
        EXPECT_EQ(e.year, 2016);
        EXPECT_EQ(e.yearText(), "2016");
        EXPECT_EQ(e.cnpj, fixtures::DemoData::Cnpj);
        EXPECT_EQ(e.state, "QX");
        EXPECT_EQ(e.databasePath, current);
        EXPECT_EQ(e.previousDatabasePath, previous);
        EXPECT_TRUE(LocalPath::fileExists(e.databasePath));
        EXPECT_TRUE(LocalPath::fileExists(e.previousDatabasePath));
        EXPECT_EQ(w->ANO(), "2016");
        EXPECT_EQ(w->Exerc->text(), "Exerc.: 2016");
    };
    expectStartValues();

    // Edited after the start, the configuration file and the municipality
    // record change nothing of the running exercise, not even once the
    // windows have been opened.
    IniFile(root + "QOLT.INI").writeString("QOLT", "Ano", "2017");
    runSql(2016, "UPDATE CADCLI SET MEXER = '2018', EST = 'ZZ', CGC = '99.999.999/9999-99'");
    FormRegistry::instance().setModalRunner([](QDialog*) { return 0; });
    for (const char* form : {"TFrmGeraXML", "TFrmEntidade", "TFrmFundos", "TFrmAnexos012_2016"})
        FormRegistry::instance().showModal(form, w);
    FormRegistry::instance().setModalRunner({});
    EXPECT_EQ(dialogs.texts(), QStringList());
    expectStartValues();
    EXPECT_EQ(w->cadcliStartupRow().mexer.toString(), "2016");
}

TEST_F(StartupTest, ExerciseYearIsTheMunicipalityRecordsAsANumber)
{
    // The configuration names the folders; the record names the exercise.
    runSql(2016, "UPDATE CADCLI SET MEXER = '2015'");
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->session().exercise().year, 2015);
    EXPECT_EQ(w->session().configuredYear(), "2016");
    EXPECT_EQ(w->session().exercise().databasePath, RetornaCaminho("B") + "QOLT2016.FDB");
}

TEST_F(StartupTest, RegistersOpenedByTheWindowWorkOnItsSessionsConnection)
{
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    // The second window below takes the program's main window while it lives
    // and clears it as it goes: this test deletes the first itself.
    const std::unique_ptr<TFrmPrincipalvukqx> first(w);
    // Nothing left in the registers' own services: the connection can only
    // come from the session of the window that owns the form.
    registers::RegisterServices::reset();
    struct Case {
        const char* form;
        const char* countRows;
    } cases[] = {{"TFrmEntidade", "SELECT COUNT(*) FROM TABEMPRESA"}, {"TFrmFundos", "SELECT COUNT(*) FROM CADFUNDO"}};
    for (const Case& c : cases) {
        ClientDataSet count(QStringLiteral("count"));
        count.setBackend(&w->session().backend());
        count.setCommandText(c.countRows);
        count.open();
        const int rows = count.fieldByName(QStringLiteral("COUNT")).asInteger();
        ASSERT_GT(rows, 0) << c.form;
        std::unique_ptr<QDialog> dialog(FormRegistry::instance().create(c.form, w));
        auto* form = dynamic_cast<registers::ButtonDrivenRegister*>(dialog.get());
        ASSERT_NE(form, nullptr) << c.form;
        form->formShow();
        EXPECT_EQ(form->grid().model().rowCount(), rows) << c.form;
    }
    // Every register the window opens is made without the registers' services.
    for (const char* name : {"Tfrmreceitavuk", "TFrmDeducao", "TFrmImpKaru", "TFrmUnidadeOrcam", "TFrmTipoCatec",
                             "Tfrmfonte"}) {
        std::unique_ptr<QDialog> dialog;
        EXPECT_NO_THROW(dialog.reset(FormRegistry::instance().create(name, w))) << name;
        EXPECT_NE(dialog, nullptr) << name;
    }
    // A window handed the same session works on the same connections.
    TFrmPrincipalvukqx second(w->sharedSession());
    EXPECT_EQ(&second.Conexao, &w->session().Conexao);
    EXPECT_EQ(&second.ConexaoAnt, &w->session().ConexaoAnt);
    EXPECT_TRUE(second.Conexao.connected());
    // A form owned by anything but a main window has no session to work on.
    QWidget stranger;
    EXPECT_THROW(FormRegistry::instance().create("TFrmFundos", &stranger), std::invalid_argument);
}

// The program's own error translation, as main() installs it, for one test.
using test::ErrorTranslationInstalled;

// A second copy of the program on the same installation: the first holds
// both exercises. The user is told once, in Portuguese, naming the exercise's
// file, that another copy has it open; nothing says the previous exercise is
// missing, and neither database is tried again.
TEST_F(StartupTest, ASecondCopyOfTheProgramIsToldOnceAsSuch)
{
    test::HeldDatabases first({database(2016), database(2015)});
    ASSERT_TRUE(first.holding()) << first.output().toStdString();
    test::ErrorTranslationInstalled translation;
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join(" | ").toStdString();
    const MessageRequest& box = dialogs.shown()[0].request;
    EXPECT_EQ(box.caption, u("Atenção"));
    EXPECT_EQ(box.icon, DialogIcon::Error);
    EXPECT_EQ(box.text, u("O banco de dados \"%1\" já está aberto por outra cópia deste programa nesta instalação "
                          "(ou por outro módulo do QOLT aberto nela). Feche a outra cópia e abra o programa de novo.")
                            .arg(database(2016)));
    EXPECT_FALSE(w->Conexao.connected());
    EXPECT_FALSE(w->ConexaoAnt.connected());
    EXPECT_EQ(w->cbent->count(), 0);
}

// Another process holding only the previous exercise: said as such in place
// of "Não existe base do Exercício Anterior", followed by what that message
// says it means, and start-up goes on.
TEST_F(StartupTest, APreviousExerciseAnotherCopyHoldsIsNotTakenForAMissingOne)
{
    test::HeldDatabases other({database(2015)});
    ASSERT_TRUE(other.holding()) << other.output().toStdString();
    test::ErrorTranslationInstalled translation;
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join(" | ").toStdString();
    const MessageRequest& box = dialogs.shown()[0].request;
    EXPECT_EQ(box.caption, u("Atenção"));
    EXPECT_EQ(box.icon, DialogIcon::Error);
    EXPECT_EQ(box.text, u("O banco de dados \"%1\" já está aberto por outra cópia deste programa nesta instalação "
                          "(ou por outro módulo do QOLT aberto nela). Feche a outra cópia e abra o programa de novo. "
                          "Sem a base do Exercício Anterior, algumas importações não poderão ser efetuadas!!!")
                            .arg(database(2015)));
    EXPECT_TRUE(w->Conexao.connected());
    EXPECT_FALSE(w->ConexaoAnt.connected());
    EXPECT_EQ(entityItems(*w), kDemoEntities);
}

// An exercise's file that is no database, or a database cut short: told in
// Portuguese, naming the file, with none of the engine's English.
TEST_F(StartupTest, ADamagedExerciseDatabaseIsToldNamingTheFile)
{
    const QString path = database(2016);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    const QByteArray noise = test::noiseBytes(64 * 1024);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* userSees;
    } cases[] = {
        {"no database", noise, "O arquivo \"%1\" não é um banco de dados do QOLT"},
        {"cut short", whole.left(3 * 8192), "O banco de dados \"%1\" está danificado"},
    };
    test::ErrorTranslationInstalled translation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        delete FrmPrincipalvukqx;
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(c.bytes), c.bytes.size());
        out.close();
        TFrmPrincipalvukqx* w = startProgram();
        ASSERT_NE(w, nullptr);
        ASSERT_FALSE(dialogs.shown().isEmpty());
        for (const auto& shown : dialogs.shown()) {
            EXPECT_TRUE(shown.request.text.startsWith(u(c.userSees).arg(path))) << shown.request.text.toStdString();
            for (const char* english : {"not a valid database", "I/O error", "File size"})
                EXPECT_FALSE(shown.request.text.contains(QLatin1String(english))) << shown.request.text.toStdString();
        }
        EXPECT_FALSE(w->Conexao.connected());
    }
}

// The exercise's server refuses the connection (nothing listens on its port):
// told once, in Portuguese, naming the host and the port, with none of the
// engine's English; neither exercise is tried again.
TEST_F(StartupTest, ARefusedConnectionIsToldOnceNamingTheHostAndPort)
{
    REQUIRE_LOOPBACK();
    ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    useDatabaseServer(root, closed.port(), 5);
    test::ErrorTranslationInstalled translation;
    TFrmPrincipalvukqx* w = startProgram();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
    const QString told = dialogs.texts().front();
    EXPECT_TRUE(told.contains(u("O servidor de banco de dados \"127.0.0.1\" (porta %1) recusou a conexão: nenhum "
                                "servidor de banco de dados atende nessa porta.")
                                  .arg(closed.port())))
        << told.toStdString();
    for (const char* english : {"Unable to complete", "Failed to establish", "refused", "SetupServer"})
        EXPECT_FALSE(told.contains(QLatin1String(english))) << told.toStdString();
    EXPECT_FALSE(w->Conexao.connected());
    EXPECT_FALSE(w->ConexaoAnt.connected());
    EXPECT_FALSE(terminationRequested());
}

// Each way the exercise's server cannot be reached is told once, in
// Portuguese, as what happened, naming the host and the port: none of the
// engine's English, no "SetupServer"; neither exercise is tried again and the
// program goes on without data. The names are looked up in the test's own
// name service; rows that need a network or a name service of their own are
// skipped (saying why) where those cannot be had.
TEST_F(StartupTest, EachWayTheServerCannotBeReachedIsToldOnceAsWhatHappened)
{
    ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    const QString name = QLatin1String(kNameThatNeverResolves);
    const struct {
        const char* what;
        QString server;
        NetworkNeeds needs;
        QString told;
    } rows[] = {
        // First the rows in a network of their own: the rows after them find
        // the machine's network again.
        {"no route", QStringLiteral("10.1.1.1"), NetworkNeeds::OwnNetwork,
         u("O servidor de banco de dados \"10.1.1.1\" (porta 3050) não pôde ser alcançado: não há caminho pela rede "
           "até ele")},
        {"no name server", name, NetworkNeeds::SilentNameServer,
         u("O servidor de banco de dados \"%1\" (porta 3050) não foi encontrado: o nome \"%1\" não pôde ser "
           "consultado agora")
             .arg(name)},
        {"refused", QStringLiteral("127.0.0.1/%1").arg(closed.port()), NetworkNeeds::Loopback,
         u("O servidor de banco de dados \"127.0.0.1\" (porta %1) recusou a conexão:").arg(closed.port())},
        {"unknown host", name, NetworkNeeds::NameServer,
         u("O servidor de banco de dados \"%1\" (porta 3050) não foi encontrado: o nome \"%1\" não é conhecido na "
           "rede.")
             .arg(name)},
        {"port not a number", QStringLiteral("127.0.0.1/notaport"), NetworkNeeds::Nothing,
         u("A porta \"notaport\" do servidor de banco de dados \"127.0.0.1\" não é válida:")},
        {"port 0", QStringLiteral("127.0.0.1/0"), NetworkNeeds::Nothing,
         u("A porta \"0\" do servidor de banco de dados \"127.0.0.1\" não é válida:")},
    };
    QStringList skipped;
    test::ErrorTranslationInstalled translation;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RowNetwork network;
        if (const QString whyNot = readyNetwork(row.needs, network, row.what); !whyNot.isEmpty()) {
            skipped << whyNot;
            continue;
        }
        delete FrmPrincipalvukqx;
        dialogs.clear();
        resetTermination();
        useDatabaseServer(root, row.server, 5);
        TFrmPrincipalvukqx* w = startProgram();
        const QStringList asked = network.names ? network.names->asked() : QStringList();
        network.reset();
        if (row.needs == NetworkNeeds::NameServer) {
            EXPECT_TRUE(asked.contains(row.server)) << "the name was not asked of the test's name server";
        }
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
        const QString told = dialogs.texts().front();
        EXPECT_EQ(told.count(row.told), 1) << told.toStdString();
        for (const char* english : {"Unable to complete", "network request", "Failed to", "SetupServer", "porta 0"})
            EXPECT_FALSE(told.contains(QLatin1String(english))) << told.toStdString();
        EXPECT_FALSE(w->Conexao.connected());
        EXPECT_FALSE(w->ConexaoAnt.connected());
        EXPECT_FALSE(terminationRequested());
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}
