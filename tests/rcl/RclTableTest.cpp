// The monthly net current revenue table: its formula rule, its dates and sign
// rules, its line definitions by state, and the builder on real embedded
// Firebird databases of two exercises.
#include "RclTestSupport.h"
#include "court_db_export/CourtExportFrame.h"
#include "court_db_export/RclPrintTable.h"
#include "court_db_export/RclTotals.h"
#include "court_db_export/RclTable.h"
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "fixtures/RevenueEntries.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/firebird/FbBackend.h"
#include "platform/money/Decimal.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::RevenueEntries;

namespace {

using rcl_test::D;

// Operand lines: every month and the forecast hold the same value.
RclAmounts flat(const char* v)
{
    // Every one of the thirteen slots, twelve months and the forecast, gets the same value.
    RclAmounts a;
    a.fill(D(v));
    return a;
}

struct FormulaCase {
    const char* formula;
    const char* january;   // expected running total of every month
    const char* forecast;
};

TEST(RclFormula, EachOperatorAppliesToTheOperandBeforeIt)
{
    // Line n holds n * 10 in every month and in the forecast; line 99 is missing.
    const auto operand = [](int seq) { return seq == 99 ? RclAmounts{} : flat(QByteArray::number(seq * 10).constData()); };
    // Each operator applies to the operand written before it, starting from 0. For the long case:
    // 20+80+90+100+110+120+130+220 = 870, then 870 - 230 = 640. A trailing operand with no
    // operator after it is ignored.
    const FormulaCase cases[] = {
        {"1+30-", "-290", "-290"},           // 10 added, 300 subtracted
        {"3+4+5+6+7+", "250", "250"},
        {"2+3*", "600", "600"},              // (0 + 20) * 30
        {"2+4/", "0.5", "0.5"},              // (0 + 20) / 40
        {"1+30", "10", "10"},                // after the last operator: ignored
        {"1+99+", "10", "10"},               // a missing line adds nothing
        {"2+8+9+10+11+12+13+22+23-", "640", "640"},
        {"", "0", "0"},
    };
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(c.formula);
        // Every one of the twelve months and the forecast must equal the expected value, since all
        // operands are flat.
        const RclAmounts r = evaluateRclFormula(QString::fromLatin1(c.formula), operand);
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ(r[m], D(c.january)) << "month " << m + 1;
        EXPECT_EQ(r[kRclForecast], D(c.forecast));
    }
}

TEST(RclFormula, DivisionRules)
{
    RclAmounts l1 = flat("100");
    RclAmounts zeroJanuary = flat("4");
    zeroJanuary[0] = Decimal();
    RclAmounts zeroMarch = flat("4");
    zeroMarch[2] = Decimal();
    RclAmounts zeroForecast = flat("4");
    zeroForecast[kRclForecast] = Decimal();
    const auto operand = [&](int seq) {
        switch (seq) {
        case 1: return l1;
        case 2: return zeroJanuary;
        case 3: return zeroMarch;
        default: return zeroForecast;
        }
    };
    // January zero: all thirteen totals zero.
    EXPECT_EQ(evaluateRclFormula(QStringLiteral("1+2/"), operand), RclAmounts{});
    // A zero month alone gives 0 for that month.
    const RclAmounts r = evaluateRclFormula(QStringLiteral("1+3/"), operand);
    // 100 / 4 = 25 where the divisor is non-zero. March's zero divisor gives 0 for March only.
    EXPECT_EQ(r[0], D("25"));
    EXPECT_EQ(r[2], Decimal());
    EXPECT_EQ(r[kRclForecast], D("25"));
    // A zero forecast is a clear error, not a floating-point fault.
    try {
        evaluateRclFormula(QStringLiteral("1+4/"), operand);
        FAIL() << "no error";
    } catch (const RclError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("previsão zerada da linha 4"))) << e.what();
    }
    // An operand that is not a plain number, or a formula that starts with an operator, is
    // rejected.
    EXPECT_THROW(evaluateRclFormula(QStringLiteral("1a+"), operand), RclError);
    EXPECT_THROW(evaluateRclFormula(QStringLiteral("+1+"), operand), RclError);
}

