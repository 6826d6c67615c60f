// The month edges of the net current revenue totals: each reference month of
// the year writes its own month field of the register and, in the last month
// of a bimester only, that bimester's field.
#include "RclTestSupport.h"
#include "court_db_export/RclTotals.h"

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

TEST(RclMonthBoundaries, EachReferenceMonthWritesItsMonthAndOnlyTheLastMonthOfABimesterItsBimester)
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
