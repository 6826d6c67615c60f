#pragma once
#include "platform/session/ExerciseSession.h"

#include <QString>
#include <stdexcept>

namespace qolt {
class ClientDataSet;
namespace fb {
class Connection;
}

// Raised when a datapacket could not be written to the store; the message is
// the database's own. The datapacket file, if any, keeps its name.
class DatapacketStoreError : public std::runtime_error {
public:
    explicit DatapacketStoreError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Datapackets (client datasets in the XML datapacket format) kept as blobs in
// table XMLFORFILES of the exercise's database, under the name of the file
// they had or would have in the data folder: the name part of `arquivo`, in
// upper case. The data module and the main window both use this one store.
//
// A datapacket file still on disk is taken in on first access; only once its
// row is committed is it renamed to "_IMPORTADO_" + its name in its own folder
// (over the copy imported before, if one is still there), so a file whose
// write failed stays under its own name and is taken in again at the next
// access. A rename that fails raises DatapacketStoreError: the row is stored,
// the file keeps its name and is taken in again, and said so, at each access.
//
// Every write takes part in the caller's running transaction (which the caller
// ends; the file is renamed only after its commit) or runs in a transaction of
// its own. A failed write raises DatapacketStoreError (or the
// database's error); reading errors raise the database's error.
class DatapacketStore : public DatapacketSource {
public:
    explicit DatapacketStore(fb::Connection& connection);

    // Takes a file still on disk in, then tells whether the store holds the name.
    bool XML_DB_EXISTE(const QString& arquivo) override;
    // Takes a file still on disk in, then loads `cds` from the store; `cds` is
    // left as it was when the name is not stored.
    void LOAD_XML_DB(ClientDataSet& cds, const QString& arquivo) override;
    // Stores `cds` (change log merged) when it holds at least one record, then
    // renames the file `arquivo` when it exists on disk.
    void SAVE_XML_DB(ClientDataSet& cds, const QString& arquivo);
    // The same, also for an empty dataset (stored with its field definitions).
    void SAVE_XML_DB_VAZIO(ClientDataSet& cds, const QString& arquivo);
    // Removes the name from the store; true also when it was not stored, false
    // on any error (not shown).
    bool XML_DB_DELETE(const QString& arquivo);

    // The store's key of a file name: its name part in upper case.
    static QString keyOf(const QString& arquivo);
    // Name a file takes once it has been taken in ("...\_IMPORTADO_X.XML").
    static QString importedName(const QString& arquivo);

private:
    void takeIn(const QString& arquivo);
    void store(const QString& key, const QByteArray& content);
    void save(ClientDataSet& cds, const QString& arquivo);
    static void markImported(const QString& arquivo);
    // markImported once the stored row is committed (at once outside a transaction).
    void renameOnceCommitted(const QString& arquivo);

    fb::Connection& m_conn;
};

} // namespace qolt
