// Configuration file location and folder codes.
#include "app/AppConfig.h"
#include "app/DbConnection.h"
#include "app/ExerciseSettings.h"
#include "ShellTestUtil.h"
#include "platform/dataset/DataErrors.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qolt::app;

namespace {

// Sets an environment variable for the test's lifetime and restores it after.
class EnvVar {
public:
    // Remembers whether the variable was set, and its old value, before changing it; a null
    // `value` unsets the variable for the object's lifetime.
    EnvVar(const char* name, const QByteArray* value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        if (m_had)
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Puts back the old value, or unsets the variable if it was absent before, so a variable the
    // test set never leaks into later tests.
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller passes a string
    // literal.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Creates the parent folders first, truncates any earlier file, and ends each Latin-1 line with
// CRLF. Because ASSERT_TRUE returns from this void function on failure, nothing is written if the
// file cannot be opened.
void writeFile(const QString& path, const QStringList& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& l : lines)
        f.write(l.toLatin1() + "\r\n");
}

// A program folder of its own with a QOLT.INI in it; the drive S: stands for a
// scratch folder so that "ensured" server folders can be made.
class ConfigTest : public ::testing::Test {
protected:
    // Each test gets its own program folder and scratch drive under the temporary folder, and the
    // overrides point the code under test at them. The trailing "/" on `program` is needed because
    // writeIni and the expected paths append file and folder names straight onto it.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        program = tmp.path() + "/prog/";
        drive = tmp.path() + "/drive_s";
        QDir().mkpath(program);
        QDir().mkpath(drive);
        driveValue = drive.toLocal8Bit();
        setProgramFolderOverride(program);
        setProgramFileOverride(program + "vukqx");
    }
    // Clears both overrides and the exception hook so no test inherits another's program location
    // or hook.
    void TearDown() override
    {
        setProgramFolderOverride({});
        setProgramFileOverride({});
        setInstalaAppExceptionHook({});
    }
    // Prepends the "[QOLT]" section header to `keys`. A given `folder` must end with a separator,
    // since "QOLT.INI" is appended directly.
    void writeIni(const QStringList& keys, const QString& folder = {})
    {
        writeFile((folder.isEmpty() ? program : folder) + "QOLT.INI", QStringList{"[QOLT]"} + keys);
    }

    // Declared before the EnvVar members, so it is destroyed after them: the environment is
    // restored before the temporary folder is removed.
    QTemporaryDir tmp;
    QString program;
    QString drive;
    QByteArray driveValue;
    // Every fixture test starts with APPDATA and USERDOMAIN unset; the per-user tests set their
    // own values in inner scopes.
    EnvVar noAppData{"APPDATA", nullptr};
    EnvVar noDomain{"USERDOMAIN", nullptr};
    std::unique_ptr<EnvVar> driveS;
};

// Path compares the returned text; ConvertFails expects qolt::ConvertError; FolderFails expects
// FolderError carrying one fixed message.
enum class Expect { Path, ConvertFails, FolderFails };

struct CodeCase {
    const char* form;      // which configuration (below)
    const char* code;
    const char* expected;  // path text, ignored for failures
    Expect expect = Expect::Path;
};

// Gives the INI key lines for a named form; an unknown form yields an empty list, which leaves
// only the section header.
QStringList configuration(const QString& form)
{
    const QStringList local{"Ano=2016", "Caminho_Base_Dados=C:\\QOLT_8\\DADOS\\"};
    const QStringList server{"Ano=2016", "Servidor=srv", "SO_Servidor=LINUX", "Caminho_Base_Dados=/dados/QOLT_8/",
                             "Diretorio_Servidor=S:\\QOLT_8\\", "ServidorFOTOS=fsrv", "Caminho_Base_Fotos=/fotos/"};
    if (form == "local")
        return local;
    if (form == "local-lowercase-root")
        return {"Ano=2016", "Caminho_Base_Dados=c:\\qolt_8\\dados\\"};
    if (form == "local-no-root")
        return {"Ano=2016", "Caminho_Base_Dados=D:\\BASES"};
    if (form == "local-linux")
        return {"Ano=2016", "SO_Servidor=LINUX", "Caminho_Base_Dados=/dados/QOLT_8/DADOS/"};
    if (form == "local-bad-year")
        return {"Ano=20x6", "Caminho_Base_Dados=C:\\QOLT_8\\DADOS\\"};
    if (form == "server")
        return server;
    if (form == "server-lowercase-linux") {
        QStringList s = server;
        // replaceInStrings changes substrings inside each line, so only the SO_Servidor line
        // differs from `server`.
        s.replaceInStrings("SO_Servidor=LINUX", "SO_Servidor=linux");
        return s;
    }
    if (form == "server-windows")
        return {"Ano=2016", "Servidor=srv", "Caminho_Base_Dados=E:\\QOLT_8\\DADOS\\", "Diretorio_Servidor=S:\\QOLT_8\\"};
    // The negative lookahead keeps every line not starting with Caminho_Base_Fotos; the form then
    // adds its own value, so the key appears only once.
    if (form == "server-own-keys")
        return server.filter(QRegularExpression("^(?!Caminho_Base_Fotos)")) + QStringList{"ServidorTABDEF=tsrv", "Caminho_Base_Dados_TABDEF=/tab",
                                    "Diretorio_Servidor_TABDEF=S:\\outra\\qolt_8\\sub\\",
                                    "Diretorio_Servidor_FOTOS=S:\\fotos\\", "Caminho_Base_Fotos=/f/minhas.fdb"};
    if (form == "server-unreachable")
        return {"Ano=2016", "Servidor=srv", "Diretorio_Servidor=S:\\arquivo\\"};
    return {};
}

} // namespace

