// The yearly register of net current revenue totals, on a store kept in a folder.
#include "RclTestSupport.h"
#include "court_db_export/RclPrintTable.h"
#include "court_db_export/RclTable.h"
#include "court_db_export/RclTotals.h"
#include "platform/money/Decimal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::courtdb;
using rcl_test::FolderStore;

namespace {

using rcl_test::D;

// Each test gets its own temporary folder and a FolderStore over it, so the print table and the
// register one test writes are never seen by another.
class RclTotals : public ::testing::Test {
protected:
    // If the temporary folder cannot be made, the test stops here, before any file is written or
    // read.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // A print table whose line 45 holds k in VALOR<k> and 1000 as forecast.
    void writePrint(bool withLine45 = true)
    {
        ClientDataSet cds(QStringLiteral("print"));
        createRclPrintTable(cds);
        for (int seq : {1, 45}) {
            if (seq == 45 && !withLine45)
                continue;
            cds.append();
            cds.fieldByName(QStringLiteral("SEQ")).setAsInteger(seq);
            // The field name pads k to two digits: k = 3 gives "VALOR03", k = 24 gives "VALOR24".
            for (int k = 1; k <= 24; ++k)
                cds.fieldByName(QStringLiteral("VALOR%1").arg(k, 2, 10, QLatin1Char('0'))).setAsDecimal(seq == 45 ? Decimal(k) : Decimal(100000));
            cds.fieldByName(QStringLiteral("PREV_ATUAL")).setAsDecimal(Decimal(1000));
            cds.post();
        }
        store.save(cds, QStringLiteral("RREO_ANEXO03_PRINT.XML"));
    }

    // Field of the register's row of `ano` as text ("" empty, "<no row>").
    QString reg(int ano, const char* field)
    {
        // The register is read from its file on each call, so the checks see only what salvaRclTot
        // saved.
        ClientDataSet cds(QStringLiteral("tot"));
        if (!store.load(cds, QStringLiteral("RREO_ANEXO03_TOT.XML")))
            return QStringLiteral("<no register>");
        // Rows are matched on ANO as a number; the first row of that year is the one read.
        for (cds.first(); !cds.eof(); cds.next())
            if (cds.fieldByName(QStringLiteral("ANO")).asString().toInt() == ano) {
                const Field& f = cds.fieldByName(QString::fromLatin1(field));
                if (f.isNull())
                    return QString();
                // Decimals are written with two places, so a stored zero reads "0.00" while an
                // empty field reads "", which lets the tests tell the two apart.
                return f.kind() == sql::FieldKind::Decimal ? f.asDecimal().toString(2) : f.asString();
            }
        return QStringLiteral("<no row>");
    }

    int rows()
    {
        ClientDataSet cds(QStringLiteral("tot"));
        // -1 means no register file at all, which differs from a register with no rows (0).
        return store.load(cds, QStringLiteral("RREO_ANEXO03_TOT.XML")) ? cds.recordCount() : -1;
    }