TEST(RclFormula, SomaExpandsToTheRange)
{
    // SOMA(a:b) expands to each line from a to b inclusive, each followed by "+". A reversed range
    // gives an empty formula, a one-line range gives a single term, and text without SOMA is
    // returned unchanged.
    EXPECT_EQ(expandRclSoma(QStringLiteral("SOMA(14:21)")), QStringLiteral("14+15+16+17+18+19+20+21+"));
    EXPECT_EQ(expandRclSoma(QStringLiteral("SOMA(21:14)")), QString());
    EXPECT_EQ(expandRclSoma(QStringLiteral("SOMA(5:5)")), QStringLiteral("5+"));
    EXPECT_EQ(expandRclSoma(QStringLiteral("1+30-")), QStringLiteral("1+30-"));
}

TEST(RclFormula, SumsSeeEarlierSumsAndAMissingTargetChangesNothing)
{
    auto line = [](int seq, const char* v) {
        RclLine l;
        l.seq = seq;
        l.valores = flat(v);
        return l;
    };
    RclTable t{line(13, "999"), line(14, "1.005"), line(15, "2"), line(21, "3"), line(1, "0"), line(30, "1")};
    somaLinhasRCL(t, 13, QStringLiteral("SOMA(14:21)"));
    EXPECT_EQ(t[0].valores[0], D("6.01"));  // 1.005 + 2 + 3, rounded half away from zero
    somaLinhasRCL(t, 1, QStringLiteral("13+"));
    EXPECT_EQ(t[4].valores[5], D("6.01"));
    somaLinhasRCL(t, 13, QStringLiteral("SOMA(21:14)"));
    EXPECT_EQ(t[0].valores[kRclForecast], Decimal());
    const RclTable before = t;
    somaLinhasRCL(t, 45, QStringLiteral("1+30-"));
    for (int i = 0; i < t.size(); ++i)
        EXPECT_EQ(t[i].valores, before[i].valores);
}

