/*
 * Checks the three datasets Modelo23Data fills for carried-over commitments (CdsInscr for
 * registered, CdsPagos for paid, CdsCanc for cancelled) on the suite's shared demo database, under
 * each filter: date, entity or consolidated, and the value filter. Each dataset is reduced by
 * rows() or numbers() to plain values, so whole lists compare in order. Modelo23ProcessedMark adds
 * three payables of its own once per suite, before its test runs, and that test also lays out
 * Modelo23Report to check the printed subtotals. Two further tests cover the generated SQL's
 * placeholders and an exercise that is not a year.
 */
#include "DemonstrativesTestSupport.h"
#include "demonstratives/Modelo23Data.h"
#include "demonstratives/Modelo23Report.h"
#include "fixtures/DemoData.h"
#include "platform/dataset/DataErrors.h"

#include <QDate>

using namespace qolt;
using namespace qolt::demonstratives;

namespace {

// One dataset row as comparable values; amounts are kept as two-decimal text so a comparison with
// "700.00" is exact and not subject to floating rounding.
struct Row {
    int nempg;
    QString unidade, fonte, funcional, credor, proc, naoProc;
    bool operator==(const Row&) const = default;
};

// gtest calls this to show a Row in a failed expectation, instead of its raw bytes.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.nempg << " " << r.unidade.toStdString() << " " << r.fonte.toStdString() << " "
        << r.funcional.toStdString() << " " << r.credor.toStdString() << " " << r.proc.toStdString() << "/"
        << r.naoProc.toStdString();
}

// proc and naoProc name the block's two amount columns, because each dataset names them
// differently (INSCR_, PAGO_, ANULA_); rows are taken from first to eof in the dataset's own
// order.
QList<Row> rows(ClientDataSet& cds, const QString& proc, const QString& naoProc)
{
    QList<Row> out;
    for (cds.first(); !cds.eof(); cds.next()) {
        out << Row{cds.fieldByName("NEMPG").asInteger(),    cds.fieldByName("UNIDADE").asString(),
                   cds.fieldByName("FONTE").asString(),     cds.fieldByName("FUNCIONAL").asString(),
                   cds.fieldByName("DESFORNOME").asString(), cds.fieldByName(proc).asDecimal().toString(2),
                   cds.fieldByName(naoProc).asDecimal().toString(2)};
    }
    return out;
}

// Only the NEMPG of each row, in dataset order, so a reordered result fails just as a missing one
// does.
QList<int> numbers(ClientDataSet& cds)
{
    QList<int> out;
    for (cds.first(); !cds.eof(); cds.next())
        out << cds.fieldByName("NEMPG").asInteger();
    return out;
}

// The exercise is always "2016"; an empty entity asks for the consolidated view, and
// onlyWithValues keeps the value filter on unless a test turns it off.
Modelo23Filter filter(QDate date, std::optional<int> entity = {}, bool onlyWithValues = true)
{
    return Modelo23Filter{QStringLiteral("2016"), date, entity, onlyWithValues};
}

// Reads the demo database exactly as DemoDatabase builds it, with no rows added.
class Modelo23DataTest : public demonstratives_test::DemoDatabase {};

// Carried-over commitments of the town hall on three budget lines of their own,
// one per processed mark, each partly paid and partly cancelled in 2016 with
// amounts of its own, so that a row left out or put in the other column moves
// a printed total.
const struct MarkedPayable {
    int nempg;
    // A null pointer is inserted as SQL NULL, giving the budget line no processed mark at all.
    const char* rproc;  // nullptr: NULL
    // Decimal text, parsed with Decimal::parse; the commitment's original amount is paid plus
    // cancelled.
    const char* paid;
    const char* cancelled;
    // Where the amounts land: processed, unprocessed.
    const char* paidProc;
    const char* paidNaoProc;
    const char* cancelledProc;
    const char* cancelledNaoProc;
} kMarkedPayables[] = {
    {3001, nullptr, "700.00", "300.00", "0.00", "700.00", "0.00", "300.00"},
    {3002, "S", "1250.00", "250.00", "1250.00", "0.00", "250.00", "0.00"},
    {3003, "N", "420.00", "80.00", "0.00", "420.00", "0.00", "80.00"},
};

