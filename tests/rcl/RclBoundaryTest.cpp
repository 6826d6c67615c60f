// The edges of the net current revenue: the last of the tax lines that
// subtract their deductions and the first line after them; each reference
// month of the year writes its own month field of the totals register and,
// in the last month of a bimester only, that bimester's field; the personnel
// expenditure of the previous exercise's last days and the current one's
// first, each read from the database of its exercise.
#include "RclTestSupport.h"
#include "court_db_export/CalculaDespesa.h"
#include "court_db_export/RclTable.h"
#include "court_db_export/RclTotals.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "fixtures/RevenueEntries.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <array>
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

// An exercise's database with the town hall (an executive entity) as the
// municipality's own and its budget line 10, which takes the personnel
// commitments liquidated in each test.
void preparePersonnel(fb::Connection& c, const QString& mexer)
{
    fixtures::RevenueEntries::createPersonnelSchema(c);
    fixtures::execute(c, QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (1, 'PREFEITURA', '1')"));
    fixtures::execute(c, QStringLiteral("INSERT INTO CADCLI (MEXER, EMPRESA) VALUES (?, 1)"), {mexer});
    fixtures::execute(c, QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (10, 1, 'N')"));
}

// The demonstrative of January 2016 (back to February 2015), consolidated, in
// the first bimester, with no typed previous-exercise file in `dataFolder`.
DespesaInput januaryOf2016(sql::Backend* atual, sql::Backend* anterior, const QString& dataFolder)
{
    DespesaInput in;
    in.atual = atual;
    in.anterior = anterior;
    in.mes = QStringLiteral("01");
    in.ano = QStringLiteral("2016");
    in.mexer = QStringLiteral("2016");
    in.bimester = 1;
    in.dataFolder = dataFolder;
    return in;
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

// January 2016 looks back to February 2015: its December column is the previous
// exercise's, read from that exercise's database when it is connected (from the
// current one when it is not), up to and with 31/12; 01/01 belongs to January
// and to the current exercise's database alone. Every day of each database has
// an amount of its own, so a day left out, read twice or read from the other
// database gives another sum.
TEST(RclBoundaries, PersonnelExpenditureOfThePreviousExercisesLastDaysComesFromItsOwnDatabase)
{
    using fixtures::RevenueEntries;
    const struct {
        QDate day;
        const char* previousDb;  // the amount liquidated on `day` in the 2015 database
        const char* currentDb;   // in the 2016 database
    } days[] = {
        {QDate(2015, 12, 29), "1.00", "16.00"},
        {QDate(2015, 12, 30), "2.00", "32.00"},
        {QDate(2015, 12, 31), "4.00", "64.00"},
        {QDate(2016, 1, 1), "8.00", "128.00"},
    };
    fixtures::FixtureDatabase::Options o;
    o.year = 2015;
    fixtures::FixtureDatabase previousDb(o);
    o.year = 2016;
    fixtures::FixtureDatabase currentDb(o);
    for (auto* db : {&previousDb, &currentDb}) {
        fb::Connection& c = db->connection();
        const bool previous = db == &previousDb;
        preparePersonnel(c, previous ? QStringLiteral("2015") : QStringLiteral("2016"));
        int pkemp = 0;
        for (const auto& d : days)
            RevenueEntries::addLiquidatedCommitment(c, ++pkemp, 10, QStringLiteral("3.1.90.11.00"), d.day,
                                                    QString::fromLatin1(previous ? d.previousDb : d.currentDb));
    }
    fb::FbBackend previous(previousDb.connection());
    fb::FbBackend current(currentDb.connection());

    // The revenue of December in each exercise's table: only 2015's is December 2015's.
    RclLine rcl2016;
    rcl2016.seq = 45;
    rcl2016.valores[0] = D("10000.00");
    rcl2016.valores[11] = D("9999.00");
    RclLine rcl2015;
    rcl2015.seq = 45;
    rcl2015.valores[11] = D("8000.00");
    const RclTable rcl{rcl2016};
    const RclTable rclAnt{rcl2015};
    QTemporaryDir typedFolder;  // no typed previous-exercise file

    const struct {
        const char* name;
        sql::Backend* anterior;
        const char* december;  // column 12 (valor[10])
        const char* january;   // column 13 (valor[11])
    } cases[] = {
        {"previous exercise's database connected", &previous, "7.00", "128.00"},
        {"without it: the current database's December", nullptr, "112.00", "128.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DespesaInput in = januaryOf2016(&current, c.anterior, typedFolder.path());
        in.rcl = &rcl;
        in.rclAnt = &rclAnt;
        const QList<DespesaLine> lines = calculaDespesa(in);
        ASSERT_GE(lines.size(), 12);
        const DespesaLine& gross = lines[0];
        ASSERT_EQ(gross.tipo, 1);
        EXPECT_EQ(gross.valor[10].toString(2), QLatin1String(c.december));
        EXPECT_EQ(gross.valor[11].toString(2), QLatin1String(c.january));
        EXPECT_EQ(gross.valor[9].toString(2), QStringLiteral("0.00"));  // November 2015
        EXPECT_EQ(gross.total, D(c.december) + D(c.january));
        const DespesaLine& revenue = lines[11];
        ASSERT_EQ(revenue.tipo, 12);
        EXPECT_EQ(revenue.valor[10].toString(2), QStringLiteral("8000.00"));
        EXPECT_EQ(revenue.valor[11].toString(2), QStringLiteral("10000.00"));
    }
}

// A liquidation date that carries a time of day counts in the month of its day,
// to the last second of the last day of the period: the first and the last days
// of the twelve months (01/02/2015 and 31/01/2016), the previous exercise's last
// day and the current one's first; the days just outside the period count nowhere.
TEST(RclBoundaries, PersonnelExpenditureOfADayWithATimeCountsInThatDaysMonth)
{
    using fixtures::RevenueEntries;
    const struct {
        QDateTime when;
        const char* amount;
        int column;  // the valor index it lands in; -1: outside the period
    } liquidations[] = {
        {QDateTime(QDate(2015, 1, 31), QTime(23, 59, 59)), "1.00", -1},
        {QDateTime(QDate(2015, 2, 1), QTime(0, 0)), "2.00", 0},
        {QDateTime(QDate(2015, 12, 30), QTime(23, 59, 59)), "4.00", 10},
        {QDateTime(QDate(2015, 12, 31), QTime(18, 30)), "8.00", 10},
        {QDateTime(QDate(2015, 12, 31), QTime(23, 59, 59)), "16.00", 10},
        {QDateTime(QDate(2016, 1, 1), QTime(0, 0)), "32.00", 11},
        {QDateTime(QDate(2016, 1, 31), QTime(17, 45)), "64.00", 11},
        {QDateTime(QDate(2016, 2, 1), QTime(0, 0)), "128.00", -1},
    };
    fixtures::FixtureDatabase db;
    fb::Connection& c = db.connection();
    preparePersonnel(c, QStringLiteral("2016"));
    // This database keeps the liquidation's moment, not only its day.
    c.executeImmediate(QStringLiteral("ALTER TABLE VIEWLIQ ALTER COLUMN DATAE TYPE TIMESTAMP"));
    std::array<Decimal, 12> expected{};
    int pkemp = 0;
    for (const auto& l : liquidations) {
        RevenueEntries::addLiquidatedCommitment(c, ++pkemp, 10, QStringLiteral("3.1.90.11.00"), l.when.date(),
                                                QString::fromLatin1(l.amount));
        fixtures::execute(c, QStringLiteral("UPDATE VIEWLIQ SET DATAE = ? WHERE PKEMP = ?"), {l.when, pkemp});
        if (l.column >= 0)
            expected[size_t(l.column)] += D(l.amount);
    }
    fb::FbBackend backend(c);
    QTemporaryDir typedFolder;  // no typed previous-exercise file
    const QList<DespesaLine> lines = calculaDespesa(januaryOf2016(&backend, nullptr, typedFolder.path()));
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_EQ(lines[0].tipo, 1);
    QStringList got;
    QStringList want;
    for (size_t k = 0; k < expected.size(); ++k) {
        got << lines[0].valor[k].toString(2);
        want << expected[k].toString(2);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(lines[0].total.toString(2), QStringLiteral("126.00"));
}
