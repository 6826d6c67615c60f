/*
 * Finds the QOLT.INI file, either in the program folder or as a per-user copy under APPDATA when
 * the file sets TERMINAL_SERVICES to "S", and turns a path code into a folder or database path
 * built from its section QOLT. A Config is read anew for each call, and its key readers throw
 * ConfigurationError only when a path actually needs that key. When the Servidor key is set, codes
 * resolve to their server form (host:path for databases, folders as the workstation sees them),
 * otherwise to local folders under Caminho_Base_Dados. Some codes create their folder on demand
 * and throw FolderError when it cannot be made. Process-wide overrides and hooks, empty until
 * their setters run, change where the program is taken to live and what runs before the INI folder
 * is chosen.
 */
#include "app/AppConfig.h"

#include "platform/dataset/DataErrors.h"
#include "platform/files/LocalPath.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qolt::app {

// The QString message is carried as the UTF-8 text that toStdString() gives, so what() returns it
// as UTF-8.
FolderError::FolderError(const QString& message) : std::runtime_error(message.toStdString()) {}
ConfigurationError::ConfigurationError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// Empty until the matching setter runs; programFolder() and programFile() then fall back to
// QCoreApplication.
QString g_programFolder;
QString g_programFile;
InstallErrorHandlerFn g_installHook;
DatabaseFilterFn g_filterProvider;

const QString kSection = QStringLiteral("QOLT");
const QString kRootName = QStringLiteral("QOLT_8");
// Workstation-side folders always use a backslash, while Config::sep follows SO_Servidor and is
// used for paths the database server reads.
const QString kBs = QStringLiteral("\\");

QString withTrailingSlash(QString folder)
{
    // Either slash counts as a trailing delimiter: "C:/x" becomes "C:/x/", while "C:\x\" is
    // returned unchanged.
    if (!folder.endsWith('/') && !folder.endsWith('\\'))
        folder += '/';
    return folder;
}

// Creates `folder` with its missing parents.
QString ensured(const QString& folder)
{
    // makePath is tried only for a missing folder, and the folder is returned unchanged so the
    // call can sit inside a path expression.
    if (!LocalPath::dirExists(folder) && !LocalPath::makePath(folder))
        throw FolderError(QStringLiteral("Não é possível criar o diretório: ") + folder);
    return folder;
}

// `x` cut right after its first "QOLT_8" (found without regard to case, written
// in upper case); `x` whole when it holds none.
QString root(const QString& x)
{
    // The match is case-insensitive, but the returned root always ends in the upper-case name,
    // with no separator after it: "\\srv\qolt_8\dados\" gives "\\srv\QOLT_8".
    const qsizetype at = x.indexOf(kRootName, 0, Qt::CaseInsensitive);
    if (at < 0)
        return x;
    return x.left(at) + kRootName;
}

QString endWith(const QString& text, const QString& sep)
{
    return text.endsWith(sep) ? text : text + sep;
}

// Extension of a file name as the platform takes it: from the last dot after
// the last folder delimiter.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    // lastIndexOf gives -1 for an absent character, so a name with no delimiter has -1 here. ':'
    // also counts as a delimiter: in "C:\a.b\file" the dot (3) comes before the last backslash
    // (6), so the result is empty.
    const qsizetype delim = std::max({name.lastIndexOf('\\'), name.lastIndexOf('/'), name.lastIndexOf(':')});
    if (dot < 0 || dot < delim)
        return QString();
    return name.mid(dot);
}

// The keys of section QOLT with their fallbacks, read anew for each call.
struct Config {
    // The raw key values. The fallbacks are applied once below: st falls back to s, cbdt to
    // root(cbd), and dst and dsf to ds.
    QString ano, s, sf, st, cbd, cbf, ds, dst, dsf, cbdt, sep;
    QString fileName;
    bool fileExists = false;

