// The configured private connection and database filter of the reconcile-error
// analysis: the exercise's database of the configuration file, with the
// configured login.
#include "app/AppConfig.h"
#include "app/DbConnection.h"
#include "app/ExerciseSettings.h"
#include "platform/firebird/FbConnection.h"

#include <QString>
#include <memory>

namespace qolt {

std::unique_ptr<fb::Connection> openConfiguredPrivateConnection()
{
    // The configuration file is read and closed before connecting. Its DLL key
    // named the client library of one connection; here the client library is
    // loaded once for the whole program.
    const app::ExerciseSettings exercise =
        app::readExerciseSettings(app::RetornaPastaIni(QStringLiteral("QOLT.INI")) + QStringLiteral("QOLT.INI"));

    fb::ConnectionParams params;
    params.database = app::databaseLocation(exercise.databasePath());
    params.user = exercise.login.user;
    params.password = exercise.login.password;
    params.connectTimeoutSeconds = exercise.login.connectTimeoutSeconds;
    auto conn = std::make_unique<fb::Connection>();
    conn->open(params);
    return conn;
}

QString configuredDatabaseFilter(const QString& alias, const QString& connector)
{
    return app::FiltraDBGlobal(alias, connector);
}

} // namespace qolt
