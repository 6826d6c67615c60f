#pragma once
// The program's session, made once at start-up: the two accounting database
// connections, the exercise they belong to and the datapacket store. The main
// window, the forms it opens, the registers and the run are handed it; none of
// them reads the configuration file's year or the municipality record again.
#include "app/DbConnection.h"
#include "app/ShellQueries.h"
#include "app/data/DatapacketStore.h"
#include "platform/session/ExerciseSession.h"

#include <QString>

namespace qolt::app {

class AppSession : public ExerciseSession {
public:
    AppSession();
    ~AppSession() override;
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    DbConnection Conexao{QStringLiteral("Conexao")};       // current exercise
    DbConnection ConexaoAnt{QStringLiteral("ConexaoAnt")}; // previous exercise

    // What each connection's BeforeConnect reads as it connects (once per start,
    // since the connections stay open): the exercise's connection takes the year
    // and login of QOLT.INI in the program's folder and opens folder "B" +
    // "QOLT" + year + ".FDB"; the previous exercise's takes them from QOLT.INI
    // in the configuration folder (RetornaPastaIni) and opens folder "BA" +
    // "QOLT" + (year - 1) + ".FDB". The two files are one unless the
    // configuration is kept per user. A year that is not a number raises the
    // conversion error for the previous exercise; a folder of the databases
    // (local form) that does not exist, or a year that is no number,
    // ConfigurationError for the exercise.
    void prepareConexao(DbConnection& connection);
    void prepareConexaoAnt(DbConnection& connection);

    // The key Ano as the last connection read it, as written (the status pane).
    const QString& configuredYear() const { return m_configuredYear; }

    // Reads the municipality record (CADCLI: exercise, state, CNPJ, own entity)
    // of the exercise's database; from then on exercise().year is its exercise.
    void readMunicipality();
    const CadCliStartupRow& cadcliStartupRow() const { return m_cadcli; }

    // Whether a stop request cut either connection's wait for its server short.
    bool connectingStopped() const;

    // Detaches both databases (rolling back what they hold open); errors are
    // dropped. Called when the program ends, while the database client library
    // is still loaded: a session freed later touches the library no more.
    void closeConnections() noexcept;

    // The one datapacket store, on the exercise's connection.
    DatapacketStore& store() { return m_store; }

    const Exercise& exercise() const override { return m_exercise; }
    sql::Backend& backend() override { return Conexao.backend(); }
    sql::Backend& previousBackend() override { return ConexaoAnt.backend(); }
    DatapacketSource& datapackets() override { return m_store; }

private:
    Exercise m_exercise;
    QString m_configuredYear;
    CadCliStartupRow m_cadcli;
    DatapacketStore m_store;
};

} // namespace qolt::app