TEST_F(ConfigTest, FolderCodesOfBothForms)
{
    // Points the S: drive at the scratch folder. The expected paths still read "S:\", so only
    // folder creation goes to the scratch drive.
    EnvVar drv("QOLT_DRIVE_S", &driveValue);
    // A plain file where a folder should be made: "ensured" folders fail there.
    writeFile(drive + "/arquivo", {"x"});

    // Year offsets are worked from Ano=2016: "DA3" goes back three years to ARQ2013, "DS2" goes
    // forward two to ARQ2018, and a bare "DA" or "BA" goes back one to ARQ2015.
    const CodeCase cases[] = {
        // Local form: "D" and "B" are the same folder, "TD" sits beside the root.
        {"local", "D", "C:\\QOLT_8\\DADOS\\ARQ2016\\"},
        {"local", "B", "C:\\QOLT_8\\DADOS\\ARQ2016\\"},
        {"local", "BK", "C:\\QOLT_8\\DADOS\\ARQ2016\\"},
        {"local", "DA", "C:\\QOLT_8\\DADOS\\ARQ2015\\"},
        {"local", "BA", "C:\\QOLT_8\\DADOS\\ARQ2015\\"},
        {"local", "DA3", "C:\\QOLT_8\\DADOS\\ARQ2013\\"},
        {"local", "B4A", "C:\\QOLT_8\\DADOS\\ARQ2012\\"},
        {"local", "B3AX", "C:\\QOLT_8\\DADOS\\ARQ2013\\"},
        {"local", "B5A", "C:\\QOLT_8\\TABDEF\\"},    // not listed locally
        {"local", "TD", "C:\\QOLT_8\\TABDEF\\"},
        {"local", "td", "C:\\QOLT_8\\TABDEF\\"},
        {"local", "DS", "C:\\QOLT_8\\TABDEF\\"},     // server-only code
        {"local", "BKA", "C:\\QOLT_8\\TABDEF\\"},
        {"local", "AP", "C:\\QOLT_8\\DADOS\\"},
        {"local", "EXE", "C:\\QOLT_8\\"},
        {"local-lowercase-root", "TD", "c:\\QOLT_8\\TABDEF\\"},
        {"local-lowercase-root", "d", "c:\\qolt_8\\dados\\ARQ2016\\"},
        {"local-no-root", "TD", "D:\\BASES\\TABDEF\\"},
        {"local-no-root", "EXE", "D:\\BASES\\"},
        {"local-no-root", "B", "D:\\BASESARQ2016\\"},
        {"local-linux", "B", "/dados/QOLT_8/DADOS/ARQ2016/"},
        {"local-linux", "BA2", "/dados/QOLT_8/DADOS/ARQ2014/"},
        {"local-linux", "TD", "/dados/QOLT_8/TABDEF/"},
        // A year that is no integer fails only where a year is computed.
        {"local-bad-year", "D", "C:\\QOLT_8\\DADOS\\ARQ20x6\\"},
        {"local-bad-year", "DA", "", Expect::ConvertFails},
        {"local", "DAX", "", Expect::ConvertFails},
        // Server form with a Linux server.
        {"server", "B", "srv:/dados/QOLT_8/ARQ2016/"},
        {"server", "BA", "srv:/dados/QOLT_8/ARQ2015/"},
        {"server", "BS2", "srv:/dados/QOLT_8/ARQ2018/"},
        {"server", "B5A", "srv:/dados/QOLT_8/ARQ2011/"},
        {"server", "D", "S:\\QOLT_8\\ARQ2016\\"},
        {"server", "DA2", "S:\\QOLT_8\\ARQ2014\\"},
        {"server", "DS", "S:\\QOLT_8\\ARQ2017\\"},
        {"server", "DS2", "S:\\QOLT_8\\ARQ2018\\"},
        {"server", "TD", "S:\\QOLT_8\\TABDEF\\"},
        {"server", "TB", "srv:/dados/QOLT_8/TABDEF/"},
        {"server", "BK", "/dados/QOLT_8/ARQ2016/"},
        {"server", "BKA", "/dados/QOLT_8/ARQ2015/"},
        {"server", "BKT", "/dados/QOLT_8/ARQ2016/TEMP/"},
        {"server", "BKAB", "/dados/QOLT_8/ARQ2016\\BCK\\"},
        {"server", "TPD", "S:\\QOLT_8\\ARQ2016\\TEMP\\"},
        {"server", "DF", "S:\\QOLT_8\\FOTOS\\"},
        {"server", "BF", "fsrv:/fotos/FOTOS/QOLTFOTOS.FDB"},
        {"server", "BKF", "/fotos/FOTOS/QOLTFOTOS.FDB"},
        {"server", "AP", "S:\\QOLT_8\\"},
        {"server", "EXE", "S:\\QOLT_8\\"},
        {"server", "XYZ", ""},
        {"server-lowercase-linux", "B", "srv:/dados/QOLT_8/ARQ2016\\"},
        {"server-lowercase-linux", "TB", "srv:/dados/QOLT_8\\TABDEF\\"},
        {"server-windows", "B", "srv:E:\\QOLT_8\\DADOS\\ARQ2016\\"},
        {"server-windows", "TB", "srv:E:\\QOLT_8\\TABDEF\\"},
        {"server-own-keys", "TD", "S:\\outra\\QOLT_8\\TABDEF\\"},
        {"server-own-keys", "TB", "tsrv:/tab/TABDEF/"},
        {"server-own-keys", "DF", "S:\\fotos\\FOTOS\\"},
        {"server-own-keys", "BF", "fsrv:/f/minhas.fdb"},
        {"server-unreachable", "DE", "", Expect::FolderFails},
    };

    // The INI is rewritten for every case, so each call reads its own form; this relies on
    // RetornaCaminho reading the file on each call.
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " / " + c.code);
        writeIni(configuration(c.form));
        switch (c.expect) {
        case Expect::Path:
            // Expected texts are Latin-1 bytes, compared as QString.
            EXPECT_EQ(RetornaCaminho(c.code), QString::fromLatin1(c.expected));
            break;
        case Expect::ConvertFails:
            EXPECT_THROW(RetornaCaminho(c.code), qolt::ConvertError);
            break;
        // The plain file "arquivo" written at the scratch drive's root blocks creation of the
        // ensured folder, and the message names the folder in its S: form.
        case Expect::FolderFails:
            try {
                RetornaCaminho(c.code);
                // Reached only if no exception was thrown; exceptions of other types escape the
                // try and fail the test.
                ADD_FAILURE() << "no error";
            } catch (const FolderError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8("Não é possível criar o diretório: ")
                                           + "S:\\arquivo\\ARQ2016\\EXPORTA\\");
            }
            break;
        }
    }
}

