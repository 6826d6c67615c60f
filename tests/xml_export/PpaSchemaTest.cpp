// The plan's tables are created on an empty database and completed on one that
// holds some of them; running it again changes nothing.
#include "XmlExportTestSupport.h"

#include "fixtures/AccountingSchema.h"
#include "platform/sql/Transaction.h"

using qolt::fixtures::AccountingSchema;
using qolt::fixtures::PpaSchema;

TEST(PpaSchemaBuild, CreatesOrCompletesEveryTable)
{
    QTemporaryDir dir;
    qolt::fb::ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("BARE.FDB"));
    params.user = QStringLiteral("SYSDBA");
    qolt::fb::Connection::createDatabase(params, 8192, qolt::fb::Connection::Writes::Async);
    qolt::fb::Connection conn;
    conn.open(params);
    // An older plan table without most of its columns.
    conn.executeImmediate(QStringLiteral("CREATE TABLE PPA_ACOES (ID INTEGER NOT NULL PRIMARY KEY, PROJATIV VARCHAR(4))"));
    {
        qolt::sql::Transaction tr(conn);
        qolt::fb::Statement(conn, QStringLiteral("INSERT INTO PPA_ACOES VALUES (1, '2001')")).execute();
        tr.commit();
    }

    PpaSchema::create(conn);
    PpaSchema::create(conn);
    for (const PpaSchema::TableSpec& t : PpaSchema::tables())
        for (const PpaSchema::ColumnSpec& c : t.columns)
            EXPECT_TRUE(AccountingSchema::columnExists(conn, QLatin1String(t.name), QLatin1String(c.name)))
                << t.name << "." << c.name;
}
