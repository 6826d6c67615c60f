// The edges of the court exports' rules: every group of the Anexo 12 lines
// around the revenue and expenditure limits, every table of the Anexo 11
// lines in and next to the lists the court's form names, the bimesters in
// which Anexo 16 runs, and the Anexo 05 fields next to the two with a rule
// of their own. One small datapacket per case table, every line with the
// same recognisable amounts, so that a line sent down the wrong branch shows
// in its columns.
#include "CourtExportFixtures.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/ExportarAnexo05.h"
#include "court_db_export/ExportarAnexo11.h"
#include "court_db_export/ExportarAnexo12.h"
#include "court_db_export/ExportarAnexo16.h"
#include "court_db_export/LineCodeMap.h"
#include "platform/money/Decimal.h"

#include <QHash>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::writeDatapacket;

namespace {


class CourtExportBoundaries : public CourtExportTest {
protected:
    // The bimester's rows of `table` keyed by `keyColumn` (-1 for none), each
    // column as a whole amount text ("3") or "NULL".
    QHash<int, QStringList> rowsOf(const QString& table, const QString& keyColumn, const QStringList& columns,
                                   const QString& bimRef = QStringLiteral("201603"))
    {
        return courtRowsByKey(karuPath, table, keyColumn, columns, bimRef, amount);
    }

    int count(const QString& table, const QString& bimRef)
    {
        CourtDatabase check(karuPath);
        return check.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE bimreferencia = ?").arg(table), {bimRef})
            .toInt();
    }

