#include "app/data/DatapacketStore.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/FileRead.h"
#include "platform/files/LocalPath.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace qolt {

namespace {
const QString Prefix = QStringLiteral("_IMPORTADO_");
// The name compared as a text of any length: a name longer than the key column
// is simply not stored.
const QString ByName = QStringLiteral(" from XMLFORFILES where NOMEARQUIVO = CAST(:NOME AS VARCHAR(255))");
constexpr const char* KeptUnderItsName =
    "O arquivo \"%1\" da pasta \"%2\" foi importado para o banco de dados, mas não pôde ser renomeado para "
    "\"%3\" (%4): a pasta pode estar protegida contra gravação, ou o arquivo aberto em outro programa. O sistema "
    "continua usando o que foi importado e só importará de novo este arquivo, ou outro desta pasta na mesma "
    "situação, quando ele for alterado.";

constexpr const char* KeepsTheStoredVersion =
    " O sistema continua usando a versão dele importada antes para o banco de dados, que pode ser mais antiga.";
constexpr const char* GoesOnWithout = " O sistema continua como se ele não existisse.";

// The row that keeps the version of a file left under its own name.
QString stampKey(const QString& key)
{
    return Prefix + key;
}

// "time size digest"; a row kept before digests has no third part.
QByteArray stampBytes(const DatapacketStore::FileStamp& stamp)
{
    QByteArray out = QByteArray::number(stamp.modified) + ' ' + QByteArray::number(stamp.size);
    if (!stamp.digest.isEmpty())
        out += ' ' + stamp.digest;
    return out;
}

std::optional<DatapacketStore::FileStamp> stampFromBytes(const QByteArray& bytes)
{
    const QList<QByteArray> parts = bytes.split(' ');
    bool okTime = false, okSize = false;
    DatapacketStore::FileStamp stamp;
    if (parts.size() == 2 || parts.size() == 3) {
        stamp.modified = parts.at(0).toLongLong(&okTime);
        stamp.size = parts.at(1).toLongLong(&okSize);
        stamp.digest = parts.value(2);
    }
    if (!okTime || !okSize)
        return std::nullopt;
    return stamp;
}

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Deletes the row `name` in the running transaction.
void deleteRow(fb::Connection& conn, const QString& name)
{
    fb::Statement st(conn, QStringLiteral("delete") + ByName);
    st.bind(QStringLiteral("NOME"), name);
    st.execute();
}

// The file's time and size, without its digest.
DatapacketStore::FileStamp timeAndSizeOf(const QString& arquivo)
{
    const QFileInfo info(LocalPath::resolve(arquivo));
    return {info.lastModified().toMSecsSinceEpoch(), info.size(), {}};
}
}

bool DatapacketStore::FileStamp::sameVersion(const FileStamp& onDisk) const
{
    // Without a digest on either side (a version kept before digests, a file
    // that could not be read) the time and the size decide alone, as before.
    return modified == onDisk.modified && size == onDisk.size
        && (digest.isEmpty() || onDisk.digest.isEmpty() || digest == onDisk.digest);
}

DatapacketStore::DatapacketStore(fb::Connection& connection)
    : m_conn(connection)
{
}

QString DatapacketStore::keyOf(const QString& arquivo)
{
    return LocalPath::fileName(arquivo).toUpper();
}

QString DatapacketStore::importedName(const QString& arquivo)
{
    return LocalPath::folder(arquivo) + Prefix + LocalPath::fileName(arquivo);
}

DatapacketStore::FileStamp DatapacketStore::stampOf(const QString& arquivo)
{
    FileStamp stamp = timeAndSizeOf(arquivo);
    QFile file(LocalPath::resolve(arquivo));
    QByteArray bytes;
    // A file that cannot be read whole has no digest: its time and size decide.
    if (file.open(QIODevice::ReadOnly) && readWhole(file, &bytes, nullptr))
        stamp.digest = digestOf(bytes);
    return stamp;
}