    explicit Config(const IniFile& ini) : fileName(ini.fileName()), fileExists(ini.exists())
    {
        auto read = [&](const char* key, const QString& def = QString()) {
            return ini.readString(kSection, QString::fromLatin1(key), def);
        };
        ano = read("Ano");
        s = read("Servidor");
        sf = read("ServidorFOTOS");
        st = read("ServidorTABDEF");
        // Only an empty ServidorTABDEF falls back here. The two folder keys below are also
        // replaced when they hold only blanks.
        if (st.isEmpty())
            st = s;
        const QString so = read("SO_Servidor", QStringLiteral("WINDOWS"));
        // Only the exact upper-case text "LINUX" switches to '/'. Any other value, including a
        // blank one, gives a backslash.
        sep = so == QLatin1String("LINUX") ? QStringLiteral("/") : kBs;
        cbd = read("Caminho_Base_Dados");
        cbf = read("Caminho_Base_Fotos");
        ds = read("Diretorio_Servidor");
        cbdt = read("Caminho_Base_Dados_TABDEF");
        if (cbdt.isEmpty())
            cbdt = root(cbd);
        dst = read("Diretorio_Servidor_TABDEF");
        if (dst.trimmed().isEmpty())
            dst = ds;
        dsf = read("Diretorio_Servidor_FOTOS");
        if (dsf.trimmed().isEmpty())
            dsf = ds;
    }

    // `value` of the key `key`; ConfigurationError when it is missing or blank.
    const QString& required(const QString& value, const char* key) const
    {
        // The missing-file check runs first, so a key that is blank only because the file is
        // absent names the file that was looked for, not the key.
        if (value.trimmed().isEmpty() && !fileExists)
            throw ConfigurationError(QStringLiteral("O arquivo de configuração QOLT.INI não foi encontrado: ele foi "
                                                    "procurado em \"%1\".")
                                         .arg(fileName));
        if (value.trimmed().isEmpty())
            throw ConfigurationError(QStringLiteral("A chave %1 da seção [%2] do arquivo de configuração \"%3\" "
                                                    "não está informada.")
                                         .arg(QString::fromLatin1(key), kSection, fileName));
        // No path holds a NUL: the file's fault, not that of a folder or a
        // database the path would name.
        if (value.contains(QChar(u'\0')))
            throw ConfigurationError(QStringLiteral("A chave %1 da seção [%2] do arquivo de configuração \"%3\" "
                                                    "contém um caractere nulo (byte 0), com que nenhum caminho "
                                                    "pode ser montado. Corrija o valor da chave.")
                                         .arg(QString::fromLatin1(key), kSection, fileName));
        return value;
    }
    // Each accessor validates its key only when called, so a path code that does not use the key
    // never fails on it.
    const QString& exercise() const { return required(ano, "Ano"); }
    const QString& database() const { return required(cbd, "Caminho_Base_Dados"); }
    const QString& serverFolder() const { return required(ds, "Diretorio_Servidor"); }

    // Ano plus `delta`, written back as decimal digits.
    QString year(int delta) const { return QString::number(strToInt(exercise()) + delta); }

    // The photo database file: CBF itself when it names an .FDB file, otherwise
    // the standard file inside CBF's FOTOS folder.
    QString photoFile(const QString& prefix) const
    {
        // The extension is tested on the trimmed CBF, but CBF is appended as read. With sep "\", a
        // CBF of "D:\F\" gives "D:\F\FOTOS\QOLTFOTOS.FDB". CBF is never checked by required(), so
        // a blank key still yields the fixed suffix.
        if (extensionOf(cbf.trimmed()).toUpper() == QLatin1String(".FDB"))
            return prefix + cbf;
        return prefix + cbf + QStringLiteral("FOTOS") + sep + QStringLiteral("QOLTFOTOS.FDB");
    }
};

// The number after a two-letter prefix code ("DA3" -> 3); 1 when there is none.
int prefixNumber(const QString& code)
{
    // "DA" alone gives 1, so "DA" and "DA1" name the same year.
    return code.size() > 2 ? strToInt(code.mid(2)) : 1;
}

// The digit k of a three-character prefix code ("B3A" -> 3) when `code` begins
// with one of B2A..B<maxK>A; 0 otherwise.
int yearsBackCode(const QString& code, int maxK)
{
    // The test is a prefix match, so "B3AX" also gives 3. With maxK 5, "B6A" gives 0.
    for (int k = 2; k <= maxK; ++k) {
        if (code.startsWith(QStringLiteral("B%1A").arg(k)))
            return k;
    }
    return 0;
}