TEST_F(ConfigTest, EnsuredFoldersAreMadeOnlyByTheirCodes)
{
    EnvVar drv("QOLT_DRIVE_S", &driveValue);
    writeIni(configuration("server"));
    // Checks that the folder does not exist yet, so the later isDir check proves RetornaCaminho
    // made it.
    EXPECT_FALSE(QFileInfo::exists(drive + "/QOLT_8/TABDEF"));
    RetornaCaminho("TD");
    EXPECT_TRUE(QFileInfo(drive + "/QOLT_8/TABDEF").isDir());
    // "BKAB" returns a server path, yet its ensured folder ARQ2016/BCK is created under the S:
    // folder.
    RetornaCaminho("BKAB");
    EXPECT_TRUE(QFileInfo(drive + "/QOLT_8/ARQ2016/BCK").isDir());
    RetornaCaminho("D");
    // "D" shares the year folder with the export folder but does not create EXPORTA.
    EXPECT_FALSE(QFileInfo::exists(drive + "/QOLT_8/ARQ2016/EXPORTA"));

    // Locally "TD" is not ensured, "DI" is.
    writeIni({"Ano=2016", "Caminho_Base_Dados=S:\\L\\QOLT_8\\DADOS\\"});
    // The local root is on S:, so anything these codes create lands in the scratch drive, where
    // the checks can see it.
    RetornaCaminho("TD");
    EXPECT_FALSE(QFileInfo::exists(drive + "/L/QOLT_8/TABDEF"));
    RetornaCaminho("DI");
    EXPECT_TRUE(QFileInfo(drive + "/L/QOLT_8/DADOS/ARQ2016/IMPORTA").isDir());
}