// A suite of its own, so the payables it adds never reach the expected lists of Modelo23DataTest,
// which use a separate suite database.
class Modelo23ProcessedMark : public demonstratives_test::DemoDatabase {
protected:
    static void SetUpTestSuite()
    {
        // Must run first: it creates s_db and the demo rows that the inserts below join to.
        DemoDatabase::SetUpTestSuite();
        using fixtures::DemoData;
        using fixtures::money;
        fb::Connection& c = s_db->connection();
        const QVariant none;
        // n gives each payable its own keys: fichas 930 to 932, commitments and payment orders
        // 9300 to 9302.
        int n = 0;
        for (const MarkedPayable& p : kMarkedPayables) {
            const int ficha = 930 + n;
            const int pkemp = 9300 + n;
            const int ordpg = 9300 + n;
            ++n;
            // The budget line carries the payable's RPROC mark, or NULL through the empty
            // QVariant.
            DemoData::insertRows(c, QStringLiteral("DESDIS"),
                                 {"FICHA", "EMPRESA", "ORGAO", "UNIDADE", "FUNCAO", "SUBFUNCAO", "PROGRAMA", "PROJATIV",
                                  "BALCO", "FONCODIGO", "TIPO", "DOTAC", "EXTRA", "RPROC"},
                                 {{ficha, 1, "02", "001", "04", "122", "0001", "2001", "3211.1.01.00", "000", "R",
                                   money("0.00"), "S", p.rproc ? QVariant(QString::fromLatin1(p.rproc)) : none}});
            const Decimal paid = Decimal::parse(QString::fromLatin1(p.paid));
            const Decimal cancelled = Decimal::parse(QString::fromLatin1(p.cancelled));
            // A 2015 "OR" commitment for the full amount (3001: 700 + 300 = 1000), then a 2016
            // "RD" row pointing back to it through PKEMPA with minus the cancelled part, under
            // NEMPG and PKEMP raised by 10.
            DemoData::insertRows(
                c, QStringLiteral("DESPES"),
                {"PKEMP", "NEMPG", "FICHA", "DATAE", "CODIF", "TPEM", "PKEMPA", "VADEM", "CATEC_ANT", "CFPRO_ANT",
                 "CODLO_ANT", "FRI", "FRG", "FRC"},
                {{pkemp, p.nempg, ficha, QDate(2015, 11, 5), 105, "OR", none, QVariant::fromValue(paid + cancelled),
                  "3.3.90.30.00", "04.122.0001.2001", "02.001", "0", "1", "000"},
                 {pkemp + 10, p.nempg + 10, ficha, QDate(2016, 5, 20), 105, "RD", pkemp,
                  QVariant::fromValue(-cancelled), "3.3.90.30.00", "04.122.0001.2001", "02.001", "0", "1", "000"}});
            // A payment order dated 2016-04-15, which RATEIO_PAGAMENTO assigns in full (the paid
            // amount) to the commitment.
            DemoData::insertRows(c, QStringLiteral("ORDPAG"), {"ORDPG", "ORDPGSEQ", "EMPRESA", "DTPAG", "COMP"},
                                 {{ordpg, ordpg, 1, QDate(2016, 4, 15), "S"}});
            DemoData::insertRows(c, QStringLiteral("RATEIO_PAGAMENTO"), {"ORDPG", "PKEMP", "VALOR"},
                                 {{ordpg, pkemp, QVariant::fromValue(paid)}});
        }
    }
};

} // namespace