// The exact codes "D", "DF", "B" and "BF" are tested before the prefix tests, so each prefix
// branch only sees longer codes. A code that matches no branch yields an empty string.
QString serverPath(const Config& c, const QString& code)
{
    const QString arq = QStringLiteral("ARQ");
    // The database as the server names it: server name, a colon, then the path from
    // Caminho_Base_Dados.
    auto serverCbd = [&] { return c.s + ':' + c.database(); };
    if (code == QLatin1String("D"))
        return c.serverFolder() + arq + c.exercise() + kBs;
    if (code == QLatin1String("DF"))
        return c.required(c.dsf, "Diretorio_Servidor") + QStringLiteral("FOTOS") + kBs;
    if (code == QLatin1String("B"))
        return serverCbd() + arq + c.exercise() + c.sep;
    if (code == QLatin1String("BF"))
        return c.photoFile(c.sf + ':');
    if (code.startsWith(QLatin1String("DA")))
        return c.serverFolder() + arq + c.year(-prefixNumber(code)) + kBs;
    if (code.startsWith(QLatin1String("DS")))
        return c.serverFolder() + arq + c.year(prefixNumber(code)) + kBs;
    if (code.startsWith(QLatin1String("BA")))
        return serverCbd() + arq + c.year(-prefixNumber(code)) + c.sep;
    if (code.startsWith(QLatin1String("BS")))
        return serverCbd() + arq + c.year(prefixNumber(code)) + c.sep;
    if (const int k = yearsBackCode(code, 5))
        return serverCbd() + arq + c.year(-k) + c.sep;
    if (code == QLatin1String("TD"))
        return ensured(endWith(root(c.required(c.dst, "Diretorio_Servidor")), kBs) + QStringLiteral("TABDEF") + kBs);
    if (code == QLatin1String("TB"))
        return endWith(c.st + ':' + c.required(c.cbdt, "Caminho_Base_Dados"), c.sep) + QStringLiteral("TABDEF") + c.sep;
    if (code == QLatin1String("BK"))
        return c.database() + arq + c.exercise() + c.sep;
    if (code == QLatin1String("BKF"))
        return c.photoFile(QString());
    if (code == QLatin1String("BKA"))
        return c.database() + arq + c.year(-1) + c.sep;
    if (code == QLatin1String("BKT"))
        return c.database() + arq + c.exercise() + c.sep + QStringLiteral("TEMP") + c.sep;
    auto dataFolder = [&] { return c.serverFolder() + arq + c.exercise() + kBs; };
    // A folder of the exercise made through the workstation's view and named as the server sees it.
    auto serverSubfolder = [&](const QString& sub) {
        ensured(dataFolder() + sub + kBs);
        return c.database() + arq + c.exercise() + kBs + sub + kBs;
    };
    if (code == QLatin1String("BKAD"))
        return ensured(dataFolder() + QStringLiteral("BCK") + kBs);
    if (code == QLatin1String("BKAB"))
        return serverSubfolder(QStringLiteral("BCK"));
    if (code == QLatin1String("AP"))
        return c.serverFolder();
    if (code == QLatin1String("TPD"))
        return ensured(dataFolder() + QStringLiteral("TEMP") + kBs);
    if (code == QLatin1String("TPB"))
        return serverSubfolder(QStringLiteral("TEMP"));
    if (code == QLatin1String("DE"))
        return ensured(dataFolder() + QStringLiteral("EXPORTA") + kBs);
    if (code == QLatin1String("DI"))
        return ensured(dataFolder() + QStringLiteral("IMPORTA") + kBs);
    if (code == QLatin1String("RTM"))
        return ensured(c.serverFolder() + QStringLiteral("RTM") + kBs);
    if (code == QLatin1String("EXE"))
        return endWith(root(c.serverFolder()), kBs);
    return QString();
}