TEST_F(ConfigTest, MissingFileLeavesThePathsWithoutTheirKeys)
{
    // No path is made up from nothing: "ARQ\" beside the working folder, "\TABDEF\" at the root.
    EXPECT_THROW(RetornaCaminho("D"), ConfigurationError);
    EXPECT_THROW(RetornaCaminho("TD"), ConfigurationError);
    // With no INI present, the configuration folder is still the program folder itself.
    EXPECT_EQ(RetornaPastaIni("QOLT.INI"), program);
    // The message says that the file is missing and where it was looked for,
    // not that one of its keys is.
    for (const char* code : {"B", "D", "TD", "BA"}) {
        // Each code must raise the missing-file error that names the file and where it was looked
        // for, and must not name any missing key.
        try {
            RetornaCaminho(code);
            ADD_FAILURE() << "a path was made up for " << code;
        } catch (const ConfigurationError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("QOLT.INI não foi encontrado"))) << e.what();
            EXPECT_TRUE(e.message().contains("\"" + program + "QOLT.INI\"")) << e.what();
            EXPECT_FALSE(e.message().contains("Caminho_Base_Dados")) << e.what();
        }
    }
}

// A pipe named QOLT.INI is refused with the configuration file's error, not
// read (the read would wait for a writer for ever).
TEST_F(ConfigTest, APipeNamedQoltIniIsRefused)
{
    // Uses POSIX mkfifo; the test is skipped wherever a pipe cannot be created.
    if (::mkfifo(QFile::encodeName(program + "QOLT.INI").constData(), 0600) != 0)
        GTEST_SKIP() << "cannot make a named pipe here";
    for (const char* code : {"B", "TD"}) {
        try {
            RetornaCaminho(code);
            ADD_FAILURE() << "a pipe was taken for the configuration file";
        } catch (const qolt::IniFileError& e) {
            EXPECT_TRUE(e.message().contains(program + "QOLT.INI")) << e.what();
        }
    }
}

