// The configured private connection and database filter of the reconcile-error
// analysis: the exercise's database of the configuration file, with the
// configured login.
#include "app/AppConfig.h"
#include "app/DbConnection.h"
#include "platform/firebird/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QString>
#include <memory>

namespace qolt {

std::unique_ptr<fb::Connection> openConfiguredPrivateConnection()
{
    // The configuration file is read and closed before connecting. Its DLL key
    // named the client library of one connection; here the client library is
    // loaded once for the whole program.
    const QString ini = app::RetornaPastaIni(QStringLiteral("QOLT.INI")) + QStringLiteral("qolt.ini");
    const QString ano = IniFile(ini).readString(QStringLiteral("QOLT"), QStringLiteral("Ano"));
    const app::DatabaseLogin login = app::databaseLogin(ini);

    fb::ConnectionParams params;
    params.database =
        app::databaseLocation(app::RetornaCaminho(QStringLiteral("B")) + QStringLiteral("QOLT") + ano + QStringLiteral(".FDB"));
    params.user = login.user;
    params.password = login.password;
    params.connectTimeoutSeconds = login.connectTimeoutSeconds;
    auto conn = std::make_unique<fb::Connection>();
    conn->open(params);
    return conn;
}

QString configuredDatabaseFilter(const QString& alias, const QString& connector)
{
    return app::FiltraDBGlobal(alias, connector);
}

} // namespace qolt
