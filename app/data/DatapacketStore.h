#pragma once
#include "platform/session/ExerciseSession.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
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
// access.
//
// A file that cannot take its imported name (a folder the user may read but
// not write, a file another program holds) stays under its own name: the
// store remembers its modification time, size and a digest of its bytes, in
// memory and in a row of its own beside the datapacket ("_IMPORTADO_" + the
// key), and takes it in again only once the file itself has changed (a copy
// that keeps the time and the length but not the bytes is a change), so it is
// never taken in over what was saved since. The user is told once per folder,
// through the dialog service, and every access goes on. Deleting the
// datapacket deletes that row too: a file still on disk is then taken in at
// the next access.
//
// A name taken by something that is no file (a folder, a symbolic link to
// nothing, as of a share that is not mounted) or whose folder cannot be
// looked at is told once, naming the file and why, with what the store then
// uses: the version taken in before, if it holds one; every access goes on as
// for a missing file. It is told again only when what stands there changes.
//
// Every write takes part in the caller's running transaction (which the caller
// ends; the file is renamed only after its commit) or runs in a transaction of
// its own. A failed write raises DatapacketStoreError (or the
// database's error); reading errors raise the database's error. A file on
// disk that cannot be read whole (refused, a read that fails part of the way,
// reads that end before its size) raises DatapacketStoreError naming it and
// why, and nothing of it is taken in or renamed.
class DatapacketStore : public DatapacketSource {
public:
    explicit DatapacketStore(fb::Connection& connection);
    DatapacketStore(const DatapacketStore&) = delete;
    DatapacketStore& operator=(const DatapacketStore&) = delete;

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
    // Removes the name from the store, with the version kept of a file left
    // under its own name; true also when it was not stored, false on any
    // error (not shown).
    bool XML_DB_DELETE(const QString& arquivo);

    // The store's key of a file name: its name part in upper case.
    static QString keyOf(const QString& arquivo);
    // Name a file takes once it has been taken in ("...\_IMPORTADO_X.XML").
    static QString importedName(const QString& arquivo);

    // What tells one version of a file from another: its modification time
    // (milliseconds since the epoch), its size and the SHA-256 digest of its
    // bytes (hexadecimal; empty when the bytes could not be read whole, or for a
    // version kept before digests were: then the time and size decide).
    struct FileStamp {
        qint64 modified = 0;
        qint64 size = -1;
        QByteArray digest;
        // True when `onDisk` is this version, as far as both tell.
        bool sameVersion(const FileStamp& onDisk) const;
    };
    // The version of the file on disk now.
    static FileStamp stampOf(const QString& arquivo);

private:
    void takeIn(const QString& arquivo);
    // Tells once that something other than a file stands at `local`, the
    // local path of `arquivo`.
    void tellNotAFile(const QString& arquivo, const QString& local);
    // True when the store holds a row under `key`.
    bool holds(const QString& key);
    void store(const QString& key, const QByteArray& content);
    // Writes the row `name` in the running transaction.
    void putRow(const QString& name, const QByteArray& content);
    void save(ClientDataSet& cds, const QString& arquivo);
    // Renames the file once the stored row is committed (at once outside a
    // transaction). `taken` is the version of the file that was taken in; a
    // save supersedes whatever version is on disk at the rename.
    void renameOnceCommitted(const QString& arquivo, std::optional<FileStamp> taken = std::nullopt);
    void markImported(const QString& arquivo, std::optional<FileStamp> taken);
    // True when the file on disk is the version kept under its own name after
    // a failed rename (the store holds it, or what was saved over it).
    bool keptUnchanged(const QString& key, const FileStamp& onDisk);
    void keepUnrenamed(const QString& arquivo, const FileStamp& stamp, const QString& why);

    fb::Connection& m_conn;
    // Files left under their own name, by key: the version taken in.
    QHash<QString, FileStamp> m_kept;
    // Folders whose failed rename the user was told of.
    QSet<QString> m_toldFolders;
    // Local paths taken by something other than a file, with the reason told.
    QHash<QString, QString> m_toldNotAFile;
    // Tells the renames waiting for a commit whether the store is still there.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace qolt
