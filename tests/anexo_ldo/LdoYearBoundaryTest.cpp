// The source of an annual LDO annex at its year's edge: the budget-planning
// module's datapacket file up to the exercise 2013, the database's table from
// 2014 on, whichever of the two holds rows.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/AnnexFileWriter.h"
#include "annex_text/GerarAnexoLDO.h"
#include "fixtures/FixtureSql.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/system/Clock.h"

using namespace qolt;
using namespace annex_test;

namespace {

class LdoYearBoundary : public RunDbTest {
protected:
    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
};

} // namespace

TEST_F(LdoYearBoundary, TheDatapacketUpTo2013AndTheTableFrom2014)
{
    // The datapacket holds 12,34 under code 9; the table 56,78 under code 9.
    ClientDataSet cds(QStringLiteral("CdsXML"));
    cds.addField(QStringLiteral("COD"), sql::FieldKind::Integer);
    cds.addDecimalField(QStringLiteral("VANO1"), 15, 2);
    cds.createDataSet();
    cds.append();
    cds.fieldByName(QStringLiteral("COD")).setValue(9);
    cds.fieldByName(QStringLiteral("VANO1")).setValue(QVariant::fromValue(Decimal::parse(QStringLiteral("12.34"))));
    cds.post();
    cds.saveToFile(folder("dados") + QStringLiteral("LDOMARGEM.XML"));
    fixtures::execute(conn(), QStringLiteral("DELETE FROM LDO_MARGEM"));
    for (const char* ano : {"2012", "2013", "2014", "2015"})
        fixtures::execute(conn(), QStringLiteral("INSERT INTO LDO_MARGEM (ANO, COD, VANO1) VALUES (?, 9, 56.78)"),
                          {QString::fromLatin1(ano)});

    const struct {
        const char* ano;
        const char* amount;
    } cases[] = {
        {"2012", "00000000001234"},
        {"2013", "00000000001234"},  // the last year of the datapackets
        {"2014", "00000000005678"},  // the first year of the table
        {"2015", "00000000005678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ano);
        AnnexFileWriter writer;
        writer.setOutputFolder(outDir());
        writer.beginRun();
        RunFields f = runFields(QStringLiteral("06"), RunFilter::entity(QStringLiteral("0")));
        f.ANO = QString::fromLatin1(c.ano);
        RunContext ctx{*db, writer, panel, f, RunFilter::entity(QStringLiteral("0")), services(), nullptr, nullptr, {}, {}};
        GerarAnexo36(ctx);
        const QStringList lines =
            readCp1252(outDir() + QStringLiteral("ANEXO36.TXT")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1].mid(4 + 35, 14), QString::fromLatin1(c.amount));
    }
}