TEST(RclDates, ReferenceMonthAndEndDatePerBimester)
{
    // The reference month is twice the bimester. The end date is that month's last day, quoted as
    // dd.mm.yyyy, and February follows the leap rules: 2000 has 29 days and 1900 has 28.
    const struct { int bimester; int year; int month; const char* dataFim; } cases[] = {
        {1, 2016, 2, "'29.02.2016'"}, {1, 2015, 2, "'28.02.2015'"}, {1, 2000, 2, "'29.02.2000'"},
        {1, 1900, 2, "'28.02.1900'"}, {2, 2016, 4, "'30.04.2016'"}, {3, 2016, 6, "'30.06.2016'"},
        {4, 2016, 8, "'31.08.2016'"}, {5, 2016, 10, "'31.10.2016'"}, {6, 2016, 12, "'31.12.2016'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rclReferenceMonth(c.bimester), c.month);
        EXPECT_EQ(rclDataFim(c.bimester, c.year), QString::fromLatin1(c.dataFim)) << c.bimester << "/" << c.year;
    }
    // Bimesters outside 1..6 raise an RclError.
    EXPECT_THROW(rclReferenceMonth(0), RclError);
    EXPECT_THROW(rclReferenceMonth(7), RclError);
}

TEST(RclSigns, DeductionLinesByState)
{
    // Outside PI, deductions are stored as their absolute value. In PI the sign is flipped, so a
    // positive 5.10 becomes -5.10. Zero stays zero everywhere.
    const struct { const char* estado; const char* in; const char* out; } cases[] = {
        {"", "-5.10", "5.10"}, {"", "5.10", "5.10"}, {"", "0", "0"},
        {"MS", "-5.10", "5.10"}, {"RO", "-1", "1"}, {"PR", "3", "3"},
        {"PI", "-5.10", "5.10"}, {"PI", "5.10", "-5.10"}, {"PI", "0", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rclSigned(D(c.in), QString::fromLatin1(c.estado)), D(c.out)) << c.estado << " " << c.in;
    // Of the lines checked, the sign rule covers 30, 35, 36, 38 and 39, but not 1, 34, 37, 40 or
    // 45.
    for (int seq : {30, 35, 36, 38, 39})
        EXPECT_TRUE(rclSignRuleApplies(seq)) << seq;
    for (int seq : {1, 34, 37, 40, 45})
        EXPECT_FALSE(rclSignRuleApplies(seq)) << seq;
}

// The lines and sums of the steps as "seq" and "seq=formula".
QStringList shape(const QList<RclStep>& steps)
{
    // A data step shows only its line number; a sum step shows "seq=formula".
    QStringList out;
    for (const RclStep& s : steps)
        out << (s.formula.isEmpty() ? QString::number(s.seq) : QString::number(s.seq) + '=' + s.formula);
    return out;
}

TEST(RclSteps, DeductionBlocksByState)
{
    const QStringList common{"1", "2", "3", "4", "5", "6", "7", "2=3+4+5+6+7+", "8", "9", "10", "11", "12", "13",
                             "14", "15", "16", "17", "18", "19", "20", "21", "13=SOMA(14:21)", "22"};
    const QStringList end{"45", "45=1+30-"};
    const struct { const char* estado; const char* adicionais; QStringList tail; } cases[] = {
        {"", "", {"1=2+8+9+10+11+12+13+22+23-", "30", "34", "37", "38", "30=34+37+38+"}},
        {"SP", "S", {"1=2+8+9+10+11+12+13+22+23-", "30", "34", "37", "38", "30=34+37+38+"}},
        {"PR", "", {"23", "1=2+8+9+10+11+12+13+22+23-", "30", "34", "37", "38", "39", "40", "30=34+37+38+39+40+"}},
        {"MS", "S", {"1=2+8+9+10+11+12+13+22+23-", "30", "34", "37", "38", "30=34+37+38+"}},
        {"RO", "", {"1=2+8+9+10+11+12+13+22+23-", "30", "34", "37", "38", "30=34+37+38+39+40+"}},
        {"RO", "S", {"1=2+8+9+10+11+12+13+22+23-", "30", "34", "37", "38", "39", "40", "30=34+37+38+39+40+"}},
        {"PI", "", {"1=2+8+9+10+11+12+13+22+23-", "30", "34", "37", "38", "30=34+37+38+40+"}},
        {"PI", "S", {"1=2+8+9+10+11+12+13+22+23-", "30", "34", "37", "38", "40", "30=34+37+38+40+"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.estado);
        RclSettings s;
        s.estado = QString::fromLatin1(c.estado);
        s.deducoesAdicionais = QString::fromLatin1(c.adicionais);
        s.ano = QStringLiteral("2016");
        // The second argument is the FUNDEB switch and the third the municipality's CNPJ, both
        // empty here.
        EXPECT_EQ(shape(rclSteps(s, QString(), QString())), common + c.tail + end);
    }
}

TEST(RclSteps, FiltersThatDependOnTheMunicipality)
{
    auto filterOf = [](const QList<RclStep>& steps, int seq) {
        for (const RclStep& s : steps)
            if (s.seq == seq && s.formula.isEmpty())
                return s.filter.value_or(QStringLiteral("<none>"));
        return QStringLiteral("<absent>");
    };
    RclSettings s;
    s.cnpjSemDeducoes1328 = QStringLiteral("11.222.333/0001-81");
    EXPECT_FALSE(filterOf(rclSteps(s, {}, QStringLiteral("99.999.999/0001-99")), 9).contains("1328"));
    EXPECT_TRUE(filterOf(rclSteps(s, {}, QStringLiteral("11.222.333/0001-81")), 9).contains("NOT T.CODRE LIKE '1328%'"));
    // FUNDEB switch: line 38 from the FUNDEB transfers, its title marked.
    const QList<RclStep> fundeb = rclSteps(s, QStringLiteral("S"), {});
    EXPECT_EQ(filterOf(fundeb, 38), QStringLiteral(" AND (R.CODRE LIKE '1724%') "));
    EXPECT_EQ(filterOf(rclSteps(s, QStringLiteral("N"), {}), 38),
              QStringLiteral(" AND ((R.CODRE LIKE '97%') OR (R.CODRE LIKE '95%')) "));
    // RO's line 39 by the year, compared as text.
    s.estado = QStringLiteral("RO");
    s.deducoesAdicionais = QStringLiteral("S");
    s.ano = QStringLiteral("2012");
    EXPECT_EQ(filterOf(rclSteps(s, {}, {}), 39), QStringLiteral(" AND (R.CODRE LIKE '1112.04.31%') "));
    s.ano = QStringLiteral("2013");
    EXPECT_TRUE(filterOf(rclSteps(s, {}, {}), 39).contains("1112.04.31.05%"));
    EXPECT_EQ(filterOf(rclSteps(s, {}, {}), 40), QStringLiteral("PARAM_VUK_RO_PAC_PSF"));
}

// A datapacket store in memory: what was saved, by name.
class MemoryStore : public DatapacketSource {
public:
    // Load always fails, so nothing is ever read back. Save records the full name and the ANO of
    // every saved row, and leaves the cursor at the end. lastYears is replaced on each save, so it
    // reflects only the last one.
    bool load(ClientDataSet&, const QString&) override { return false; }
    void save(ClientDataSet& cds, const QString& fullName) override
    {
        saved << fullName;
        cds.first();
        QStringList years;
        while (!cds.eof()) {
            years << cds.fieldByName(QStringLiteral("ANO")).asString();
            cds.next();
        }
        lastYears = years;
    }
    QStringList saved;
    QStringList lastYears;
};

// Two exercises' accounting databases with a few revenue lines and entries.
class RclBuilder : public ::testing::Test {
protected:
    static std::unique_ptr<fixtures::FixtureDatabase> make(int year)
    {
        fixtures::FixtureDatabase::Options o;
        o.year = year;
        auto db = std::make_unique<fixtures::FixtureDatabase>(o);
        fb::Connection& c = db->connection();
        RevenueEntries::createSchema(c);
        fixtures::execute(c, QStringLiteral("INSERT INTO CADCLI (CGC, MEXER, EST, RREO_RCL_FUNDEB) VALUES (?, ?, ?, ?)"),
                          {QStringLiteral("99.999.999/0001-99"), QString::number(year), QStringLiteral("SP"),
                           QStringLiteral("S")});
        RevenueEntries::addLine(c, 1, QStringLiteral("1112.02.00"), QStringLiteral("12000.00"));  // IPTU
        RevenueEntries::addLine(c, 2, QStringLiteral("1113.05.01"), QStringLiteral("24000.00"));  // ISS
        RevenueEntries::addLine(c, 3, QStringLiteral("1721.01.02"), QStringLiteral("60000.00"));  // FPM
        RevenueEntries::addLine(c, 4, QStringLiteral("9112.02.00"), QStringLiteral("0.00"));      // IPTU deduction
        RevenueEntries::addLine(c, 5, QStringLiteral("9721.01.02"), QStringLiteral("-12000.00")); // FUNDEB deduction
        RevenueEntries::addEntry(c, 1, QDate(year, 1, 10), QStringLiteral("1000.00"));
        RevenueEntries::addEntry(c, 1, QDate(year, 3, 10), QStringLiteral("500.00"));
        RevenueEntries::addEntry(c, 4, QDate(year, 1, 12), QStringLiteral("-100.00"), 1);
        RevenueEntries::addEntry(c, 2, QDate(year, 2, 5), QStringLiteral("2000.00"));
        RevenueEntries::addEntry(c, 3, QDate(year, 1, 20), QStringLiteral("5000.00"));
        RevenueEntries::addEntry(c, 5, QDate(year, 1, 20), QStringLiteral("-1000.00"), 3);
        RevenueEntries::addAlteration(c, 1, QStringLiteral("500.00"));
        return db;
    }

    // Throwing makes a missing line fail the test as an exception instead of returning a dangling
    // reference.
    static const RclLine& lineOf(const RclTable& t, int seq)
    {
        for (const RclLine& l : t)
            if (l.seq == seq)
                return l;
        throw std::runtime_error("no line " + std::to_string(seq));
    }

    // Reads the FUNDEB switch back from CADCLI, or returns an empty string when the table has no
    // row.
    static QString fundeb(fixtures::FixtureDatabase& db)
    {
        fb::FbBackend b(db.connection());
        auto c = b.select(QStringLiteral("SELECT RREO_RCL_FUNDEB FROM CADCLI"));
        return c->next() ? c->value(0).toString() : QString();
    }
};

TEST_F(RclBuilder, MonthsDeductionsSumsAndForecastOfTheCurrentExercise)
{
    auto db = make(2016);
    fb::FbBackend backend(db->connection());
    RclSettings s;
    s.ano = QStringLiteral("2016");

    const RclTable t = geraQuadroRCL(backend, s);

    QList<int> seqs;
    for (const RclLine& l : t)
        seqs << l.seq;
    EXPECT_EQ(seqs, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30,
                                34, 37, 38, 45}));
    // IPTU: January 1000 less its deduction of 100; March 500; a month without entries 0.
    EXPECT_EQ(lineOf(t, 3).valores[0], D("900.00"));
    EXPECT_EQ(lineOf(t, 3).valores[2], D("500.00"));
    EXPECT_EQ(lineOf(t, 3).valores[1], Decimal());
    // The forecast is 12000 TOTOR plus the 500 alteration, 12500.
    EXPECT_EQ(lineOf(t, 3).valores[kRclForecast], D("12500.00"));  // TOTOR + alteration
    EXPECT_TRUE(lineOf(t, 3).filtro.contains("1112.02%"));
    EXPECT_TRUE(lineOf(t, 1).filtro.isEmpty());
    EXPECT_EQ(lineOf(t, 3).ano, QStringLiteral("2016"));
    EXPECT_EQ(lineOf(t, 2).valores[1], D("2000.00"));   // ISS
    // The only transfer entry, 5000 on the FPM line, falls within 14..21.
    EXPECT_EQ(lineOf(t, 13).valores[0], D("5000.00"));  // SOMA(14:21)
    // The FUNDEB deduction: -1000 stored positive; line 30 the sum 34+37+38.
    EXPECT_EQ(lineOf(t, 38).valores[0], D("1000.00"));
    // The -12000 TOTOR of the FUNDEB deduction also becomes a positive 12000 forecast.
    EXPECT_EQ(lineOf(t, 38).valores[kRclForecast], D("12000.00"));
    EXPECT_EQ(lineOf(t, 30).valores[0], D("1000.00"));
    // Line 1 = 2 + 8 .. 13 + 22; line 45 = line 1 - line 30.
    EXPECT_EQ(lineOf(t, 1).valores[0], D("5900.00"));
    const RclLine& l45 = lineOf(t, 45);
    // January 5900 - 1000 = 4900, February 2000, March 500. Forecast: 12500 + 24000 + 60000 -
    // 12000 = 84500.
    const char* expected45[] = {"4900", "2000", "500", "0", "0", "0", "0", "0", "0", "0", "0", "0", "84500"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(l45.valores[i], D(expected45[i])) << i;
    EXPECT_EQ(lineOf(t, 45).nome, QStringLiteral("RECEITAS CORRENTE LÍQUIDA (III)=(I)-(II)"));
}

TEST_F(RclBuilder, PiStoresDeductionsWithTheOppositeSign)
{
    auto db = make(2016);
    fb::FbBackend backend(db->connection());
    RclSettings s;
    s.ano = QStringLiteral("2016");
    s.estado = QStringLiteral("PI");

    const RclTable t = geraQuadroRCL(backend, s);

    EXPECT_EQ(lineOf(t, 38).valores[0], D("1000.00"));
    EXPECT_EQ(lineOf(t, 38).valores[1], Decimal());
    EXPECT_EQ(lineOf(t, 30).valores[0], D("1000.00"));  // 34+37+38+40: no line 40 without the additional deductions
    EXPECT_EQ(lineOf(t, 45).valores[0], D("4900.00"));
}

TEST_F(RclBuilder, PacsPsfLineWithoutConditionGivesZeros)
{
    auto db = make(2016);
    fb::FbBackend backend(db->connection());
    RclSettings s;
    s.ano = QStringLiteral("2016");
    s.estado = QStringLiteral("RO");
    s.deducoesAdicionais = QStringLiteral("S");

    const RclTable t = geraQuadroRCL(backend, s);

    EXPECT_EQ(lineOf(t, 40).valores, RclAmounts{});
    EXPECT_TRUE(lineOf(t, 40).filtro.isEmpty());
}

TEST_F(RclBuilder, CalculaRclBuildsBothExercisesAndResetsTheFundebSwitch)
{
    auto current = make(2016);
    auto previous = make(2015);
    fb::FbBackend atual(current->connection());
    fb::FbBackend anterior(previous->connection());
    MemoryStore store;

    // The arguments are both exercises, year "2016", bimester 1, default settings, and a store
    // with a data folder.
    const RclResult r = calculaRCL(atual, &anterior, QStringLiteral("2016"), 1, {}, &store, QStringLiteral("/dados/"));

    ASSERT_TRUE(r.anterior.has_value());
    EXPECT_EQ(lineOf(*r.anterior, 45).ano, QStringLiteral("2015"));
    EXPECT_EQ(lineOf(r.atual, 45).ano, QStringLiteral("2016"));
    EXPECT_EQ(lineOf(r.atual, 45).valores[0], D("4900.00"));
    EXPECT_EQ(r.dataFim, QStringLiteral("'29.02.2016'"));
    // The FUNDEB switch is set back to "N" in both databases after the run.
    EXPECT_EQ(fundeb(*current), QStringLiteral("N"));
    EXPECT_EQ(fundeb(*previous), QStringLiteral("N"));
    // The same file is saved once per exercise, and the last save holds only the 2016 rows.
    EXPECT_EQ(store.saved, (QStringList{"/dados/RREO_ANEXO03_RCL.XML", "/dados/RREO_ANEXO03_RCL.XML"}));
    EXPECT_TRUE(store.lastYears.contains(QStringLiteral("2016")));
    EXPECT_FALSE(store.lastYears.contains(QStringLiteral("2015")));

    // Without the previous exercise: only the current table, no end date.
    fixtures::execute(current->connection(), QStringLiteral("UPDATE CADCLI SET RREO_RCL_FUNDEB = 'S'"));
    const RclResult only = calculaRCL(atual, nullptr, QStringLiteral("2016"), 6);
    EXPECT_FALSE(only.anterior.has_value());
    // Without a previous exercise, dataFim stays empty even for bimester 6.
    EXPECT_TRUE(only.dataFim.isEmpty());
    EXPECT_EQ(fundeb(*current), QStringLiteral("N"));
    // A year that does not parse as a number raises an RclError.
    EXPECT_THROW(calculaRCL(atual, nullptr, QStringLiteral("20x6"), 1), RclError);
}

TEST_F(RclBuilder, TableAsTheClientDataSet)
{
    auto db = make(2016);
    fb::FbBackend backend(db->connection());
    RclSettings s;
    s.ano = QStringLiteral("2016");
    ClientDataSet cds(QStringLiteral("cdsRCL"));
    rclToDataSet(geraQuadroRCL(backend, s), cds);
    rclToDataSet(geraQuadroRCL(backend, s), cds);  // a second fill replaces the first

    // 27 rows, one per line of the table, so the second fill did not append to the first.
    EXPECT_EQ(cds.recordCount(), 27);
    ASSERT_TRUE(cds.findKey({45}));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("VALOR1")).asDecimal(), D("4900.00"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("PREV_ATUAL")).asDecimal(), D("84500.00"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("SIGAPLRF_RO")).asString(), QStringLiteral("0103010300000000"));
}