// The per-user copy lives in a folder under APPDATA and, once made, is the file the folder codes
// read.
TEST_F(ConfigTest, PerUserCopy)
{
    const QByteArray appData = (tmp.path() + "/appdata").toLocal8Bit();
    EnvVar app("APPDATA", &appData);
    const QString userFolder = tmp.path() + "/appdata/Dunmarch/QOLT_8/";

    // Lower case "s" leaves the copy off.
    writeIni({"Ano=2016", "TERMINAL_SERVICES=s", "Caminho_Base_Dados=C:\\QOLT_8\\DADOS\\"});
    // Lower-case "s" leaves the copy off: the program folder is used and no per-user folder is
    // created.
    EXPECT_EQ(RetornaPastaIni("QOLT.INI"), program);
    EXPECT_FALSE(QFileInfo::exists(userFolder));

    // "S" with blanks switches it on: the file is copied once and read from there.
    writeIni({"Ano=2016", "TERMINAL_SERVICES=  S ", "Caminho_Base_Dados=C:\\QOLT_8\\DADOS\\"});
    // The value is trimmed, so "  S " turns the copy on.
    EXPECT_EQ(RetornaPastaIni("QOLT.INI"), userFolder);
    EXPECT_TRUE(QFileInfo::exists(userFolder + "QOLT.INI"));
    EXPECT_EQ(RetornaCaminho("B"), "C:\\QOLT_8\\DADOS\\ARQ2016\\");

    // Later edits of the program folder's file do not reach the folder codes...
    writeIni({"Ano=2020", "TERMINAL_SERVICES=S", "Caminho_Base_Dados=C:\\QOLT_8\\DADOS\\"});
    // The copy still holds Ano=2016, so the 2020 written to the program folder does not show.
    EXPECT_EQ(RetornaCaminho("B"), "C:\\QOLT_8\\DADOS\\ARQ2016\\");
    // ...but TERMINAL_SERVICES is always read from the program folder.
    writeIni({"Ano=2020", "TERMINAL_SERVICES=N", "Caminho_Base_Dados=C:\\QOLT_8\\DADOS\\"});
    // "N" in the program folder's file turns the copy off, and the program folder's Ano=2020 is
    // read again.
    EXPECT_EQ(RetornaCaminho("B"), "C:\\QOLT_8\\DADOS\\ARQ2020\\");
}

TEST_F(ConfigTest, PerUserCopyFallsBackToTheProgramFolder)
{
    writeIni({"TERMINAL_SERVICES=S"});
    {
        // No APPDATA: no per-user folder can be built.
        const QByteArray blank = "  ";
        // An APPDATA of blanks counts as absent.
        EnvVar app("APPDATA", &blank);
        EXPECT_EQ(RetornaPastaIni("QOLT.INI"), program);
    }
    {
        // The per-user folder cannot be made (a file stands in its way).
        writeFile(tmp.path() + "/blocked/Dunmarch", {"x"});
        const QByteArray appData = (tmp.path() + "/blocked").toLocal8Bit();
        EnvVar app("APPDATA", &appData);
        EXPECT_EQ(RetornaPastaIni("QOLT.INI"), program);
    }
}

// The domain with blanks around it is accepted, and the installation folder above "bin" becomes a
// level of its own, "Qolt Teste" turning into "Qolt_Teste".
TEST_F(ConfigTest, MakersDomainKeepsOneCopyPerInstallation)
{
    program = tmp.path() + "/Qolt Teste/bin/";
    QDir().mkpath(program);
    setProgramFolderOverride(program);
    writeIni({"TERMINAL_SERVICES=S"});
    const QByteArray appData = (tmp.path() + "/appdata").toLocal8Bit();
    const QByteArray domain = " dunmarch ";
    EnvVar app("APPDATA", &appData);
    EnvVar dom("USERDOMAIN", &domain);
    EXPECT_EQ(RetornaPastaIni("QOLT.INI"), tmp.path() + "/appdata/Dunmarch/Qolt_Teste/QOLT_8/");
}

// A copy already in the per-user folder is kept: its Ano=2019 wins over the program folder's 2016.
TEST_F(ConfigTest, ExistingPerUserCopyIsNotOverwritten)
{
    const QByteArray appData = (tmp.path() + "/appdata").toLocal8Bit();
    EnvVar app("APPDATA", &appData);
    const QString userFolder = tmp.path() + "/appdata/Dunmarch/QOLT_8/";
    writeIni({"Ano=2019", "Caminho_Base_Dados=C:\\X\\"}, userFolder);
    writeIni({"Ano=2016", "TERMINAL_SERVICES=S", "Caminho_Base_Dados=C:\\X\\"});
    EXPECT_EQ(RetornaCaminho("D"), "C:\\X\\ARQ2019\\");
}

// The hook runs once per read, so two reads give 2.
TEST_F(ConfigTest, ErrorHandlerHookRunsOnEveryReadExceptInTheServerBuild)
{
    writeIni(configuration("local"));
    int calls = 0;
    setInstalaAppExceptionHook([&] { ++calls; });
    RetornaPastaIni("QOLT.INI");
    RetornaCaminho("D");
    EXPECT_EQ(calls, 2);
    // A program file name containing QOLT8Servidor.exe, here with a leading blank, leaves the
    // count unchanged.
    setProgramFileOverride(program + " QOLT8Servidor.exe");
    RetornaPastaIni("QOLT.INI");
    EXPECT_EQ(calls, 2);
}