    // tmp is declared before store, and members are built in declaration order, so tmp.path()
    // already exists when store is made.
    QTemporaryDir tmp;
    FolderStore store{tmp.path()};
    // FolderStore::fileOf keeps only what follows the last slash or backslash. For example,
    // "D:\DADOS\RREO_ANEXO03_TOT.XML" maps to "<tmp>/RREO_ANEXO03_TOT.XML".
    const QString folder = QStringLiteral("D:\\DADOS\\");
};

TEST_F(RclTotals, TwelveMonthsEndingInTheReferenceMonth)
{
    writePrint();
    // Month m sums VALOR(m+1) .. VALOR(m+12): the sum of k over that range.
    const struct { int month; const char* total; } cases[] = {
        {1, "90"},    // 2 .. 13
        {2, "102"},   // 3 .. 14
        {6, "150"},   // 7 .. 18
        {12, "222"},  // 13 .. 24
        {0, "0"},     // no reference month
    };
    // Summing k from m+1 to m+12 gives 12m + 78. For m = 6 that is 72 + 78 = 150, and for m = 12
    // it is 144 + 78 = 222.
    for (const auto& c : cases)
        EXPECT_EQ(rclTotal12Meses(store, folder, c.month), D(c.total)) << c.month;
    EXPECT_EQ(rclTotalAnterior(store, folder), std::optional<Decimal>(D("78")));  // 1 .. 12

    writePrint(false);
    EXPECT_EQ(rclTotal12Meses(store, folder, 6), Decimal());
    EXPECT_EQ(rclTotalAnterior(store, folder), std::optional<Decimal>(Decimal()));
}

TEST_F(RclTotals, WithoutPrintTable)
{
    // Without a print table the two functions answer differently: rclTotalAnterior gives no value,
    // while rclTotal12Meses throws.
    EXPECT_EQ(rclTotalAnterior(store, folder), std::nullopt);
    EXPECT_THROW(rclTotal12Meses(store, folder, 6), RclError);
}

TEST_F(RclTotals, ReferenceMonthOfTheEndDate)
{
    // Bimester 3 of 2016 gives an end date in month 6.
    EXPECT_EQ(rclReferenceMonthOf(rclDataFim(3, 2016)), 6);
    // The month is the middle part of the quoted, point-separated date: '29.02.2016' gives 2.
    EXPECT_EQ(rclReferenceMonthOf(QStringLiteral("'29.02.2016'")), 2);
    // Empty text gives 0, the same "no reference month" that the month-0 cases use.
    EXPECT_EQ(rclReferenceMonthOf(QString()), 0);
}

TEST_F(RclTotals, FirstCallCreatesTheRegisterAndLaterCallsUpdateTheirMonth)
{
    // With no register yet, one call writes two rows, the exercise before (2015) and the exercise
    // itself. Bimester fields start at 0.00 and month fields start empty; month 6 fills MES6 and
    // BIM3.
    salvaRclTot(store, folder, 2016, 6, D("150.00"), D("78.00"));

    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(reg(2015, "NOME"), QStringLiteral("TOTAL RECEITA CORRENTE LIQUIDA"));
    EXPECT_EQ(reg(2015, "BIM1"), QStringLiteral("0.00"));
    EXPECT_EQ(reg(2015, "MES1"), QString());
    EXPECT_EQ(reg(2016, "MES6"), QStringLiteral("150.00"));
    EXPECT_EQ(reg(2016, "BIM3"), QStringLiteral("150.00"));
    EXPECT_EQ(reg(2016, "SALD_ANT"), QStringLiteral("78.00"));

    // An odd month fills only its month; a repeated month overwrites.
    salvaRclTot(store, folder, 2016, 5, D("140.00"), D("78.00"));
    salvaRclTot(store, folder, 2016, 6, D("151.00"), D("79.00"));
    EXPECT_EQ(reg(2016, "MES5"), QStringLiteral("140.00"));
    // BIM3 follows the latest even month of that bimester, here month 6 again.
    EXPECT_EQ(reg(2016, "BIM3"), QStringLiteral("151.00"));
    EXPECT_EQ(reg(2016, "MES6"), QStringLiteral("151.00"));
    EXPECT_EQ(reg(2016, "SALD_ANT"), QStringLiteral("79.00"));
    // A new exercise adds its row.
    salvaRclTot(store, folder, 2017, 2, D("10.00"), D("151.00"));
    // 2017 adds a single row; no row for 2016 is made again because one is already there. Month 2
    // fills BIM1.
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(reg(2017, "BIM1"), QStringLiteral("10.00"));
    // No reference month: the row is there, no month written.
    salvaRclTot(store, folder, 2018, 0, D("1.00"), D("2.00"));
    // With month 0 even SALD_ANT stays empty, so the amounts passed are not written.
    EXPECT_EQ(reg(2018, "SALD_ANT"), QString());
}

TEST_F(RclTotals, OlderRegisterIsCopiedIntoTheCurrentLayout)
{
    // This register has only ANO, NOME, BIM1 and SALD_ANT, unlike the layout salvaRclTot builds.
    ClientDataSet old(QStringLiteral("old"));
    old.addField(QStringLiteral("ANO"), sql::FieldKind::Integer);
    old.addField(QStringLiteral("NOME"), sql::FieldKind::String, 40);
    old.addDecimalField(QStringLiteral("BIM1"), 18, 4);
    old.addDecimalField(QStringLiteral("SALD_ANT"), 18, 4);
    old.createDataSet();
    old.append();
    old.fieldByName(QStringLiteral("ANO")).setAsInteger(2016);
    old.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("TOTAL RECEITA CORRENTE LIQUIDA"));
    old.fieldByName(QStringLiteral("BIM1")).setAsDecimal(D("5.00"));
    old.post();
    store.save(old, QStringLiteral("RREO_ANEXO03_TOT.XML"));

    salvaRclTot(store, folder, 2016, 4, D("20.00"), D("1.00"));

    // Still one row: no row for the year before is added to a register that already exists.
    EXPECT_EQ(rows(), 1);
    // BIM1's old 5.00 survives the copy, month 4 fills BIM2, and MES3, a field the old layout
    // lacked, stays empty.
    EXPECT_EQ(reg(2016, "BIM1"), QStringLiteral("5.00"));
    EXPECT_EQ(reg(2016, "BIM2"), QStringLiteral("20.00"));
    EXPECT_EQ(reg(2016, "MES4"), QStringLiteral("20.00"));
    EXPECT_EQ(reg(2016, "MES3"), QString());
}

TEST_F(RclTotals, UnreadableRegisterIsStartedAnew)
{
    // fileOf puts the bytes exactly where the store will look for the register, so salvaRclTot
    // finds a file that cannot be loaded as a datapacket.
    QFile f(store.fileOf(QStringLiteral("RREO_ANEXO03_TOT.XML")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a datapacket");
    f.close();

    salvaRclTot(store, folder, 2016, 2, D("3.00"), D("4.00"));

    // The result matches a first call: two rows, with month 2 written to BIM1.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(reg(2016, "BIM1"), QStringLiteral("3.00"));
}

} // namespace