// From the accounting databases to the yearly register: the monthly tables,
// the print table from typed data, its formula pass and the totals; line 45
// of the register is the sum worked out by hand from the entries.
TEST_F(RclBuilder, FromTheAccountingDatabaseToTheTotalsRegister)
{
    auto current = make(2016);
    auto previous = make(2015);
    fb::FbBackend atual(current->connection());
    fb::FbBackend anterior(previous->connection());
    QTemporaryDir tmp;
    rcl_test::FolderStore store(tmp.path());
    const QString folder = QStringLiteral("D:\\DADOS\\");
    {
        ClientDataSet typed(QStringLiteral("typed"));
        createRclPrintTable(typed);
        const struct { int seq; const char* calculo; } lines[] = {{1, ""}, {30, ""}, {34, ""}, {37, ""}, {38, ""},
                                                                  {45, "1+30-"}};
        for (const auto& l : lines) {
            typed.append();
            typed.fieldByName(QStringLiteral("SEQ")).setAsInteger(l.seq);
            typed.fieldByName(QStringLiteral("CALCULO")).setAsString(QString::fromLatin1(l.calculo));
            typed.fieldByName(QStringLiteral("TPEM")).setAsString(QStringLiteral("VA"));
            typed.post();
        }
        store.save(typed, folder + QStringLiteral("RREO_ANEXO03_DADOS.XML"));
    }

    const RclResult r = calculaRCL(atual, &anterior, QStringLiteral("2016"), 1, {}, &store, folder);
    // Dereferences the previous table; calculaRCL with a previous backend fills it, as the earlier
    // test shows.
    calcDig(store, folder, &*r.anterior, r.atual);
    camposCalculadosFormula(store, folder);
    // Bimester 1's end date '29.02.2016' gives reference month 2.
    const int month = rclReferenceMonthOf(r.dataFim);
    const Decimal total12 = rclTotal12Meses(store, folder, month);
    const std::optional<Decimal> totalAnterior = rclTotalAnterior(store, folder);
    ASSERT_TRUE(totalAnterior.has_value());
    // Writes MES2 and, since February ends bimester 1, BIM1.
    salvaRclTot(store, folder, 2016, month, total12, *totalAnterior);

    // Line 45 by hand: January 1000 - 100 (IPTU) + 5000 (FPM) - 1000 (FUNDEB
    // deduction) = 4900; February 2000 (ISS); March to December of the
    // previous exercise as typed (zero).
    EXPECT_EQ(month, 2);
    EXPECT_EQ(total12, D("6900.00"));
    EXPECT_EQ(*totalAnterior, Decimal());
    ClientDataSet reg(QStringLiteral("tot"));
    ASSERT_TRUE(store.load(reg, QStringLiteral("RREO_ANEXO03_TOT.XML")));
    ASSERT_TRUE(reg.locate(QStringLiteral("ANO"), 2016));
    EXPECT_EQ(reg.fieldByName(QStringLiteral("BIM1")).asDecimal(), D("6900.00"));
    EXPECT_EQ(reg.fieldByName(QStringLiteral("MES2")).asDecimal(), D("6900.00"));
}