// Positions are 1-based: the quote before FK_X is character 37, so 38 returns from F through the
// next quote with "\n" prepended. Starting on the quote itself, 37 returns only "\n\"". Without a
// closing quote the rest of the text is returned, and past the end only "\n".
TEST(ConfigHelpers, ExtraiTextoAspas)
{
    const QString msg = QStringLiteral("violation of FOREIGN KEY constraint \"FK_X\" on table \"T\"");
    EXPECT_EQ(ExtraiTextoAspas(38, msg), "\nFK_X\"");
    EXPECT_EQ(ExtraiTextoAspas(37, msg), "\n\"");
    EXPECT_EQ(ExtraiTextoAspas(47, msg), "\ntable \"");
    EXPECT_EQ(ExtraiTextoAspas(54, msg), "\nT\"");
    EXPECT_EQ(ExtraiTextoAspas(1, "sem aspas"), "\nsem aspas");
    EXPECT_EQ(ExtraiTextoAspas(50, "curto"), "\n");
}

// An unset variable reads as an empty string. FiltraDBGlobal returns empty while no provider is
// set; a provider receives the alias and the connector.
TEST(ConfigHelpers, EnvironmentAndAccessorFilter)
{
    const QByteArray v = "valor";
    EnvVar set("QOLT_TEST_VAR", &v);
    EXPECT_EQ(LeVariavelAmbiente("QOLT_TEST_VAR"), "valor");
    EXPECT_EQ(LeVariavelAmbiente("QOLT_TEST_VAR_UNSET_1234"), "");

    EXPECT_EQ(FiltraDBGlobal("A", "AND"), "");
    setFiltraDBProvider([](const QString& alias, const QString& conn) { return conn + " " + alias + ".DB = 1"; });
    EXPECT_EQ(FiltraDBGlobal("A", "AND"), "AND A.DB = 1");
    setFiltraDBProvider({});
    EXPECT_EQ(FiltraDBGlobal("A", "AND"), "");
}

TEST_F(ConfigTest, DatabaseLoginIsASettingWithBuiltInDefaults)
{
    writeIni({"Ano=2016"});
    auto login = databaseLogin(program + "qolt.ini");
    EXPECT_EQ(login.user, "DEHVZNU6");
    EXPECT_EQ(login.password, "mowa");
    writeIni({"Usuario_Banco=SYSDBA", "Senha_Banco=segredo"});
    login = databaseLogin(program + "qolt.ini");
    EXPECT_EQ(login.user, "SYSDBA");
    EXPECT_EQ(login.password, "segredo");
    EXPECT_EQ(login.connectTimeoutSeconds, 15);
    // The timeout is taken only when it is a positive integer: "0", "-3" and "x" all fall back to
    // 15, while "120" is kept.
    for (const auto& [text, seconds] : {std::pair{"5", 5}, {"0", 15}, {"-3", 15}, {"x", 15}, {"120", 120}}) {
        writeIni({"Ano=2016", QStringLiteral("Tempo_Limite_Conexao=%1").arg(text)});
        EXPECT_EQ(databaseLogin(program + "qolt.ini").connectTimeoutSeconds, seconds) << text;
    }
}

