// The CADCLI accessor on an embedded database: the columns it adds to an older
// table, reading and writing any column, the parameter table and the DB filter.
#include "app/data/CadCli.h"
#include "fixtures/AccountingSchema.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using fixtures::AccountingSchema;
using fixtures::DemoData;
using fixtures::FixtureDatabase;

namespace {

FixtureDatabase::Options options(bool accessorColumns)
{
    FixtureDatabase::Options o;
    o.demoRows = true;
    o.schema.cadcliAccessorColumns = accessorColumns;
    return o;
}

QString errorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(CadCli, OlderTableGetsTheFourColumnsAndTheRowLoads)
{
    FixtureDatabase db(options(false));
    for (const char* c : {"SEMXML", "CICLO_PPA", "PCASP", "CIDADE_IBGE"})
        ASSERT_FALSE(AccountingSchema::columnExists(db.connection(), QStringLiteral("CADCLI"), QString::fromLatin1(c)));

    TCadCli cadcli(db.connection(), -1);
    for (const char* c : {"SEMXML", "CICLO_PPA", "PCASP", "CIDADE_IBGE"})
        EXPECT_TRUE(AccountingSchema::columnExists(db.connection(), QStringLiteral("CADCLI"), QString::fromLatin1(c)))
            << c;
    EXPECT_EQ(cadcli.Exercicio(), QStringLiteral("2016"));
    EXPECT_EQ(cadcli.Estado(), DemoData::State);
    EXPECT_EQ(cadcli.CNPJ(), DemoData::Cnpj);
    EXPECT_EQ(cadcli.CLNT1(), DemoData::Municipality);
    EXPECT_EQ(cadcli.CIDADE(), DemoData::City);
    EXPECT_FALSE(cadcli.SEMXML());
    EXPECT_FALSE(cadcli.PCASP());
    EXPECT_EQ(cadcli.CICLO_PPA(), 0);
    EXPECT_EQ(cadcli.Cidade_IBGE(), QString());

    // The added columns are written and read like the others.
    cadcli.SetCampo(QStringLiteral("PCASP"), QStringLiteral("S"));
    cadcli.refreshConnection(-1);
    EXPECT_TRUE(cadcli.PCASP());
}

TEST(CadCli, MissingTableRaisesTheEnginesError)
{
    // A database without CADCLI at all: the engine's error raises as it is and
    // nothing is altered.
    QTemporaryDir dir;
    const fb::ConnectionParams params = FixtureDatabase::paramsFor(dir.path() + QStringLiteral("/EMPTY.FDB"));
    fb::Connection::createDatabase(params, 8192, fb::Connection::Writes::Async);
    fb::Connection conn;
    conn.open(params);
    try {
        TCadCli cadcli(conn, -1);
        FAIL() << "no error";
    } catch (const fb::FbError& e) {
        EXPECT_TRUE(e.hasCode(fb::gds::TableUnknown)) << e.what();
    }
}

TEST(CadCli, ReadsAndWritesAnyColumn)
{
    FixtureDatabase db(options(true));
    TCadCli cadcli(db.connection(), -1);
    EXPECT_TRUE(cadcli.PCASP());
    EXPECT_EQ(cadcli.CICLO_PPA(), 2014);
    EXPECT_EQ(cadcli.Cidade_IBGE(), QStringLiteral("9912345"));
    EXPECT_EQ(cadcli.Empresa(), QStringLiteral("1"));
    EXPECT_EQ(cadcli.EmpresaTipo(), QStringLiteral("1"));

    EXPECT_EQ(cadcli.GetCampo(QStringLiteral("clnt1")), DemoData::Municipality);
    cadcli.SetCampo(QStringLiteral("AUTORIZN"), QStringLiteral("MARIA D'ÁVILA"));
    EXPECT_EQ(cadcli.GetCampo(QStringLiteral("AUTORIZN")), QStringLiteral("MARIA D'ÁVILA"));
    cadcli.SetCampo(QStringLiteral("EMPRESA"), QStringLiteral("2"));
    EXPECT_EQ(cadcli.Empresa(), QStringLiteral("2"));

    const QString unknown = QStringLiteral("Campo: NOPE não encontrado na tabela cadcli.\r\nPor favor atualizar o "
                                           "sistema ou entra em contato com o nosso suporte");
    EXPECT_EQ(errorText([&] { cadcli.GetCampo(QStringLiteral("NOPE")); }), unknown);
    EXPECT_EQ(errorText([&] { cadcli.SetCampo(QStringLiteral("NOPE"), QStringLiteral("1")); }), unknown);
    // A column name is a column of the table, never a piece of statement.
    EXPECT_TRUE(errorText([&] { cadcli.SetCampo(QStringLiteral("EST = 'XX', CLNT1"), QStringLiteral("Y")); })
                    .startsWith(QStringLiteral("Campo: EST = 'XX', CLNT1 não encontrado")));
    EXPECT_EQ(cadcli.GetCampo(QStringLiteral("EST")), DemoData::State);
}

TEST(CadCli, LockDatesReadBackWhatWasWritten)
{
    FixtureDatabase db(options(true));
    TCadCli cadcli(db.connection(), -1);
    EXPECT_EQ(cadcli.TRAVA(), QString());

    cadcli.setTRAVA(QStringLiteral("31/01/2016"));
    EXPECT_EQ(cadcli.TRAVA(), QStringLiteral("31/01/2016"));
    cadcli.setTRAVA(QStringLiteral("05/02/2016"));  // day first, never read as May 2
    EXPECT_EQ(cadcli.TRAVA(), QStringLiteral("05/02/2016"));
    EXPECT_EQ(cadcli.GetCampo(QStringLiteral("TRAVA")), QStringLiteral("05/02/2016"));

    cadcli.setTRAVADIARIO(QStringLiteral("10/03/2016"));
    EXPECT_EQ(cadcli.TRAVADIARIO(), QStringLiteral("10/03/2016"));

    // An empty value writes NULL.
    cadcli.SetCampo(QStringLiteral("TRAVA"), QString());
    sql::Transaction tr(db.connection());
    fb::Statement st(db.connection(), QStringLiteral("select TRAVA from CADCLI"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_TRUE(st.isNull(0));
    st.close();
    tr.commit();
    EXPECT_EQ(cadcli.TRAVA(), QString());
}

TEST(CadCli, ParameterTableIsReadOncePerLoad)
{
    FixtureDatabase db(options(true));
    fixtures::execute(db.connection(),
                      QStringLiteral("insert into CONFIG_QOLT (MODULO, PARAMETRO, VALOR) values (?, ?, ?)"),
                      {QStringLiteral("VUK"), QStringLiteral("PADDED"), QStringLiteral("  valor  ")});
    TCadCli cadcli(db.connection(), -1);
    EXPECT_EQ(cadcli.RETORNA_PARAMETRO(QStringLiteral("VARODI"), QStringLiteral("RECEITA_DETALHE")),
              QStringLiteral("S"));
    EXPECT_EQ(cadcli.RETORNA_PARAMETRO(QStringLiteral("VUK"), QStringLiteral("PADDED")), QStringLiteral("valor"));
    EXPECT_EQ(cadcli.RETORNA_PARAMETRO(QStringLiteral("VUK"), QStringLiteral("ABSENT")), QString());

    // Answered from memory until the row is loaded again.
    fixtures::execute(db.connection(),
                      QStringLiteral("update CONFIG_QOLT set VALOR = 'N' where PARAMETRO = 'RECEITA_DETALHE'"));
    EXPECT_EQ(cadcli.RETORNA_PARAMETRO(QStringLiteral("VARODI"), QStringLiteral("RECEITA_DETALHE")),
              QStringLiteral("S"));
    cadcli.refreshConnection(-1);
    EXPECT_EQ(cadcli.RETORNA_PARAMETRO(QStringLiteral("VARODI"), QStringLiteral("RECEITA_DETALHE")),
              QStringLiteral("N"));
}

TEST(CadCli, DatabaseNumberFilter)
{
    FixtureDatabase db(options(true));
    fb::Connection& conn = db.connection();
    conn.executeImmediate(QStringLiteral("ALTER TABLE CADCLI ADD DB INTEGER"));
    conn.executeImmediate(QStringLiteral("ALTER TABLE CONFIG_QOLT ADD DB INTEGER"));
    fixtures::execute(conn, QStringLiteral("update CADCLI set DB = 3"));
    fixtures::execute(conn, QStringLiteral("insert into CADCLI (DB, MEXER, EST) values (4, '2016', 'ZZ')"));
    fixtures::execute(conn, QStringLiteral("update CONFIG_QOLT set DB = 3"));

    // Without a database number the filter is empty whatever the structure.
    TCadCli none(conn, -1);
    EXPECT_EQ(none.FiltraDB(QStringLiteral("A"), QStringLiteral("WHERE")), QString());
    EXPECT_EQ(none.GetDB(), -1);

    // Script 15343: the structure without the column DB.
    fixtures::execute(conn, QStringLiteral("update VERSAO set NROSCRIPT = 15343"));
    TCadCli old(conn, 3);
    EXPECT_FALSE(old.EstruturaDB());
    EXPECT_EQ(old.NROSCRIPT(), 15343);
    EXPECT_EQ(old.FiltraDB(QStringLiteral("A"), QStringLiteral("WHERE")), QString());

    // Script 15344: every statement filtered by the database number.
    fixtures::execute(conn, QStringLiteral("update VERSAO set NROSCRIPT = 15344"));
    TCadCli filtered(conn, 3);
    EXPECT_TRUE(filtered.EstruturaDB());
    EXPECT_EQ(filtered.FiltraDB(QStringLiteral("A"), QStringLiteral("WHERE")), QStringLiteral("  WHERE A.DB = 3 "));
    EXPECT_EQ(filtered.FiltraDB(QString(), QString()), QStringLiteral(" DB = 3 "));
    EXPECT_EQ(filtered.Estado(), DemoData::State);
    EXPECT_EQ(filtered.RETORNA_PARAMETRO(QStringLiteral("VARODI"), QStringLiteral("CTA_PAG_DESCO")),
              QStringLiteral("S"));
    TCadCli other(conn, 4);
    EXPECT_EQ(other.Estado(), QStringLiteral("ZZ"));
    EXPECT_EQ(other.RETORNA_PARAMETRO(QStringLiteral("VARODI"), QStringLiteral("CTA_PAG_DESCO")), QString());
}

TEST(CadCli, ClosedConnectionDoesNothing)
{
    fb::Connection closed;
    TCadCli cadcli(closed, -1);
    EXPECT_EQ(cadcli.GetCampo(QStringLiteral("EST")), QString());
    EXPECT_EQ(cadcli.RETORNA_PARAMETRO(QStringLiteral("A"), QStringLiteral("B")), QString());
    EXPECT_EQ(cadcli.Empresa(), QString());
    EXPECT_EQ(cadcli.TRAVA(), QString());
    cadcli.SetCampo(QStringLiteral("EST"), QStringLiteral("X"));
}
