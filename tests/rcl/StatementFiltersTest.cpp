// The filters of the net current revenue lines and of the personnel-expenditure
// lines checked by their results: each row of the fixture is caught by exactly
// the lines its code and kind name, so a filter that names a neighbouring code
// or the other table's kind moves an amount from one line to another.
#include "RclTestSupport.h"
#include "court_db_export/CalculaDespesa.h"
#include "court_db_export/RclTable.h"
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "fixtures/RevenueEntries.h"
#include "platform/firebird/FbBackend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::RevenueEntries;
using rcl_test::D;

namespace {

std::optional<RclLine> findLine(const RclTable& t, int seq)
{
    for (const RclLine& l : t)
        if (l.seq == seq && !l.filtro.isEmpty())
            return l;
    return std::nullopt;
}

} // namespace

// Tax revenue: each code in January with its own amount, so the sum of a line
// names the codes it took.
TEST(RclStatementFilters, TaxLinesTakeTheirOwnCodesOnly)
{
    fixtures::FixtureDatabase db;
    fb::Connection& c = db.connection();
    RevenueEntries::createSchema(c);
    fixtures::execute(c, QStringLiteral("INSERT INTO CADCLI (CGC, MEXER, EST, RREO_RCL_FUNDEB) VALUES (?, ?, ?, ?)"),
                      {QStringLiteral("99.999.999/0001-99"), QStringLiteral("2016"), QStringLiteral("SP"),
                       QStringLiteral("S")});
    const struct {
        const char* codre;
        const char* amount;
    } codes[] = {
        {"1112.02.00", "1.00"},      // IPTU
        {"1113.05.01", "2.00"},      // ISS
        {"1112.08.00", "4.00"},      // ITBI
        {"1112.04.31", "8.00"},      // IRRF
        {"1112.05.00", "16.00"},     // other tax: its code neighbours the IRRF's
        {"1113.06.00", "32.00"},     // other tax
        {"1119.00.00", "64.00"},     // other tax
        {"1112.0400", "128.00"},     // IRRF written without its point
    };
    int ficha = 0;
    for (const auto& code : codes) {
        ++ficha;
        RevenueEntries::addLine(c, ficha, QString::fromLatin1(code.codre), QStringLiteral("0.00"));
        RevenueEntries::addEntry(c, ficha, QDate(2016, 1, 10), QString::fromLatin1(code.amount));
    }
    fb::FbBackend backend(c);
    RclSettings s;
    s.ano = QStringLiteral("2016");

    const RclTable t = geraQuadroRCL(backend, s);

    const struct {
        int seq;
        const char* january;
    } expected[] = {
        {3, "1.00"}, {4, "2.00"}, {5, "4.00"}, {6, "136.00"},  // IRRF: 8 + 128
        {7, "112.00"},                                          // 16 + 32 + 64
    };
    for (const auto& e : expected) {
        const std::optional<RclLine> l = findLine(t, e.seq);
        ASSERT_TRUE(l.has_value()) << "line " << e.seq;
        EXPECT_EQ(l->valores[0], D(e.january)) << "line " << e.seq;
    }
}

namespace {

// Commitments of each personnel element and kind, all liquidated in February
// 2016.
class PersonnelStatementFilters : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<fixtures::FixtureDatabase>();
        fb::Connection& c = s_db->connection();
        RevenueEntries::createPersonnelSchema(c);
        fixtures::execute(c, QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (1, 'PREFEITURA', '1')"));
        fixtures::execute(c, QStringLiteral("INSERT INTO CADCLI (MEXER, EMPRESA) VALUES ('2016', 1)"));
        // The budget line's own kind (DESDIS.TIPO) is never the commitment's.
        fixtures::execute(c, QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (10, 1, 'N')"));
        fixtures::execute(c, QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, TIPO) VALUES (20, 1, 'N', 'C')"));
        const struct {
            int pkemp;
            int ficha;
            const char* catec;
            const char* tipo;  // the commitment's kind (DESPES.TIPO)
            const char* amount;
        } rows[] = {
            {1, 10, "3.1.90.11.00", "CE", "1.00"},    // extraordinary session: not computed (line 5)
            {2, 10, "3.1.90.11.00", "OR", "2.00"},  // ordinary pay
            {3, 10, "3.1.90.13.00", "CE", "4.00"},    // extraordinary session's charges: line 5
            {4, 10, "3.1.90.94.00", "CE", "8.00"},    // indemnity of an extraordinary session: line 5, not 6
            {5, 10, "3.1.90.94.00", "OR", "16.00"}, // indemnity: lines 5 and 6
            {6, 20, "3.1.90.11.00", "OR", "32.00"}, // pay on a line of another kind
        };
        for (const auto& r : rows) {
            RevenueEntries::addLiquidatedCommitment(c, r.pkemp, r.ficha, QString::fromLatin1(r.catec),
                                                    QDate(2016, 2, 10), QString::fromLatin1(r.amount));
            fixtures::execute(c, QStringLiteral("UPDATE DESPES SET TIPO = ? WHERE PKEMP = ?"),
                                  {QString::fromLatin1(r.tipo), r.pkemp});
        }
        s_backend = std::make_unique<fb::FbBackend>(c);
    }
    static void TearDownTestSuite()
    {
        s_backend.reset();
        s_db.reset();
    }

    static Decimal february(const QList<DespesaLine>& lines, int tipo)
    {
        for (const DespesaLine& l : lines)
            if (l.tipo == tipo)
                return l.valor[11];
        ADD_FAILURE() << "no line " << tipo;
        return Decimal(-1);
    }

    static inline std::unique_ptr<fixtures::FixtureDatabase> s_db;
    static inline std::unique_ptr<fb::FbBackend> s_backend;
};

} // namespace

TEST_F(PersonnelStatementFilters, ExtraordinarySessionsByTheCommitmentsKind)
{
    QTemporaryDir tmp;
    RclTable rcl;
    DespesaInput in;
    in.atual = s_backend.get();
    in.mes = QStringLiteral("02");
    in.ano = QStringLiteral("2016");
    in.mexer = QStringLiteral("2016");
    in.rcl = &rcl;
    in.rclAnt = &rcl;
    in.bimester = 1;
    in.dataFolder = tmp.path();

    const QList<DespesaLine> lines = calculaDespesa(in);

    EXPECT_EQ(february(lines, 1), D("63.00"));  // every commitment
    EXPECT_EQ(february(lines, 5), D("29.00"));  // 1 + 4 + 8 + 16: the commitment's kind "CE", and the indemnities
    EXPECT_EQ(february(lines, 6), D("16.00"));  // the indemnity of no kind
    EXPECT_EQ(february(lines, 11), D("34.00")); // 63 - 29
}