TEST_F(Modelo23DataTest, ConsolidatedAtTheEndOfTheExercise)
{
    Modelo23Data data(db());
    data.open(filter(QDate(2016, 12, 31)));

    const QList<Row> inscritos = {
        {2, "01.001", "0.1.000", "01.031.0001.2001", QStringLiteral("INFORMÁTICA CÂMARA E CIA LTDA"), "4560.00", "0.00"},
        {3, "04.001", "0.1.002", "10.301.0003.2003", QStringLiteral("CLÍNICA SÃO LUCAS SERVIÇOS MÉDICOS LTDA"),
         "10000.00", "10000.00"},
        {4, "05.001", "0.1.100", "26.782.0004.1001", "CONSTRUTORA VALE DO RIO LTDA", "150000.00", "200000.00"},
        {8, "02.001", "0.1.000", "04.122.0001.2001", QStringLiteral("COMERCIAL DONA INÊS ME"), "7850.00", "0.00"},
        {9, "03.001", "0.1.018", "12.361.0002.2002", QStringLiteral("SERVIDORES DO MAGISTÉRIO MUNICIPAL"), "0.00",
         "95000.00"},
        {10, "04.001", "0.1.002", "10.301.0003.2003", QStringLiteral("LABORATÓRIO BIOANÁLISE LTDA"), "13400.90", "0.00"},
    };
    EXPECT_EQ(rows(data.CdsInscr, "INSCR_PROC", "INSCR_NAOPROC"), inscritos);

    const QList<Row> pagos = {
        {245, "01.001", "0.1.000", "01.031.0001.2001", QStringLiteral("COMERCIAL DONA INÊS ME"), "0.00", "2150.00"},
        {1523, "04.001", "0.1.002", "10.301.0003.2003", QStringLiteral("LABORATÓRIO BIOANÁLISE LTDA"), "18750.00", "0.00"},
        {1688, "05.001", "0.1.000", "26.782.0004.1001", "CONSTRUTORA VALE DO RIO LTDA", "40000.00", "0.00"},
    };
    EXPECT_EQ(rows(data.CdsPagos, "PAGO_PROC", "PAGO_NAOPROC"), pagos);

    const QList<Row> cancelados = {
        {1688, "05.001", "0.1.000", "26.782.0004.1001", "CONSTRUTORA VALE DO RIO LTDA", "22300.00", "0.00"},
        {1702, "02.001", "0.1.000", "04.122.0001.2001", QStringLiteral("TRANSPORTES IRMÃOS GONÇALVES LTDA"), "0.00",
         "5400.00"},
    };
    EXPECT_EQ(rows(data.CdsCanc, "ANULA_PROC", "ANULA_NAOPROC"), cancelados);

    // Amounts stay exact decimals and the commitment date comes through.
    data.CdsInscr.first();
    // The amount field's kind must be Decimal, not a floating type.
    EXPECT_EQ(data.CdsInscr.fieldByName("INSCR_PROC").kind(), sql::FieldKind::Decimal);
    EXPECT_EQ(data.CdsInscr.fieldByName("DATAE").asDate(), QDate(2016, 11, 3));
}

TEST_F(Modelo23DataTest, SelectionByEntityAndConsolidated)
{
    struct Case {
        std::optional<int> entity;
        QList<int> inscritos, pagos, cancelados;
    };
    // The empty entity is the consolidated case and equals entities 1 and 2 together: registered
    // {3,4,8,9,10} plus {2}, paid {1523,1688} plus {245}. Entity 3 has no rows in any block.
    const Case cases[] = {
        {std::nullopt, {2, 3, 4, 8, 9, 10}, {245, 1523, 1688}, {1688, 1702}},
        {1, {3, 4, 8, 9, 10}, {1523, 1688}, {1688, 1702}},
        {2, {2}, {245}, {}},
        {3, {}, {}, {}},
    };
    // A single object is reopened for each case, so every open must replace the previous case's
    // rows.
    Modelo23Data data(db());
    for (const Case& c : cases) {
        // 0 labels the consolidated case in the trace.
        SCOPED_TRACE(c.entity ? c.entity.value() : 0);
        data.open(filter(QDate(2016, 12, 31), c.entity));
        EXPECT_EQ(numbers(data.CdsInscr), c.inscritos);
        EXPECT_EQ(numbers(data.CdsPagos), c.pagos);
        EXPECT_EQ(numbers(data.CdsCanc), c.cancelados);
    }
}

TEST_F(Modelo23DataTest, RegisteredBlockIgnoresTheChosenDate)
{
    Modelo23Data data(db());
    data.open(filter(QDate(2016, 3, 31)));
    // Paid and cancelled follow the date: the June and December cancellations
    // and nothing paid after March count yet.
    EXPECT_EQ(numbers(data.CdsInscr), (QList<int>{2, 3, 4, 8, 9, 10}));
    EXPECT_EQ(numbers(data.CdsPagos), (QList<int>{245, 1523, 1688}));
    EXPECT_EQ(numbers(data.CdsCanc), QList<int>{});

    // By 1 February only commitment 245 has been paid, while the registered block is unchanged.
    data.open(filter(QDate(2016, 2, 1)));
    EXPECT_EQ(numbers(data.CdsInscr), (QList<int>{2, 3, 4, 8, 9, 10}));
    EXPECT_EQ(numbers(data.CdsPagos), QList<int>{245});
}

