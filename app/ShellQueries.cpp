#include "app/ShellQueries.h"

#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

namespace qolt::app {

namespace {
std::function<bool()> g_probe;
} // namespace

bool clientLibraryAvailable()
{
    return g_probe ? g_probe() : fb::ClientLibrary::load();
}

void setClientLibraryProbe(std::function<bool()> probe)
{
    g_probe = std::move(probe);
}

CadCliStartupRow readCadCliStartupRow(fb::Connection& connection)
{
    sql::Transaction tr(connection);
    fb::Statement st(connection, QStringLiteral("SELECT MEXER, EST, EMPRESA, CGC FROM CADCLI"));
    st.execute();
    CadCliStartupRow row;
    if (st.fetch()) {
        row.found = true;
        row.mexer = st.value(0);
        row.est = st.value(1);
        row.empresa = st.value(2);
        row.cgc = st.value(3);
    }
    st.close();
    tr.commit();
    return row;
}

QList<EntityRow> readEntities(fb::Connection& connection)
{
    sql::Transaction tr(connection);
    fb::Statement st(connection, QStringLiteral("SELECT * FROM TABEMPRESA"));
    st.execute();
    const int empresa = st.columnIndex(QStringLiteral("EMPRESA"));
    const int nome = st.columnIndex(QStringLiteral("NOME"));
    QList<EntityRow> rows;
    while (st.fetch())
        rows.append({st.value(empresa), st.value(nome).toString()});
    st.close();
    tr.commit();
    return rows;
}

QString readFundShortName(fb::Connection& connection, const QString& code)
{
    sql::Transaction tr(connection);
    // The typed code is compared as a text of its own length: a code longer than
    // the column matches nothing instead of failing.
    fb::Statement st(connection,
                     QStringLiteral("SELECT NOMEABREVIADO FROM CADFUNDO WHERE FUNDO = CAST(? AS VARCHAR(255))"));
    st.execute({code});
    const QString name = st.fetch() ? st.value(0).toString() : QString();
    st.close();
    tr.commit();
    return name;
}

} // namespace qolt::app