QString localPath(const Config& c, const QString& code)
{
    // Caminho_Base_Dados is demanded before any code is looked at, so in local mode a blank key
    // throws for every code.
    const QString& cbd = c.database();
    auto exercise = [&] { return cbd + QStringLiteral("ARQ") + c.exercise() + c.sep; };
    if (code == QLatin1String("B") || code == QLatin1String("D") || code == QLatin1String("BK"))
        return exercise();
    if (code.startsWith(QLatin1String("BA")) || code.startsWith(QLatin1String("DA")))
        return cbd + QStringLiteral("ARQ") + c.year(-prefixNumber(code)) + c.sep;
    // Only B2A..B4A are accepted here, so "B5A" falls through to the TABDEF folder at the end
    // rather than an earlier year.
    if (const int k = yearsBackCode(code, 4))
        return cbd + QStringLiteral("ARQ") + c.year(-k) + c.sep;
    if (code == QLatin1String("AP"))
        return cbd;
    if (code == QLatin1String("BKAD") || code == QLatin1String("BKAB"))
        return ensured(exercise() + QStringLiteral("BCK") + c.sep);
    if (code == QLatin1String("TPB") || code == QLatin1String("TPD"))
        return ensured(exercise() + QStringLiteral("TEMP") + c.sep);
    if (code == QLatin1String("DE"))
        return ensured(exercise() + QStringLiteral("EXPORTA") + c.sep);
    if (code == QLatin1String("DI"))
        return ensured(exercise() + QStringLiteral("IMPORTA") + c.sep);
    if (code == QLatin1String("RTM"))
        return ensured(cbd + QStringLiteral("RTM") + c.sep);
    if (code == QLatin1String("EXE"))
        return endWith(root(cbd), c.sep);
    // Every other code, "TD" among them: the court tables beside the database root.
    return endWith(root(cbd), c.sep) + QStringLiteral("TABDEF") + c.sep;
}

// The per-user folder under APPDATA (never empty `appData`).
QString perUserFolder(const QString& appData)
{
    // A single forward slash anywhere in APPDATA makes every separator added here '/'.
    const QString sep = appData.contains('/') ? QStringLiteral("/") : kBs;
    QString folder = appData + sep + QStringLiteral("Dunmarch") + sep;
    if (LeVariavelAmbiente(QStringLiteral("USERDOMAIN")).trimmed().toUpper() == QLatin1String(kMakerDomain)) {
        // The maker's machines hold several installations side by side: one copy
        // per installation, named after the folder above the program's folder.
        QString prog = programFolder();
        // Blanks become underscores, so the installation's folder name is used with its spaces
        // replaced. Example: "C:/Apps/Inst A/QOLT/" splits into "C:", "Apps", "Inst_A", "QOLT" and
        // "". The trailing empty part comes from the slash programFolder() always adds, so
        // parts[size-3] is "Inst_A", the folder above the program's.
        prog.replace(' ', '_');
        const QStringList parts = prog.trimmed().split(QRegularExpression(QStringLiteral("[\\\\/]")));
        if (parts.size() > 2) {
            const QString above = parts.at(parts.size() - 3).trimmed();
            if (!above.isEmpty())
                folder += above + sep;
        }
    }
    return folder + kRootName + sep;
}

} // namespace

