// The edges of the net current revenue: the last of the tax lines that
// subtract their deductions and the first line after them; each reference
// month of the year writes its own month field of the totals register and,
// in the last month of a bimester only, that bimester's field.
#include "RclTestSupport.h"
#include "court_db_export/RclTable.h"
#include "court_db_export/RclTotals.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "fixtures/RevenueEntries.h"
#include "platform/firebird/FbBackend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::courtdb;
using rcl_test::D;
using rcl_test::FolderStore;

namespace {

// The register's row of `ano` as "MES1=..;...;BIM6=.." with the fields that hold
// something other than nothing or zero.
QString filledFields(FolderStore& store, int ano)
{
    ClientDataSet cds(QStringLiteral("tot"));
    if (!store.load(cds, QStringLiteral("RREO_ANEXO03_TOT.XML")))
        return QStringLiteral("<no register>");
    for (cds.first(); !cds.eof(); cds.next()) {
        if (cds.fieldByName(QStringLiteral("ANO")).asString().toInt() != ano)
            continue;
        QStringList filled;
        QStringList names;
        for (int m = 1; m <= 12; ++m)
            names << QStringLiteral("MES%1").arg(m);
        for (int b = 1; b <= 6; ++b)
            names << QStringLiteral("BIM%1").arg(b);
        for (const QString& name : names) {
            const Field& f = cds.fieldByName(name);
            if (!f.isNull() && !f.asDecimal().isZero())
                filled << name + QLatin1Char('=') + f.asDecimal().toString(2);
        }
        return filled.join(QLatin1Char(';'));
    }
    return QStringLiteral("<no row>");
}

} // namespace

TEST(RclBoundaries, EachReferenceMonthWritesItsMonthAndOnlyTheLastMonthOfABimesterItsBimester)
{
    const struct {
        int month;
        const char* filled;
    } cases[] = {
        {1, "MES1=7.00"},           {2, "MES2=7.00;BIM1=7.00"}, {3, "MES3=7.00"},
        {4, "MES4=7.00;BIM2=7.00"}, {5, "MES5=7.00"},           {6, "MES6=7.00;BIM3=7.00"},
        {7, "MES7=7.00"},           {8, "MES8=7.00;BIM4=7.00"}, {9, "MES9=7.00"},
        {10, "MES10=7.00;BIM5=7.00"}, {11, "MES11=7.00"},       {12, "MES12=7.00;BIM6=7.00"},
        {0, ""},  // no reference month: nothing of a month
    };
    for (const auto& c : cases) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        FolderStore store(tmp.path());
        salvaRclTot(store, QStringLiteral("D:\\DADOS\\"), 2016, c.month, D("7.00"), D("1.00"));
        EXPECT_EQ(filledFields(store, 2016), QString::fromLatin1(c.filled)) << "month " << c.month;
        EXPECT_EQ(filledFields(store, 2015), QString()) << "month " << c.month;
    }
}

// Lines 3 to 7 (the taxes) subtract the deductions of their revenues; line 8
// (contributions) keeps its revenue whole, its deductions are not its own.
TEST(RclBoundaries, TheLastTaxLineSubtractsItsDeductionsTheNextLineDoesNot)
{
    using fixtures::RevenueEntries;
    fixtures::FixtureDatabase::Options o;
    o.year = 2016;
    fixtures::FixtureDatabase db(o);
    fb::Connection& c = db.connection();
    RevenueEntries::createSchema(c);
    fixtures::execute(c, QStringLiteral("INSERT INTO CADCLI (CGC, MEXER, EST, RREO_RCL_FUNDEB) VALUES (?, ?, ?, ?)"),
                      {QStringLiteral("99.999.999/0001-99"), QStringLiteral("2016"), QStringLiteral("SP"),
                       QStringLiteral("N")});
    RevenueEntries::addLine(c, 1, QStringLiteral("1119.99.00"), QStringLiteral("0.00"));  // another tax: line 7
    RevenueEntries::addLine(c, 2, QStringLiteral("9119.99.00"), QStringLiteral("0.00"));  // its deduction
    RevenueEntries::addLine(c, 3, QStringLiteral("1220.01.00"), QStringLiteral("0.00"));  // a contribution: line 8
    RevenueEntries::addLine(c, 4, QStringLiteral("9220.01.00"), QStringLiteral("0.00"));  // its deduction
    RevenueEntries::addEntry(c, 1, QDate(2016, 1, 10), QStringLiteral("1000.00"));
    RevenueEntries::addEntry(c, 2, QDate(2016, 1, 11), QStringLiteral("-100.00"), 1);
    RevenueEntries::addEntry(c, 3, QDate(2016, 1, 10), QStringLiteral("500.00"));
    RevenueEntries::addEntry(c, 4, QDate(2016, 1, 11), QStringLiteral("-50.00"), 3);
    fb::FbBackend backend(c);
    RclSettings settings;
    settings.ano = QStringLiteral("2016");

    const RclTable table = geraQuadroRCL(backend, settings);

    QMap<int, QString> january;
    for (const RclLine& l : table)
        if (l.seq == 7 || l.seq == 8)
            january.insert(l.seq, l.valores[0].toString(2));
    EXPECT_EQ(january, (QMap<int, QString>{{7, "900.00"}, {8, "500.00"}}));
}