TEST_F(Modelo23DataTest, WithoutTheValueFilterZeroGroupsAreListed)
{
    Modelo23Data data(db());
    data.open(filter(QDate(2016, 12, 31), std::nullopt, false));
    // Fully paid commitments of both entities (town hall 1, 2, 11, 12; council 1);
    // commitment 12's cancellation and payment reversal are its movements, not groups.
    EXPECT_EQ(numbers(data.CdsInscr), (QList<int>{1, 1, 2, 2, 3, 4, 8, 9, 10, 11, 12}));
    EXPECT_EQ(numbers(data.CdsPagos), (QList<int>{6, 245, 1523, 1688, 1702}));
    EXPECT_EQ(numbers(data.CdsCanc), (QList<int>{6, 245, 1523, 1688, 1702}));
}

TEST_F(Modelo23DataTest, EveryValueIsABoundParameter)
{
    // All four combinations of entity and HAVING, across the SQL of the three blocks.
    for (bool entity : {false, true}) {
        for (bool having : {false, true}) {
            for (const QString& sql : {Modelo23Data::sqlInscritos(entity, having), Modelo23Data::sqlPagos(entity, having),
                                       Modelo23Data::sqlCancelados(entity, having)}) {
                // One placeholder always, plus one when an entity is chosen; the year never
                // appears as literal text.
                EXPECT_EQ(sql.count('?'), entity ? 2 : 1) << sql.toStdString();
                EXPECT_EQ(sql.contains("HAVING"), having);
                EXPECT_FALSE(sql.contains("2016"));
            }
        }
    }
}

TEST_F(Modelo23DataTest, ExerciseThatIsNoYearIsAConversionError)
{
    Modelo23Data data(db());
    Modelo23Filter f = filter(QDate(2016, 12, 31));
    f.exercicio = "20X6";
    // "20X6" does not convert to a year, so open throws ConvertError and CdsInscr is never
    // activated.
    EXPECT_THROW(data.open(f), ConvertError);
    EXPECT_FALSE(data.CdsInscr.isActive());
}

// A payable whose line has no processed mark is an unprocessed one, in the paid
// and in the cancelled block alike; 'S' is processed, 'N' unprocessed. The
// printed totals carry every one of them beside the demo's own.
TEST_F(Modelo23ProcessedMark, NullMarkIsCountedAsUnprocessed)
{
    Modelo23Data data(db());
    data.open(filter(QDate(2016, 12, 31)));
    // Answers "<not listed>" for a missing commitment, so the failure shows the row was absent
    // rather than wrongly placed.
    auto of = [](const QList<Row>& rows, int nempg) {
        for (const Row& r : rows)
            if (r.nempg == nempg)
                return QStringList{r.proc, r.naoProc};
        return QStringList{QStringLiteral("<not listed>")};
    };
    const QList<Row> pagos = rows(data.CdsPagos, "PAGO_PROC", "PAGO_NAOPROC");
    const QList<Row> cancelados = rows(data.CdsCanc, "ANULA_PROC", "ANULA_NAOPROC");
    for (const MarkedPayable& p : kMarkedPayables) {
        SCOPED_TRACE(p.rproc ? p.rproc : "NULL");
        EXPECT_EQ(of(pagos, p.nempg), (QStringList{p.paidProc, p.paidNaoProc}));
        EXPECT_EQ(of(cancelados, p.nempg), (QStringList{p.cancelledProc, p.cancelledNaoProc}));
    }

    Modelo23Report printed(data);
    // The subtotals are read from named elements of the laid-out pages, as printed.
    const report::RenderedReport r = printed.report().layout();
    // Demo totals plus the three payables: paid processed 18.750 + 40.000 + 1.250 = 60.000; paid
    // unprocessed 2.150 + 700 + 420 = 3.270; cancelled processed 22.300 + 250 = 22.550; cancelled
    // unprocessed 5.400 + 300 + 80 = 5.780.
    const QList<QPair<QString, QString>> totals = {
        {"subPagosProc", "60.000,00"},      {"subPagosNaoProc", "3.270,00"},
        {"subCanceladosProc", "22.550,00"}, {"subCanceladosNaoProc", "5.780,00"},
    };
    for (const auto& [name, value] : totals)
        EXPECT_EQ(demonstratives_test::named(r, name), QStringList{value}) << name.toStdString();
}
