#include "app/AppSession.h"

#include "app/AppConfig.h"
#include "app/ExerciseSettings.h"

namespace qolt::app {

namespace {

int yearOf(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    return ok && year > 0 ? year : 0;
}

void applyLogin(DbConnection& connection, const ExerciseSettings& settings, const QString& database)
{
    connection.params().user = settings.login.user;
    connection.params().password = settings.login.password;
    connection.params().connectTimeoutSeconds = settings.login.connectTimeoutSeconds;
    connection.params().database = database;
}

} // namespace

AppSession::AppSession() : m_store(Conexao.connection()) {}

AppSession::~AppSession() = default;

void AppSession::prepareConexao(DbConnection& connection)
{
    const QString iniPath = programFolder() + QStringLiteral("QOLT.INI");
    const ExerciseSettings settings = readExerciseSettings(iniPath);
    m_configuredYear = settings.ano;
    if (!m_cadcli.found)
        m_exercise.year = yearOf(settings.ano);
    // A folder of the databases that does not exist, or a year that is no
    // number, is the configuration's fault, told once as such, not as a
    // database missing from the folder and again as no previous exercise.
    checkDatabaseFolder();
    m_exercise.databasePath = settings.databasePath();
    checkExerciseYear(iniPath, settings.ano);
    applyLogin(connection, settings, m_exercise.databasePath);
}

void AppSession::prepareConexaoAnt(DbConnection& connection)
{
    const ExerciseSettings settings =
        readExerciseSettings(RetornaPastaIni(QStringLiteral("QOLT.INI")) + QStringLiteral("QOLT.INI"));
    m_configuredYear = settings.ano;
    m_exercise.previousDatabasePath = settings.previousDatabasePath();
    applyLogin(connection, settings, m_exercise.previousDatabasePath);
}

bool AppSession::connectingStopped() const
{
    return Conexao.lastFailure() == DbConnection::Failure::Stopped
        || ConexaoAnt.lastFailure() == DbConnection::Failure::Stopped;
}

void AppSession::closeConnections() noexcept
{
    for (DbConnection* connection : {&ConexaoAnt, &Conexao}) {
        try {
            connection->close();
        } catch (...) {
            // A database the server already dropped: nothing is left to release.
        }
    }
}

void AppSession::readMunicipality()
{
    m_cadcli = readCadCliStartupRow(Conexao.connection());
    if (!m_cadcli.found)
        return;
    m_exercise.year = yearOf(m_cadcli.mexer.toString());
    m_exercise.state = m_cadcli.est.toString();
    m_exercise.cnpj = m_cadcli.cgc.toString();
}

} // namespace qolt::app