void DatapacketStore::putRow(const QString& name, const QByteArray& content)
{
    fb::Statement st(m_conn, QStringLiteral("UPDATE OR INSERT INTO XMLFORFILES (NOMEARQUIVO, ARQUIVO) "
                                            "VALUES (:NOME, :ARQUIVO) MATCHING (NOMEARQUIVO)"));
    st.bind(QStringLiteral("NOME"), name);
    st.bind(QStringLiteral("ARQUIVO"), content);
    st.execute();
}

void DatapacketStore::store(const QString& key, const QByteArray& content)
{
    sql::Transaction tr(m_conn);
    try {
        putRow(key, content);
        // What is stored now replaces the version a failed rename left: the
        // rename after the commit keeps it again if it fails again.
        deleteRow(m_conn, stampKey(key));
        tr.commit();
    } catch (const std::exception& e) {
        tr.rollback();
        throw DatapacketStoreError(QString::fromUtf8(e.what()));
    }
    m_kept.remove(key);
}

void DatapacketStore::markImported(const QString& arquivo, std::optional<FileStamp> taken)
{
    // The copy imported before, still beside the file, is replaced: the file is
    // then taken in once, and a later access never puts it back over what was
    // saved since. A replace that fails leaves both files as they were.
    if (!LocalPath::fileExists(arquivo))
        return;
    QString why;
    if (!LocalPath::replaceFile(arquivo, importedName(arquivo), &why))
        keepUnrenamed(arquivo, taken ? *taken : stampOf(arquivo), why);
}

void DatapacketStore::keepUnrenamed(const QString& arquivo, const FileStamp& stamp, const QString& why)
{
    const QString key = keyOf(arquivo);
    m_kept.insert(key, stamp);
    try {
        sql::Transaction tr(m_conn);
        putRow(stampKey(key), stampBytes(stamp));
        tr.commit();
    } catch (const std::exception&) {
        // Not kept in the database (a name too long for the key column): this
        // session still knows the file, a later one takes it in once more.
    }
    const QString folder = LocalPath::folder(arquivo);
    if (m_toldFolders.contains(folder))
        return;
    m_toldFolders.insert(folder);
    DialogService::instance().inform(QStringLiteral("Atenção"),
                                     QString::fromUtf8(KeptUnderItsName)
                                         .arg(LocalPath::fileName(arquivo), folder,
                                              LocalPath::fileName(importedName(arquivo)), why),
                                     DialogIcon::Warning);
}

bool DatapacketStore::keptUnchanged(const QString& key, const FileStamp& onDisk)
{
    if (const auto known = m_kept.constFind(key); known != m_kept.cend() && known->sameVersion(onDisk))
        return true;
    std::optional<FileStamp> kept;
    {
        sql::Transaction tr(m_conn);
        fb::Statement st(m_conn, QStringLiteral("select ARQUIVO") + ByName);
        st.bind(QStringLiteral("NOME"), stampKey(key));
        st.execute();
        if (st.fetch())
            kept = stampFromBytes(st.value(0).toByteArray());
        st.close();
        tr.commit();
    }
    if (!kept || !kept->sameVersion(onDisk))
        return false;
    // A version kept without a digest is this file: its digest serves from now on.
    m_kept.insert(key, kept->digest.isEmpty() ? onDisk : *kept);
    return true;
}

void DatapacketStore::renameOnceCommitted(const QString& arquivo, std::optional<FileStamp> taken)
{
    // Inside a caller's transaction the row is saved only by the caller's
    // commit: until then the file stays, so a rollback loses nothing.
    // A store gone by then (the caller's transaction outlived it) still
    // renames the file; only what it would remember of a failure is lost.
    m_conn.afterCommit([this, alive = std::weak_ptr<const bool>(m_alive), arquivo, taken] {
        if (alive.expired()) {
            if (LocalPath::fileExists(arquivo))
                LocalPath::replaceFile(arquivo, importedName(arquivo));
            return;
        }
        markImported(arquivo, taken);
    });
}