// The demo installation: Calcula_RCL, CalcDig, the formula pass and the
// totals register on the demo's exercise and data folder.
TEST(RclDemoExercise, Line45IsTheSumOfTheDemoEntriesByHand)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    fixtures::DemoExercise::createThrowaway(tmp.path());
    // The demo's data folder for 2016, where the database file and the datapackets are kept.
    const QString data = tmp.filePath(QStringLiteral("QOLT_8/DADOS/ARQ2016/"));
    fb::Connection conn;
    conn.open(fixtures::FixtureDatabase::paramsFor(data + QStringLiteral("QOLT2016.FDB")));
    fb::FbBackend atual(conn);
    rcl_test::FolderStore store(data);

    // Bimester 3, so the reference month is June. There is no previous exercise.
    const RclResult r = calculaRCL(atual, nullptr, QStringLiteral("2016"), 3, {}, &store, data);
    calcDig(store, data, nullptr, r.atual);
    camposCalculadosFormula(store, data);

    // The demo's only revenue entries are two deductions of the FUNDEB recorded
    // on the FPM line, whose code ("1721010201") is none of the dotted codes of
    // the named transfers: "Outras Transferências Correntes" (line 21), so lines
    // 13, 1 and 45 take -400000.00 in February and -420000.00 in May.
    const RclLine& l45 = [&]() -> const RclLine& {
        for (const RclLine& l : r.atual)
            if (l.seq == 45)
                return l;
        throw std::runtime_error("no line 45");
    }();
    EXPECT_EQ(l45.valores[1], D("-400000.00"));
    EXPECT_EQ(l45.valores[4], D("-420000.00"));
    EXPECT_EQ(l45.valores[0], Decimal());
    // Through the print table: twelve months ending in June are the typed
    // July..December of 2015 plus January..June of 2016 added to the typed
    // current months of the sample.
    ClientDataSet print(QStringLiteral("print"));
    ASSERT_TRUE(store.load(print, QStringLiteral("RREO_ANEXO03_PRINT.XML")));
    ASSERT_TRUE(print.locate(QStringLiteral("SEQ"), 45));
    Decimal byHand;
    // VALOR01..VALOR12 hold the previous exercise and VALOR13..VALOR24 the current one. Keys 7..18
    // are therefore July 2015 to June 2016.
    for (int k = 7; k <= 18; ++k)
        byHand += print.fieldByName(QStringLiteral("VALOR%1").arg(k, 2, 10, QLatin1Char('0'))).asDecimal();
    EXPECT_EQ(rclTotal12Meses(store, data, rclReferenceMonthOf(rclDataFim(3, 2016))), byHand);
    // VALOR14 is February of the current exercise.
    EXPECT_EQ(print.fieldByName(QStringLiteral("VALOR14")).asDecimal(), D("-400000.00"));
}

} // namespace
