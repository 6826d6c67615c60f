// The personnel-expenditure demonstrative on an embedded Firebird database with
// an executive and a legislative entity.
#include "RclTestSupport.h"
#include "court_db_export/CalculaDespesa.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "fixtures/RevenueEntries.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/firebird/FbBackend.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::RevenueEntries;

namespace {

using rcl_test::D;

RclTable rclWith(int month, const char* value, int month2 = 0, const char* value2 = "0")
{
    RclLine l;
    l.seq = 45;
    l.valores[month - 1] = D(value);
    if (month2)
        l.valores[month2 - 1] = D(value2);
    return {l};
}

// Every test shares one database and backend; `rcl`, `rclAnt` and `tmp` are built again for each
// test.
class CalculaDespesaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<fixtures::FixtureDatabase>();
        fb::Connection& c = s_db->connection();
        RevenueEntries::createPersonnelSchema(c);
        fixtures::execute(c, QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (1, 'PREFEITURA', '1')"));
        fixtures::execute(c, QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (2, 'CAMARA', '2')"));
        fixtures::execute(c, QStringLiteral("INSERT INTO CADCLI (MEXER, EMPRESA) VALUES ('2016', 1)"));
        fixtures::execute(c, QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (10, 1, 'N')"));
        fixtures::execute(c, QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (20, 2, 'N')"));
        RevenueEntries::addLiquidatedCommitment(c, 1, 10, QStringLiteral("3.1.90.11.00"), QDate(2016, 2, 10),
                                                QStringLiteral("1000.00"));
        RevenueEntries::addLiquidatedCommitment(c, 2, 20, QStringLiteral("3.1.90.11.00"), QDate(2016, 2, 15),
                                                QStringLiteral("300.00"));
        RevenueEntries::addLiquidatedCommitment(c, 3, 10, QStringLiteral("3.1.90.91.00"), QDate(2016, 1, 5),
                                                QStringLiteral("200.00"));
        RevenueEntries::addLiquidatedCommitment(c, 4, 10, QStringLiteral("3.1.90.11.00"), QDate(2015, 12, 20),
                                                QStringLiteral("400.00"));
        fixtures::execute(c, QStringLiteral("INSERT INTO FRESPA (SEQ, EMPRESA, CATEC_ANT, NPROCESSADO) "
                                            "VALUES (1, 1, '3.1.90.11.00', 77)"));
        // The backend is built on the database's connection, so it comes last here and goes first
        // in teardown.
        s_backend = std::make_unique<fb::FbBackend>(c);
    }
    static void TearDownTestSuite()
    {
        // The backend is released before the database whose connection it was given.
        s_backend.reset();
        s_db.reset();
    }

    // An empty `empresa` asks for the consolidated demonstrative. `dataFolder` is this test's
    // temporary folder, so a typed previous-exercise file exists only if the test writes one
    // there.
    DespesaInput input(const char* mes, const char* empresa = "")
    {
        DespesaInput in;
        in.atual = s_backend.get();
        in.mes = QString::fromLatin1(mes);
        in.ano = QStringLiteral("2016");
        in.empresa = QString::fromLatin1(empresa);
        in.mexer = QStringLiteral("2016");
        in.rcl = &rcl;
        in.rclAnt = &rclAnt;
        in.bimester = 1;
        in.dataFolder = tmp.path();
        return in;
    }

    // Throws when no line has `tipo`, so a missing line fails the test instead of reading past the
    // list.
    static const DespesaLine& line(const QList<DespesaLine>& lines, int tipo)
    {
        for (const DespesaLine& l : lines)
            if (l.tipo == tipo)
                return l;
        throw std::runtime_error("no line");
    }

    // January 2016 10000, February 2016 no revenue; December 2015 8000.
    RclTable rcl = rclWith(1, "10000.00");
    RclTable rclAnt = rclWith(12, "8000.00");
    QTemporaryDir tmp;
    static inline std::unique_ptr<fixtures::FixtureDatabase> s_db;
    static inline std::unique_ptr<fb::FbBackend> s_backend;
};

// Tipo 14 is absent from the consolidated list.
TEST_F(CalculaDespesaTest, ConsolidatedExecutiveMunicipality)
{
    const QList<DespesaLine> lines = calculaDespesa(input("02"));

    QList<int> tipos;
    for (const DespesaLine& l : lines)
        tipos << l.tipo;
    EXPECT_EQ(tipos, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16}));
    // Column 13 February 2016 (the council's 300 left out), 12 January, 11 December 2015.
    EXPECT_EQ(line(lines, 1).valor[11], D("1000.00"));
    EXPECT_EQ(line(lines, 2).valor[11], D("1000.00"));
    EXPECT_EQ(line(lines, 1).valor[10], D("200.00"));
    EXPECT_EQ(line(lines, 7).valor[10], D("200.00"));
    EXPECT_EQ(line(lines, 5).valor[10], D("200.00"));
    EXPECT_EQ(line(lines, 11).valor[10], Decimal());
    EXPECT_EQ(line(lines, 1).valor[9], D("400.00"));
    EXPECT_EQ(line(lines, 1).total, D("1600.00"));
    EXPECT_EQ(line(lines, 11).total, D("1400.00"));
    // Revenue by exercise; a month without revenue gives 0 %, not an error.
    EXPECT_EQ(line(lines, 12).valor[11], Decimal());
    EXPECT_EQ(line(lines, 13).valor[11], Decimal());
    EXPECT_EQ(line(lines, 12).valor[10], D("10000.00"));
    EXPECT_EQ(line(lines, 12).valor[9], D("8000.00"));
    // 400 of December 2015 over that month's 8000 of revenue gives 5 %.
    EXPECT_EQ(line(lines, 13).valor[9], D("5"));
    // The limits here are 54 % of January's 10000 (5400) and 95 % of that (5130).
    EXPECT_EQ(line(lines, 15).valor[10], D("5400"));
    EXPECT_EQ(line(lines, 16).valor[10], D("5130"));
    EXPECT_EQ(line(lines, 13).total, D("7.7778"));  // 1400 / 18000, not the sum of the months
    EXPECT_FALSE(line(lines, 1).inscExerc.has_value());

    // A second call gives the same totals.
    const QList<DespesaLine> again = calculaDespesa(input("02"));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(again[i].total, lines[i].total) << lines[i].tipo;
}

// The council's limits are 6 % of 10000 (600) and 95 % of it (570), while entity 3 gets the
// executive's. A quoted condition as the entity and a month of 13 are both refused with RclError.
TEST_F(CalculaDespesaTest, EntityConditionAndLegislativeLimits)
{
    const struct { const char* empresa; const char* february; const char* maximo; const char* prudencial; } cases[] = {
        {"1", "1000.00", "5400", "5130"},
        {"2", "300.00", "600", "570"},
        {"3", "0", "5400", "5130"},  // no such entity: nothing of anyone's, executive limits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empresa);
        const QList<DespesaLine> lines = calculaDespesa(input("02", c.empresa));
        EXPECT_EQ(line(lines, 1).valor[11], D(c.february));
        EXPECT_EQ(line(lines, 15).valor[10], D(c.maximo));
        EXPECT_EQ(line(lines, 16).valor[10], D(c.prudencial));
    }
    EXPECT_THROW(calculaDespesa(input("02", "1 OR 1=1")), RclError);
    EXPECT_THROW(calculaDespesa(input("13")), RclError);
}

TEST_F(CalculaDespesaTest, DecemberFillsThePayablesOfTheExpenditureLines)
{
    const QList<DespesaLine> lines = calculaDespesa(input("12"));
    EXPECT_EQ(line(lines, 1).inscExerc, std::optional<Decimal>(D("77")));
    EXPECT_EQ(line(lines, 2).inscExerc, std::optional<Decimal>(D("77")));
    EXPECT_EQ(line(lines, 3).inscExerc, std::optional<Decimal>(Decimal()));
    EXPECT_FALSE(line(lines, 12).inscExerc.has_value());
    EXPECT_FALSE(line(lines, 16).inscExerc.has_value());
    EXPECT_EQ(calculaDespesa(input("12", "2")).at(0).inscExerc, std::optional<Decimal>(Decimal()));
}

TEST_F(CalculaDespesaTest, TypedPreviousExerciseFileByTheWholeEntityNumber)
{
    // The file name carries the whole entity number, not a fixed count of its digits.
    EXPECT_EQ(despesaTypedFileName(1), QStringLiteral("ANX1_DP_P632_Dados1.XML"));
    EXPECT_EQ(despesaTypedFileName(1234), QStringLiteral("ANX1_DP_P632_Dados1234.XML"));
    ClientDataSet typed(QStringLiteral("typed"));
    typed.addField(QStringLiteral("seq"), sql::FieldKind::Integer);
    for (int j = 1; j <= 12; ++j)
        typed.addDecimalField(QStringLiteral("VALOR%1").arg(j, 2, 10, QLatin1Char('0')), 18, 2);
    typed.createDataSet();
    typed.append();
    typed.fieldByName(QStringLiteral("seq")).setAsInteger(1);
    typed.fieldByName(QStringLiteral("VALOR03")).setAsDecimal(D("50"));
    typed.fieldByName(QStringLiteral("VALOR12")).setAsDecimal(D("70"));
    typed.post();
    // VALOR03 and VALOR12 of the typed file become `valor[0]` and `valor[9]`, the same shift of
    // two months as between the exercise's months and the columns.
    typed.saveToFile(QDir(tmp.path()).filePath(despesaTypedFileName(1)));

    const QList<DespesaLine> first = calculaDespesa(input("02"));
    EXPECT_EQ(line(first, 1).valor[0], D("50"));   // March of the previous exercise into column 2
    EXPECT_EQ(line(first, 1).valor[9], D("70"));   // December into column 11
    EXPECT_EQ(line(first, 1).total, D("1720.00"));

    // Month 12 of bimester 6 starts at January 2016, so column 2 holds entity 1's January
    // liquidation of 200.
    DespesaInput sixth = input("12");
    sixth.bimester = 6;
    // The sixth bimester reads no typed file: column 2 is January of the exercise as liquidated.
    EXPECT_EQ(line(calculaDespesa(sixth), 1).valor[0], D("200.00"));
}

} // namespace