QString programFolder()
{
    // A non-empty override always wins, and either source gets a trailing slash.
    if (!g_programFolder.isEmpty())
        return withTrailingSlash(g_programFolder);
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString programFile()
{
    if (!g_programFile.isEmpty())
        return g_programFile;
    return QCoreApplication::applicationFilePath();
}

void setProgramFolderOverride(const QString& folder) { g_programFolder = folder; }
void setProgramFileOverride(const QString& file) { g_programFile = file; }
void setInstalaAppExceptionHook(InstallErrorHandlerFn hook) { g_installHook = std::move(hook); }
void setFiltraDBProvider(DatabaseFilterFn provider) { g_filterProvider = std::move(provider); }

QString RetornaPastaIni(const QString& fileName)
{
    const QString baseName = QFileInfo(programFile()).completeBaseName().trimmed().toLower();
    // The base name is trimmed and lower-cased before the comparison. Every other program name
    // runs the hook first, when one is installed.
    if (baseName != QLatin1String(kServerBuildName) && g_installHook)
        g_installHook();

    const QString program = programFolder();
    const QString appData = LeVariavelAmbiente(QStringLiteral("APPDATA"));

    // TERMINAL_SERVICES is always read from the copy in the program folder, and only "S" (trimmed,
    // case-sensitive) selects the per-user folder.
    const QString terminal = IniFile(program + fileName)
                                 .readString(kSection, QStringLiteral("TERMINAL_SERVICES"), QStringLiteral("N"));
    // Without APPDATA no per-user folder can be built: the program's own file serves.
    if (terminal.trimmed() != QLatin1String("S") || appData.trimmed().isEmpty())
        return program;

    const QString userFolder = perUserFolder(appData);
    // The program's file is copied only when the user has no copy, so an existing per-user copy is
    // never overwritten. Each failed step falls back to the program folder.
    if (!LocalPath::fileExists(userFolder + fileName)) {
        if (!LocalPath::makePath(userFolder))
            return program;
        const QString source = LocalPath::resolve(program + fileName);
        // The target takes the file name of the resolved source, so the copy carries the name as
        // it was found on disk.
        const QString target = LocalPath::resolve(userFolder) + LocalPath::fileName(source);
        if (!QFile::exists(source) || !QFile::copy(source, target))
            return program;
    }
    // The per-user folder is returned only if the file is really there after the copy.
    return LocalPath::fileExists(userFolder + fileName) ? userFolder : program;
}

QString RetornaCaminho(const QString& code)
{
    // Names are found without regard to case: "QOLT.INI" opens "qolt.ini" as
    // well, and a missing file is named as the installation writes it.
    const Config c(IniFile(RetornaPastaIni(QStringLiteral("QOLT.INI")) + QStringLiteral("QOLT.INI")));
    const QString upper = code.toUpper();
    // A non-empty Servidor key, even one holding only blanks, selects the server form. The code is
    // upper-cased first, so "bk" resolves as "BK".
    return c.s.isEmpty() ? localPath(c, upper) : serverPath(c, upper);
}

void checkDatabaseFolder()
{
    const Config c(IniFile(RetornaPastaIni(QStringLiteral("QOLT.INI")) + QStringLiteral("QOLT.INI")));
    // Only local mode is checked: with a server set, the database folder is not expected to exist
    // on this machine.
    if (!c.s.isEmpty())
        return;
    const QString& folder = c.database();
    if (!LocalPath::dirExists(folder))
        throw ConfigurationError(QStringLiteral("A pasta \"%1\", da chave Caminho_Base_Dados da seção [%2] do arquivo "
                                                "de configuração \"%3\", não existe. Corrija a chave ou restaure a "
                                                "pasta com os bancos de dados.")
                                     .arg(folder, kSection, c.fileName));
}

void checkExerciseYear(const QString& iniPathText, const QString& ano)
{
    bool number = false;
    ano.toInt(&number);
    // A blank Ano passes here and is left for required() to report when a path needs it.
    if (number || ano.trimmed().isEmpty())
        return;
    throw ConfigurationError(QStringLiteral("A chave Ano da seção [%1] do arquivo de configuração \"%2\" não é um "
                                            "número: \"%3\". Informe o exercício com os quatro algarismos do ano, "
                                            "como 2016.")
                                 .arg(kSection, IniFile(iniPathText).fileName(), ano));
}

QString LeVariavelAmbiente(const QString& name)
{
    // The name is passed in the local 8-bit encoding. An unset variable gives an empty string,
    // which the callers above test for.
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString FiltraDBGlobal(const QString& alias, const QString& connector)
{
    // Without an installed provider the filter is an empty string.
    return g_filterProvider ? g_filterProvider(alias, connector) : QString();
}

QString ExtraiTextoAspas(int position, const QString& message)
{
    // The position is 1-based, and values below 1 are taken as 1. For the message `erro em "X"
    // aqui` and position 10, reading starts at 'X' and stops at the following quote, giving "\n"
    // followed by `X"`. Without a later quote the rest of the message is returned.
    const qsizetype from = std::max(position, 1) - 1;
    QString out = QStringLiteral("\n");
    if (from >= message.size())
        return out;
    const qsizetype quote = message.indexOf('"', from);
    return out + (quote < 0 ? message.mid(from) : message.mid(from, quote - from + 1));
}

DatabaseLogin databaseLogin(const QString& iniPathText)
{
    const IniFile ini(iniPathText);
    // A zero or negative timeout falls back to the default, as does an absent key.
    const int timeout = ini.readInteger(kSection, QLatin1String(kKeyConnectTimeout), kDefaultConnectTimeoutSeconds);
    return {ini.readString(kSection, QLatin1String(kKeyDatabaseUser), QLatin1String(kDefaultDatabaseUser)),
            ini.readString(kSection, QLatin1String(kKeyDatabasePassword), QLatin1String(kDefaultDatabasePassword)),
            timeout > 0 ? timeout : kDefaultConnectTimeoutSeconds};
}

} // namespace qolt::app