// A key a folder code is built from, missing or blank, is reported by its name
// and section; no path is made up from the rest and no folder is created.
TEST_F(ConfigTest, MissingKeysAreReportedByNameAndCreateNoFolder)
{
    // Records whether /TABDEF already existed, so the final check asserts only that nothing
    // changed.
    const bool rootTabdefBefore = QFileInfo::exists("/TABDEF");
    const struct {
        QStringList keys;
        const char* code;
        const char* key;
    } cases[] = {
        {{"Ano=2016", "Servidor=srv", "Caminho_Base_Dados=/dados/"}, "TD", "Diretorio_Servidor"},
        {{"Ano=2016", "Servidor=srv", "Caminho_Base_Dados=/dados/", "Diretorio_Servidor=  "}, "DE", "Diretorio_Servidor"},
        {{"Ano=2016", "Servidor=srv", "Caminho_Base_Dados=/dados/"}, "D", "Diretorio_Servidor"},
        {{"Ano=2016", "Servidor=srv", "Diretorio_Servidor=S:\\QOLT_8\\"}, "B", "Caminho_Base_Dados"},
        {{"Ano=2016"}, "B", "Caminho_Base_Dados"},
        {{"Ano=2016", "Caminho_Base_Dados="}, "TD", "Caminho_Base_Dados"},
        {{"Ano=2016"}, "DE", "Caminho_Base_Dados"},
        {{"Caminho_Base_Dados=/dados/QOLT_8/DADOS/", "SO_Servidor=LINUX"}, "B", "Ano"},
        {{"Caminho_Base_Dados=/dados/QOLT_8/DADOS/", "SO_Servidor=LINUX"}, "BA", "Ano"},
        {{"Servidor=srv", "Caminho_Base_Dados=/dados/", "Diretorio_Servidor=/srv/x/"}, "TPD", "Ano"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.join(", ").toStdString() + " / " + c.code);
        writeIni(c.keys);
        try {
            RetornaCaminho(c.code);
            ADD_FAILURE() << "a path was made up";
        } catch (const ConfigurationError& e) {
            // The error must name the missing or blank key and its section "[QOLT]"; a blank value
            // counts as missing.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.key))) << e.what();
            EXPECT_TRUE(e.message().contains("[QOLT]")) << e.what();
        }
    }
    // No folder may be created, whether at the root, at the server directory, or as "ARQ" beside
    // the program folder.
    EXPECT_EQ(QFileInfo::exists("/TABDEF"), rootTabdefBefore);
    EXPECT_FALSE(QFileInfo::exists("/srv/x"));
    EXPECT_FALSE(QDir(program + "ARQ").exists());
}

// The exercise of the configuration file: its year as written, the login, and
// the two database paths built from the year and the folder codes "B" and "BA".
TEST_F(ConfigTest, ExerciseSettingsGiveBothDatabasePaths)
{
    writeIni({"Ano=2016", "SO_Servidor=LINUX", "Caminho_Base_Dados=/dados/QOLT_8/DADOS/", "Usuario_Banco=CONTADOR",
              "Senha_Banco=segredo"});
    const ExerciseSettings e = readExerciseSettings(program + "QOLT.INI");
    EXPECT_EQ(e.ano, "2016");
    EXPECT_EQ(e.login.user, "CONTADOR");
    EXPECT_EQ(e.login.password, "segredo");
    // The name is built from the "B" folder plus "QOLT", the year and ".FDB"; the previous path
    // uses "BA", one year back.
    EXPECT_EQ(e.databasePath(), "/dados/QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
    EXPECT_EQ(e.previousDatabasePath(), "/dados/QOLT_8/DADOS/ARQ2015/QOLT2015.FDB");

    writeIni({"Ano=20x6", "SO_Servidor=LINUX", "Caminho_Base_Dados=/dados/QOLT_8/DADOS/"});
    const ExerciseSettings bad = readExerciseSettings(program + "QOLT.INI");
    EXPECT_EQ(bad.databasePath(), "/dados/QOLT_8/DADOS/ARQ20x6/QOLT20x6.FDB");
    // The current path only copies the year text, so "20x6" passes; the previous path needs year
    // arithmetic and throws.
    EXPECT_THROW(bad.previousDatabasePath(), qolt::ConvertError);
}

// A server's location, with or without its port, goes to the client library as
// written; anything else is a local file.
TEST(DatabaseLocation, ServerFormsAreKeptAsWritten)
{
    // Server forms, with or without a port, come back unchanged.
    for (const char* server : {"srv:/dados/QOLT_8/ARQ2016/QOLT2016.FDB", "srv/3051:/dados/QOLT2016.FDB",
                               "192.168.0.10/gds_db:C:\\QOLT_8\\QOLT2016.FDB"})
        EXPECT_EQ(databaseLocation(QString::fromLatin1(server)), QString::fromLatin1(server));
    // A local path loses its drive letter and has its backslashes turned into slashes.
    EXPECT_EQ(databaseLocation(QStringLiteral("C:\\QOLT_8\\DADOS\\QOLT2016.FDB")),
              QStringLiteral("/QOLT_8/DADOS/QOLT2016.FDB"));
}