    static QString amount(const QVariant& v)
    {
        if (!v.isValid() || v.isNull())
            return QStringLiteral("NULL");
        const Decimal d = v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                                         : Decimal::parse(v.toString());
        return d.toString(d.rounded(0) == d ? 0 : 2);
    }
};

// ------------------------------------------------------------------ Anexo 12

// Groups up to 7 and 80, 81 reach the main table; 5 to 7, 80 and 81 are the
// expenditure blocks. Each group stands on its own line, every line with
// prev_inicial 1 .. perc 7, on a page beside those of the auxiliary tables.
TEST_F(CourtExportBoundaries, Anexo12GroupsAroundTheRevenueAndExpenditureLimits)
{
    enum Kind { Revenue, Expenditure, NotFound };
    const struct {
        int grupo;
        Kind kind;
    } cases[] = {
        {0, Revenue},      {1, Revenue},      {4, Revenue},      // the revenue blocks up to 4
        {5, Expenditure},  {6, Expenditure},  {7, Expenditure},  // the first and last expenditure block
        {8, NotFound},     {79, NotFound},                       // filtered out of the main table
        {80, Expenditure}, {81, Expenditure},                    // the two blocks above 7
        {82, NotFound},
    };
    // Fields 1 to 9 read lines 1 to 9, fields 10 to 15 lines 20 to 25.
    QList<int> fields;
    QList<QVariantList> rows;
    for (const auto& c : cases) {
        const int field = fields.size() + 1;
        const int ordem = *campoAnexo12().lineOf(field);
        fields << field;
        // Pages 7 and 11, beside the auxiliary tables' pages 8 to 10.
        const int pagina = field % 2 ? 7 : 11;
        rows << QVariantList{c.grupo, ordem, pagina, QStringLiteral("Grupo %1").arg(c.grupo), "1", "2", "3", "4", "5",
                             "6", "7"};
    }
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO12_AUX.XML"), fixtures::rreoAnexo12AuxColumns(), rows);

    ASSERT_TRUE(ExportarAnexo12(run));

    // inicial, previsao, ateobimestre, porcentagem, rpnp, Liquidadas, PercentualLiquidado
    const QHash<int, QStringList> stored =
        rowsOf(QStringLiteral("TABANEXO12MOVIMENTO"), QStringLiteral("campo"),
               {"inicial", "previsao", "ateobimestre", "porcentagem", "rpnp", "LiquidadasAteoBimestre",
                "PercentualLiquidadoAteoBimestre"});
    const QStringList expected[] = {
        {"1", "2", "6", "7", "5", "0", "0"},  // revenue: acumulada and perc
        {"1", "2", "3", "4", "5", "6", "7"},  // expenditure: periodo, perc_emp, acumulada, perc
        {"0", "0", "0", "0", "0", "0", "0"},  // not found
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(stored.value(fields[i]), expected[cases[i].kind]) << "group " << cases[i].grupo;
    for (const char* table : {"tabAnexo12RNPInscritosDisponibilidadeCaixa", "tabAnexo12ControleRPNIDisponibilidadeCaixa",
                              "tabAnexo12ControlePercentualMinimo"})
        EXPECT_EQ(count(QString::fromLatin1(table), QStringLiteral("201603")), 0) << table;
}

// ------------------------------------------------------------------ Anexo 11

// The table of a line decides its columns: 13, 14, the lists 2, 7, 8 and 6,
// 10, 12, and every table beside them takes the rule of any other table.
TEST_F(CourtExportBoundaries, Anexo11TablesInAndBesideTheNamedLists)
{
    enum Rule { Quadro13, Quadro14, Quadros2_7_8, Quadros6_10_12, Other };
    const struct {
        int quadro;
        Rule rule;
    } cases[] = {
        {1, Other},           {2, Quadros2_7_8},    {3, Other},           {5, Other},
        {6, Quadros6_10_12},  {7, Quadros2_7_8},    {8, Quadros2_7_8},    {9, Other},
        {10, Quadros6_10_12}, {11, Other},          {12, Quadros6_10_12}, {13, Quadro13},
        {14, Quadro14},       {15, Other},
    };
    QList<int> fields;
    QList<QVariantList> rows;
    for (const auto& c : cases) {
        const int field = fields.size() + 1;
        fields << field;
        // QUADRO SEQ NOME PREV_INICIAL PREV_ATUAL PERIODO ACUMULADO PERCENTUAL LINHAMA LINHARR BIM UNIDADE
        // RESTOS EMPENHADO_ACUM EMPENHADO_PER PERCENTUAL_EMP
        rows << QVariantList{c.quadro, *campoAnexo11().lineOf(field), QStringLiteral("Quadro %1").arg(c.quadro),
                             1.0, 2.0, 3.0, 4.0, 5.0, 0, 0, 3, 1, 6.0, 7.0, 8.0, 9.0};
    }
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO08.XML"), fixtures::rreoAnexo08Columns(), rows);

    ASSERT_TRUE(ExportarAnexo11(run));

    const QHash<int, QStringList> stored =
        rowsOf(QStringLiteral("TABANEXO11MOVIMENTO"), QStringLiteral("Campo"),
               {"Inicial", "Atualizada", "ateoBimestre", "RPNP", "Percentual", "DespesasLiquidadasAteoBimestre",
                "DespesasLiquidadasPercentual", "Cancelado"});
    const QStringList expected[] = {
        {"1", "2", "3", "6", "5", "0", "0", "4"},     // 13: the period's value, the accumulated one cancelled
        {"1", "2", "4", "6", "5", "0", "0", "0"},     // 14
        {"1", "2", "4", "6", "5", "0", "0", "NULL"},  // 2, 7, 8: no cancellations
        {"1", "2", "7", "6", "9", "4", "5", "0"},     // 6, 10, 12: committed, liquidated and its percentage
        {"1", "2", "4", "6", "5", "0", "0", "0"},     // any other table
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(stored.value(fields[i]), expected[cases[i].rule]) << "table " << cases[i].quadro;
}

// ------------------------------------------------------------------ Anexo 16

// The semester's export runs in the third and the sixth bimester only; the
// court field list's numbers below 1 and above 45 give a row with the key only.
TEST_F(CourtExportBoundaries, Anexo16OnlyInTheLastBimesterOfEachSemester)
{
    {
        CourtDatabase db(karuPath);
        db.execute(QStringLiteral("INSERT INTO tabanexo16campos (CAMPO) VALUES (0)"));
    }
    const struct {
        int bimester;
        bool exports;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, false}, {5, false}, {6, true}};
    int expectedSteps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bimester);
        run.bimester = c.bimester;
        const QString bimRef = QStringLiteral("20160%1").arg(c.bimester);
        dialogs.clear();

        EXPECT_EQ(ExportarAnexo16(run), c.exports);

        EXPECT_TRUE(dialogs.shown().isEmpty());  // nothing held the semester yet
        if (c.exports) {
            ++expectedSteps;
            EXPECT_EQ(count(QStringLiteral("TABANEXO16MOVIMENTO"), bimRef), 46);
            const QHash<int, QStringList> rows = rowsOf(QStringLiteral("TABANEXO16MOVIMENTO"), QStringLiteral("campo"),
                                                        {"SaldoExercAnt", "SaldoAte1Quad", "SaldoAte2Quad"}, bimRef);
            EXPECT_EQ(rows.value(-1), (QStringList{"NULL", "NULL", "NULL"}));  // CAMPO 0: the key only
            EXPECT_EQ(rows.value(44), (QStringList{"0", "0", "0"}));
            EXPECT_NE(rows.value(1), (QStringList{"0", "0", "0"}));  // field 1 reads ORDEM 1
        } else {
            EXPECT_EQ(count(QStringLiteral("TABANEXO16MOVIMENTO"), bimRef), 0);
        }
        EXPECT_EQ(steps, expectedSteps);
    }
}

// ------------------------------------------------------------------ Anexo 05

// Only field 13 falls back on line 11 and only field 22 on the fiscal target:
// their neighbours without a line get zeros.
TEST_F(CourtExportBoundaries, Anexo05FallbacksBelongToFields13And22Only)
{
    {
        CourtDatabase db(karuPath);
        db.execute(QStringLiteral("INSERT INTO tabanexo05campos (campo) VALUES (23)"));
    }
    fixtures::writeRreoAnexo05(dataFolder, 3, {{11, QStringLiteral("Linha 11"), "1.50", "2.50", "3.50"}});
    fixtures::writeRreoAnexo05MetaFiscal(dataFolder, QStringLiteral("-9.00"));

    ASSERT_TRUE(ExportarAnexo05(run));

    const QHash<int, QStringList> rows = rowsOf(QStringLiteral("TABANEXO05MOVIMENTO"), QStringLiteral("campo"),
                                                {"em31dezanoanterior", "bimanterior", "bimatual"});
    const QStringList zeros{"0", "0", "0"};
    const QStringList line11{"1.50", "2.50", "3.50"};
    const struct {
        int campo;
        QStringList values;
    } cases[] = {
        {10, zeros}, {11, line11}, {12, zeros}, {13, line11}, {14, zeros},
        {21, zeros}, {22, {"0", "0", "-9"}},    {23, zeros},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows.value(c.campo), c.values) << "campo " << c.campo;
}

} // namespace