void DatapacketStore::tellNotAFile(const QString& arquivo, const QString& local)
{
    const QString why = notAFileReason(local);
    if (why.isEmpty()) {
        m_toldNotAFile.remove(local);
        return;
    }
    if (m_toldNotAFile.value(local) == why)
        return;
    m_toldNotAFile.insert(local, why);
    const char* goesOn = holds(keyOf(arquivo)) ? KeepsTheStoredVersion : GoesOnWithout;
    DialogService::instance().inform(QStringLiteral("Atenção"),
                                     unreadableFileMessage(arquivo, why) + QString::fromUtf8(goesOn),
                                     DialogIcon::Warning);
}

void DatapacketStore::takeIn(const QString& arquivo)
{
    const QString local = LocalPath::resolve(arquivo);
    tellNotAFile(arquivo, local);
    if (!QFileInfo(local).isFile())
        return;
    // The time and size are read before the bytes, the digest is of the bytes
    // read: a file changed in between is taken in again at the next access.
    FileStamp stamp = timeAndSizeOf(arquivo);
    QFile file(local);
    QByteArray bytes;
    QString unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable = readFailureReason(file);
    } else {
        // A read the disk refuses part of the way, or that ends before the
        // file's size, gives only part of the bytes: none of them is taken in.
        if (readWhole(file, &bytes, &unreadable))
            stamp.digest = digestOf(bytes);
        file.close();
    }
    const QString key = keyOf(arquivo);
    if (keptUnchanged(key, stamp))
        return;
    if (!unreadable.isEmpty())
        throw DatapacketStoreError(QString::fromUtf8(dberr::CannotOpenFile).arg(arquivo, unreadable));
    store(key, bytes);
    renameOnceCommitted(arquivo, stamp);
}

bool DatapacketStore::XML_DB_EXISTE(const QString& arquivo)
{
    takeIn(arquivo);
    return holds(keyOf(arquivo));
}

bool DatapacketStore::holds(const QString& key)
{
    bool found = false;
    sql::Transaction tr(m_conn);
    fb::Statement st(m_conn, QStringLiteral("select NOMEARQUIVO") + ByName);
    st.bind(QStringLiteral("NOME"), key);
    st.execute();
    if (st.fetch())
        found = !st.value(0).toString().isEmpty();
    st.close();
    tr.commit();
    return found;
}

void DatapacketStore::LOAD_XML_DB(ClientDataSet& cds, const QString& arquivo)
{
    takeIn(arquivo);
    QByteArray packet;
    bool found = false;
    {
        sql::Transaction tr(m_conn);
        fb::Statement st(m_conn, QStringLiteral("select ARQUIVO") + ByName);
        st.bind(QStringLiteral("NOME"), keyOf(arquivo));
        st.execute();
        if (st.fetch()) {
            found = true;
            packet = st.value(0).toByteArray();
        }
        st.close();
        tr.commit();
    }
    if (found)
        cds.loadFromBytes(packet, arquivo);
}

void DatapacketStore::save(ClientDataSet& cds, const QString& arquivo)
{
    cds.checkBrowseMode();
    cds.mergeChangeLog();
    store(keyOf(arquivo), cds.saveToBytes());
    renameOnceCommitted(arquivo);
}

void DatapacketStore::SAVE_XML_DB(ClientDataSet& cds, const QString& arquivo)
{
    if (cds.isActive() && cds.recordCount() > 0)
        save(cds, arquivo);
}

void DatapacketStore::SAVE_XML_DB_VAZIO(ClientDataSet& cds, const QString& arquivo)
{
    save(cds, arquivo);
}

bool DatapacketStore::XML_DB_DELETE(const QString& arquivo)
{
    // The version kept of a file left under its own name goes with the
    // datapacket: a file still on disk is taken in again at the next access.
    const QString key = keyOf(arquivo);
    try {
        sql::Transaction tr(m_conn);
        deleteRow(m_conn, key);
        deleteRow(m_conn, stampKey(key));
        tr.commit();
    } catch (const std::exception&) {
        return false;
    }
    m_kept.remove(key);
    return true;
}

} // namespace qolt
