#pragma once
// What the engine (the run, generators, exports, documents, report data) takes
// from the program's session: the exercise it works on, the two accounting
// databases and the datapacket store. The application's session implements it;
// tests hand their own. Nothing here reaches a window.
#include <QString>

namespace qolt {
class ClientDataSet;
namespace sql {
class Backend;
}

// The exercise of the running program, read once per start.
struct Exercise {
    // The exercise year: the municipality record's (CADCLI.MEXER) once it has
    // been read, until then the configuration file's (key Ano); 0 when neither
    // holds a number.
    int year = 0;
    QString cnpj;                  // CADCLI.CGC, as stored
    QString state;                 // CADCLI.EST
    QString databasePath;          // the exercise's database, as the connection opens it
    QString previousDatabasePath;  // the previous exercise's database

    // The year as four digits; empty while unknown.
    QString yearText() const { return year > 0 ? QString::number(year) : QString(); }
};

// The datapacket store (table XMLFORFILES) as its readers use it: a datapacket
// file still in the data folder is taken in first. `arquivo` is a full file name.
class DatapacketSource {
public:
    virtual ~DatapacketSource() = default;
    virtual bool XML_DB_EXISTE(const QString& arquivo) = 0;
    // `cds` is left as it was when the name is not stored.
    virtual void LOAD_XML_DB(ClientDataSet& cds, const QString& arquivo) = 0;
};

class ExerciseSession {
public:
    virtual ~ExerciseSession() = default;
    virtual const Exercise& exercise() const = 0;
    // The exercise's database (Conexao) and the previous exercise's (ConexaoAnt).
    virtual sql::Backend& backend() = 0;
    virtual sql::Backend& previousBackend() = 0;
    virtual DatapacketSource& datapackets() = 0;
};

} // namespace qolt
