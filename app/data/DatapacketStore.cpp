#include "app/data/DatapacketStore.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/files/LocalPath.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <QFile>

namespace qolt {

namespace {
const QString Prefix = QStringLiteral("_IMPORTADO_");
// The name compared as a text of any length: a name longer than the key column
// is simply not stored.
const QString ByName = QStringLiteral(" from XMLFORFILES where NOMEARQUIVO = CAST(:NOME AS VARCHAR(255))");
constexpr const char* NotMarkedImported =
    "O arquivo \"%1\" foi gravado no banco de dados, mas não pôde ser renomeado para \"%2\" (%3). Enquanto "
    "estiver na pasta com este nome, ele será importado de novo a cada acesso, sobre o que foi gravado depois: "
    "remova-o ou renomeie-o.";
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

void DatapacketStore::store(const QString& key, const QByteArray& content)
{
    sql::Transaction tr(m_conn);
    try {
        fb::Statement st(m_conn, QStringLiteral("UPDATE OR INSERT INTO XMLFORFILES (NOMEARQUIVO, ARQUIVO) "
                                                "VALUES (:NOME, :ARQUIVO) MATCHING (NOMEARQUIVO)"));
        st.bind(QStringLiteral("NOME"), key);
        st.bind(QStringLiteral("ARQUIVO"), content);
        st.execute();
        tr.commit();
    } catch (const std::exception& e) {
        tr.rollback();
        throw DatapacketStoreError(QString::fromUtf8(e.what()));
    }
}

void DatapacketStore::markImported(const QString& arquivo)
{
    // The copy imported before, still beside the file, is replaced: the file is
    // then taken in once, and a later access never puts it back over what was
    // saved since. A replace that fails leaves both files as they were and is
    // told, at every access that takes the file in again.
    if (!LocalPath::fileExists(arquivo))
        return;
    QString why;
    if (!LocalPath::replaceFile(arquivo, importedName(arquivo), &why))
        throw DatapacketStoreError(QString::fromUtf8(NotMarkedImported).arg(arquivo, importedName(arquivo), why));
}

void DatapacketStore::renameOnceCommitted(const QString& arquivo)
{
    // Inside a caller's transaction the row is saved only by the caller's
    // commit: until then the file stays, so a rollback loses nothing.
    m_conn.afterCommit([arquivo] { markImported(arquivo); });
}

void DatapacketStore::takeIn(const QString& arquivo)
{
    if (!LocalPath::fileExists(arquivo))
        return;
    QFile file(LocalPath::resolve(arquivo));
    if (!file.open(QIODevice::ReadOnly))
        throw DatapacketStoreError(QString::fromUtf8(dberr::CannotOpenFile).arg(arquivo, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    store(keyOf(arquivo), bytes);
    renameOnceCommitted(arquivo);
}

bool DatapacketStore::XML_DB_EXISTE(const QString& arquivo)
{
    takeIn(arquivo);
    bool found = false;
    sql::Transaction tr(m_conn);
    fb::Statement st(m_conn, QStringLiteral("select NOMEARQUIVO") + ByName);
    st.bind(QStringLiteral("NOME"), keyOf(arquivo));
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
    try {
        sql::Transaction tr(m_conn);
        fb::Statement st(m_conn, QStringLiteral("delete") + ByName);
        st.bind(QStringLiteral("NOME"), keyOf(arquivo));
        st.execute();
        tr.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace qolt
