#pragma once
// Configuration file "QOLT.INI" and the folder codes of the product family
// (unit uAppException): where the configuration file lies, what each folder code
// ("D", "TD", "B", "BA", ...) stands for, and three small helpers.
//
// Path texts are computed the way the product family writes them (backslashes,
// drive letters, "server:" prefixes included); anything that touches a file
// goes through qolt::LocalPath, which turns such texts into local paths.
#include <QString>
#include <functional>
#include <stdexcept>

namespace qolt::app {

// A folder that had to exist could not be created.
class FolderError : public std::runtime_error {
public:
    explicit FolderError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A key the configuration needs is missing or empty, holds a NUL, or names a
// folder that does not exist; the message names the key, its section and the
// file (or says that the file itself is missing and where it was looked for).
class ConfigurationError : public std::runtime_error {
public:
    explicit ConfigurationError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// ---- Program folder and file --------------------------------------------
// The folder of the running executable with a trailing '/', unless overridden.
QString programFolder();
// The running executable's full path, unless overridden.
QString programFile();
// Tests and tools point these elsewhere; an empty text restores the default.
void setProgramFolderOverride(const QString& folder);
void setProgramFileOverride(const QString& file);

// File name (without extension, lower case) of the product's server build:
// that program never installs the application-wide error handler.
inline constexpr const char* kServerBuildName = "qolt8servidor";
// The maker's own Windows domain: its machines keep one per-user configuration
// per installation folder.
inline constexpr const char* kMakerDomain = "DUNMARCH";

// ---- Application-wide error handler hook ---------------------------------
// Installs the application-wide error handler. Set by the error-translation
// module; `RetornaPastaIni` calls it on every call (unless the program is the
// server build). Null: nothing is installed.
using InstallErrorHandlerFn = std::function<void()>;
void setInstalaAppExceptionHook(InstallErrorHandlerFn hook);

// ---- Municipality accessor filter hook -----------------------------------
// Set by the data module while its CADCLI accessor exists; cleared (null) when
// it goes away. Arguments: table alias and connector ("AND", "WHERE", ...).
using DatabaseFilterFn = std::function<QString(const QString& alias, const QString& connector)>;
void setFiltraDBProvider(DatabaseFilterFn provider);

// ---- The routines ---------------------------------------------------------
// Folder that holds the configuration file `fileName` (every caller passes
// "QOLT.INI"), with a trailing separator: the program's folder, or the per-user
// copy under APPDATA when key TERMINAL_SERVICES of the program folder's file is "S".
QString RetornaPastaIni(const QString& fileName = QStringLiteral("QOLT.INI"));

// The folder (for the photo codes, the file) a folder code stands for; the code
// is compared in upper case. Throws qolt::ConvertError when a code that computes a
// year meets a non-integer `Ano` (or prefix number), FolderError when an
// "ensured" folder cannot be made, and ConfigurationError when a key the code's
// path is built from (Ano, Caminho_Base_Dados, Diretorio_Servidor) is missing or
// empty, or holds a NUL: no path is then made up from the rest, and no folder is created.
QString RetornaCaminho(const QString& code);

// In the local form (no Servidor), ConfigurationError naming the key, the
// folder and the file when the folder Caminho_Base_Dados names does not exist:
// the databases and the court's tables are looked for under it. Nothing in the
// server form, where that folder is the server's.
void checkDatabaseFolder();

// ConfigurationError naming the key, the file `iniPathText` and the value when
// the key Ano, as read from that file (`ano`), is written but is no number: the
// exercise's database is named from it as written and the previous exercise's
// from the number before it, so neither could be found. A blank `ano` is left
// to the paths built from it, which name the key as not informed.
void checkExerciseYear(const QString& iniPathText, const QString& ano);

// Value of an environment variable; empty when unset or empty.
QString LeVariavelAmbiente(const QString& name);

// Database filter of the municipality accessor when the data module holds one; empty otherwise.
QString FiltraDBGlobal(const QString& alias, const QString& connector);

// A line feed and the characters of `message` from `position` (counted from 1)
// up to and including the first double quote at or after it (to the end when none).
QString ExtraiTextoAspas(int position, const QString& message);

// ---- Settings of section QOLT used by the database connections ------------
// Key names and defaults of the built-in database login (never logged or shown).
inline constexpr const char* kKeyDatabaseUser = "Usuario_Banco";
inline constexpr const char* kKeyDatabasePassword = "Senha_Banco";
inline constexpr const char* kDefaultDatabaseUser = "DEHVZNU6";
inline constexpr const char* kDefaultDatabasePassword = "mowa";

// Seconds a database server has to complete a connection (key Tempo_Limite_Conexao).
inline constexpr const char* kKeyConnectTimeout = "Tempo_Limite_Conexao";
inline constexpr int kDefaultConnectTimeoutSeconds = 15;

struct DatabaseLogin {
    QString user;
    QString password;
    int connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
};
// Reads the login and the connection time limit from the configuration file
// `iniPathText` (defaults above; a time limit that is no positive number is the default).
DatabaseLogin databaseLogin(const QString& iniPathText);

} // namespace qolt::app
