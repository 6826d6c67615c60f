#pragma once
#include "app/data/CadCli.h"
#include "app/data/DatapacketStore.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/firebird/FbBackend.h"

#include <functional>
#include <memory>

namespace qolt {

// The one shared data module (unit BaseDados): scratch datasets on the
// connections of the main window, the municipality queries, the datapacket
// store, the authorising-officer lookup and the CADCLI accessor.
//
// Every dataset reads through its backend with bound parameters; callers set
// the command text of the scratch datasets themselves.
class TDM {
public:
    // `conexao` is the exercise's connection, `conexaoAnt` the previous
    // exercise's. When `conexao` is closed, `connect` is called to open it
    // (the main window's connect routine); then the CADCLI accessor is created
    // with no database number. `store` is the program's one datapacket store
    // (the session's, on `conexao`); without one the module keeps its own.
    TDM(fb::Connection& conexao, fb::Connection& conexaoAnt, const std::function<void()>& connect = {},
        DatapacketStore* store = nullptr);
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // ---- datasets on the exercise's connection (scratch queries use datasets
    // of their own over backend() or backendAnt()) ----
    ClientDataSet cdscliente{QStringLiteral("cdscliente")}; // CADCLI with its own entity's name and address
    ClientDataSet cdsCabRel{QStringLiteral("cdsCabRel")};   // CADCLI with End_CGC and Ano for report headers
    // ---- in-memory datasets ----
    ClientDataSet cdsRCL{QStringLiteral("cdsRCL")};       // net current revenue table, current exercise
    ClientDataSet cdsRCLant{QStringLiteral("cdsRCLant")}; // the same, previous exercise
    ClientDataSet CdsXML{QStringLiteral("CdsXML")};       // personnel-expenditure result; reconcile -> TrataErroBanco

    // Statements of the callers (ad-hoc updates, queries) on either connection.
    fb::FbBackend& backend() { return m_backend; }
    fb::FbBackend& backendAnt() { return m_backendAnt; }
    fb::Connection& conexao() { return m_conexao; }
    fb::Connection& conexaoAnt() { return m_conexaoAnt; }

    // Closes CdsXML and clears its index, as its close always does.
    void closeCdsXML();

    // ---- datapacket store (the session's store, the same as the main window's) ----
    bool XML_DB_EXISTE(const QString& arquivo) { return m_store.XML_DB_EXISTE(arquivo); }
    void LOAD_XML_DB(ClientDataSet& cds, const QString& arquivo) { m_store.LOAD_XML_DB(cds, arquivo); }
    void SAVE_XML_DB(ClientDataSet& cds, const QString& arquivo) { m_store.SAVE_XML_DB(cds, arquivo); }
    void SAVE_XML_DB_VAZIO(ClientDataSet& cds, const QString& arquivo) { m_store.SAVE_XML_DB_VAZIO(cds, arquivo); }
    bool XML_DB_DELETE(const QString& arquivo) { return m_store.XML_DB_DELETE(arquivo); }
    DatapacketStore& store() { return m_store; }

    // Name ("NOME"), office ("CARGO") or CPF ("CPF") of the authorising officer:
    // of the entity's ordering period holding `data` (dd/mm/yyyy), else of the
    // place `codLo`, else of the entity, else the municipality's (no CPF there).
    QString Retorna_Autorizador(const QString& campo, const QString& data, const QString& codLo, int entidade);

    TCadCli& CadCli() { return *m_cadCli; }
    bool hasCadCli() const { return bool(m_cadCli); }

    // Reconcile handler of CdsXML (and of any dataset whose failed rows should
    // be explained the same way): passes the message to TrataErroBanco and
    // leaves the failed row as it is.
    static ReconcileAction reconcileThroughTrataErroBanco(const QString& message, const UpdateRow& row);

private:
    void defineInMemoryDataSets();

    fb::Connection& m_conexao;
    fb::Connection& m_conexaoAnt;
    fb::FbBackend m_backend;
    fb::FbBackend m_backendAnt;
    std::unique_ptr<DatapacketStore> m_ownStore;
    DatapacketStore& m_store;
    std::unique_ptr<TCadCli> m_cadCli;
};

// The data module of the running program (null before it is created and after
// it is destroyed).
extern TDM* DM;

// Creates the program's data module (replacing an earlier one), which lives
// until the application's event loop ends; DM points at it.
// `owner` (the session that holds the connections and the store) is kept alive
// as long as the data module.
TDM& createDataModule(fb::Connection& conexao, fb::Connection& conexaoAnt, const std::function<void()>& connect,
                      DatapacketStore* store = nullptr, std::shared_ptr<void> owner = {});
// Frees the data module and what it keeps alive (the session and its
// connections). Runs when the event loop ends; a program that ends before its
// loop ever ran calls it itself, while the database client is still loaded.
void freeDataModule();

} // namespace qolt
