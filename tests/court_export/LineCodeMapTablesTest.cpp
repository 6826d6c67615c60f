// Every row of every court export's line-code table, written out here from the
// court's field layout, compared with the program's tables in whole; then each
// export fed one datapacket whose every line carries its own number, so that a
// field read from a neighbouring line shows in the court database.
#include "CourtExportFixtures.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/ExportarAnexo03.h"
#include "court_db_export/ExportarAnexo06.h"
#include "court_db_export/ExportarAnexo11.h"
#include "court_db_export/ExportarAnexo12.h"
#include "court_db_export/ExportarAnexo15.h"
#include "court_db_export/ExportarAnexo16.h"
#include "court_db_export/LineCodeMap.h"
#include "platform/money/Decimal.h"

#include <QMap>
#include <optional>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::writeDatapacket;

namespace {

// One row of a table as the layout writes it: fields first to last read lines
// firstLine to lastLine.
struct Rows {
    int firstField;
    int lastField;
    int firstLine;
    int lastLine;
};

// The line of every field of a written table; a row whose two ranges differ in
// length is a mistake of the copy and fails the test that uses it.
QMap<int, int> expand(const QList<Rows>& table)
{
    QMap<int, int> lines;
    for (const Rows& r : table) {
        EXPECT_EQ(r.lastField - r.firstField, r.lastLine - r.firstLine) << "row from field " << r.firstField;
        for (int f = r.firstField; f <= r.lastField; ++f)
            lines.insert(f, r.firstLine + (f - r.firstField));
    }
    return lines;
}

const QList<Rows> kAnexo06 = {
    {1, 2, 1, 2},       {3, 5, 10, 12},     {6, 8, 20, 22},   {9, 9, 30, 30},   {10, 10, 33, 33},
    {11, 11, 38, 38},   {12, 14, 40, 42},   {15, 18, 50, 53}, {19, 21, 60, 62}, {22, 22, 70, 70},
    {23, 23, 80, 80},   {24, 24, 90, 90},   {25, 38, 150, 163}, {39, 39, 165, 165}, {40, 40, 170, 170},
    {41, 41, 180, 180}, {42, 42, 190, 190}, {43, 43, 200, 200},
};

const QList<Rows> kAnexo11 = {
    {1, 7, 1, 7},        {8, 13, 10, 15},     {14, 19, 20, 25},    {20, 25, 30, 35},    {26, 31, 40, 45},
    {32, 35, 49, 52},    {36, 50, 54, 68},    {51, 56, 70, 75},    {57, 75, 80, 98},    {76, 78, 100, 102},
    {79, 82, 105, 108},  {83, 86, 110, 113},  {87, 88, 115, 116},  {89, 89, 118, 118},  {90, 111, 120, 141},
    {112, 114, 143, 145}, {115, 120, 150, 155}, {121, 123, 160, 162}, {124, 130, 165, 171},
};

// Field 44 has no line.
const QList<Rows> kAnexo12 = {
    {1, 9, 1, 9},       {10, 15, 20, 25},   {16, 18, 30, 32},   {19, 19, 40, 40},   {20, 24, 50, 54},
    {25, 25, 60, 60},   {26, 26, 70, 70},   {27, 27, 80, 80},   {28, 28, 90, 90},   {29, 32, 100, 103},
    {33, 36, 110, 113}, {37, 37, 124, 124}, {38, 43, 130, 135}, {45, 45, 145, 145}, {46, 46, 150, 150},
    {47, 47, 155, 155}, {48, 48, 160, 160}, {49, 49, 170, 170}, {50, 50, 180, 180}, {51, 51, 190, 190},
    {52, 58, 401, 407}, {59, 59, 450, 450},
};

// "RGF_ANEXO02.XML" by ORDEM; fields 25 and 26 are the two lines 95, searched
// with their EXPORTAR mark, and fields 36 on read the other datapacket.
const QList<Rows> kAnexo16 = {
    {1, 7, 1, 7},       {8, 11, 20, 23},    {12, 12, 30, 30},   {13, 13, 40, 40},   {14, 14, 50, 50},
    {15, 15, 60, 60},   {16, 17, 70, 71},   {18, 18, 80, 80},   {19, 19, 85, 85},   {20, 24, 90, 94},
    {27, 29, 96, 98},   {30, 30, 100, 100}, {31, 31, 120, 120}, {32, 32, 130, 130}, {33, 33, 140, 140},
    {34, 34, 150, 150}, {35, 35, 160, 160},
};

// "RGF_ANEXO02_PR.XML" by SEQ; field 44 has no line.
const QList<Rows> kAnexo16Pr = {{36, 43, 1, 8}, {45, 45, 9, 9}};

// Anexo 03: court field code to SEQ; "26" has no line.
const QList<QPair<QString, int>> kAnexo03 = {
    {"1", 1},     {"11", 2},    {"116", 3},   {"117", 5},   {"118", 4},   {"119", 6},  {"1191", 7},
    {"12", 8},    {"13", 9},    {"14", 10},   {"15", 11},   {"16", 12},   {"17", 13},  {"1706", 14},
    {"1707", 15}, {"1708", 16}, {"1709", 17}, {"1710", 18}, {"1711", 19}, {"1712", 20}, {"1713", 21},
    {"18", 22},   {"2", 30},    {"22", 34},   {"24", 37},   {"25", 38},   {"3", 45},
};

// Anexo 15: the fields whose line is not their own number.
const QMap<int, int> kAnexo15Own = {{11, 30}, {12, 50}, {13, 60}, {14, 60}, {15, 70}, {16, 80}, {17, 90}};

// Every field from 0 to two past the table's last one: the program's line, or
// none, against the written table.
void expectSameLines(const char* name, const LineCodeMap& map, const QList<Rows>& table)
{
    const QMap<int, int> expected = expand(table);
    ASSERT_FALSE(expected.isEmpty());
    for (int field = -1; field <= expected.lastKey() + 2; ++field) {
        const std::optional<int> line = map.lineOf(field);
        if (expected.contains(field))
            EXPECT_EQ(line.value_or(-1), expected.value(field)) << name << " field " << field;
        else
            EXPECT_FALSE(line.has_value()) << name << " field " << field << " has line " << line.value_or(-1);
    }
}

} // namespace

TEST(LineCodeMapTables, EveryFieldOfEveryMap)
{
    expectSameLines("Anexo 06", campoAnexo06(), kAnexo06);
    expectSameLines("Anexo 11", campoAnexo11(), kAnexo11);
    expectSameLines("Anexo 12", campoAnexo12(), kAnexo12);
    expectSameLines("Anexo 16", campoAnexo16(), kAnexo16);
    expectSameLines("Anexo 16 PR", campoAnexo16Pr(), kAnexo16Pr);
}

TEST(LineCodeMapTables, Anexo03EveryCode)
{
    QStringList codes;
    for (const auto& [campo, seq] : kAnexo03) {
        EXPECT_EQ(anexo03LineOf(campo).value_or(-1), seq) << "campo " << qPrintable(campo);
        EXPECT_EQ(anexo03LineOf(QLatin1Char(' ') + campo + QLatin1String("  ")).value_or(-1), seq) << "padded " << qPrintable(campo);
        codes << campo;
    }
    QStringList programCodes;
    for (const Anexo03Line& l : campoAnexo03())
        programCodes << QString::fromLatin1(l.campo);
    EXPECT_EQ(programCodes, codes);  // nothing more in the program's table, in the same order
    for (const char* none : {"26", "4", "0", "", "111", "1192", "19"})
        EXPECT_FALSE(anexo03LineOf(QString::fromLatin1(none)).has_value()) << none;
}

TEST(LineCodeMapTables, Anexo15EveryField)
{
    for (int field = 0; field <= 40; ++field)
        EXPECT_EQ(anexo15Line(field), kAnexo15Own.value(field, field)) << "field " << field;
}

namespace {

// The bimester's court rows of `table`: `valueColumn` by `keyColumn`, amounts
// as whole numbers ("NULL" for none).
class LineCodeMapExports : public CourtExportTest {
protected:
    QMap<int, QString> valuesOf(const QString& table, const QString& keyColumn, const QString& valueColumn)
    {
        CourtDatabase check(karuPath);
        const CourtRows rows = check.selectRows(
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE bimreferencia = ?").arg(keyColumn, valueColumn, table),
            {QStringLiteral("201603")});
        QMap<int, QString> out;
        for (int r = 0; r < rows.size(); ++r)
            out.insert(rows.value(r, 0).isValid() ? rows.value(r, 0).toInt() : -1, wholeNumber(rows.value(r, 1)));
        return out;
    }

    static QString wholeNumber(const QVariant& v)
    {
        if (!v.isValid() || v.isNull())
            return QStringLiteral("NULL");
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>().toString(0);
        return QString::number(qRound64(v.toDouble()));
    }

    // What each court field must hold: the number of its line, 0 without one.
    static QMap<int, QString> expectedValues(int lastField, const QMap<int, int>& lines, int offset = 0)
    {
        QMap<int, QString> out;
        for (int f = 1; f <= lastField; ++f)
            out.insert(f, QString::number(lines.contains(f) ? lines.value(f) + offset : 0));
        return out;
    }
};

const QVariant kNil;

} // namespace

TEST_F(LineCodeMapExports, Anexo06EveryFieldReadsItsLine)
{
    QList<QVariantList> rows;
    for (int ordem = 0; ordem <= 210; ++ordem)
        rows << QVariantList{ordem, QStringLiteral("Linha %1").arg(ordem), ordem, kNil, kNil, kNil, kNil, kNil, kNil, 3, 1};
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO06.XML"), fixtures::rreoAnexo06Columns(), rows);

    ASSERT_TRUE(ExportarAnexo06(run));

    QMap<int, int> lines = expand(kAnexo06);
    lines.remove(43);  // the typed primary-result target, not line 200
    EXPECT_EQ(valuesOf(QStringLiteral("TABANEXO06MOVIMENTO"), QStringLiteral("campo"),
                       QStringLiteral("ReceitaDotacaoAtualizada")),
              expectedValues(43, lines));
}

TEST_F(LineCodeMapExports, Anexo11EveryFieldReadsItsLine)
{
    QList<QVariantList> rows;
    for (int seq = 0; seq <= 180; ++seq)
        rows << QVariantList{1, seq, QStringLiteral("Linha %1").arg(seq), seq, kNil, kNil, kNil, kNil, kNil, kNil, 3, 1, kNil, kNil, kNil, kNil};
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO08.XML"), fixtures::rreoAnexo08Columns(), rows);

    ASSERT_TRUE(ExportarAnexo11(run));

    CourtDatabase check(karuPath);
    const CourtRows stored = check.selectRows(
        QStringLiteral("SELECT Campo, Inicial FROM TABANEXO11MOVIMENTO WHERE BimReferencia = '201603'"));
    QMap<int, QString> values;
    for (int r = 0; r < stored.size(); ++r)
        values.insert(stored.value(r, 0).toInt(), wholeNumber(stored.value(r, 1)));
    EXPECT_EQ(values, expectedValues(130, expand(kAnexo11)));
}

TEST_F(LineCodeMapExports, Anexo12EveryFieldReadsItsLine)
{
    QList<QVariantList> rows;
    for (int ordem = 0; ordem <= 460; ++ordem)
        rows << QVariantList{1, ordem, 1, QStringLiteral("Linha %1").arg(ordem), ordem, kNil, kNil, kNil, kNil, kNil, kNil};
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO12_AUX.XML"), fixtures::rreoAnexo12AuxColumns(), rows);

    ASSERT_TRUE(ExportarAnexo12(run));

    EXPECT_EQ(valuesOf(QStringLiteral("TABANEXO12MOVIMENTO"), QStringLiteral("campo"), QStringLiteral("inicial")),
              expectedValues(59, expand(kAnexo12)));
}

// The auxiliary tables number only two lines of their page each.
TEST_F(LineCodeMapExports, Anexo12AuxiliaryTablesNumberTheirTwoLines)
{
    const struct {
        const char* table;
        int pagina;
        QMap<int, int> campoOf;  // ORDEM to campo; other lines none
    } tables[] = {
        {"tabAnexo12RNPInscritosDisponibilidadeCaixa", 8, {{201, 2}, {250, 7}}},
        {"tabAnexo12ControleRPNIDisponibilidadeCaixa", 9, {{260, 1}, {300, 7}}},
        {"tabAnexo12ControlePercentualMinimo", 10, {{301, 1}, {350, 8}}},
    };
    // Every page holds the numbered lines of all three and their neighbours.
    const QList<int> ordens = {200, 201, 202, 249, 250, 251, 259, 260, 261, 299, 300, 301, 302, 349, 350, 351};
    QList<QVariantList> rows;
    for (const auto& t : tables)
        for (int ordem : ordens)
            rows << QVariantList{90, ordem, t.pagina, QStringLiteral("L%1").arg(ordem), t.pagina * 1000 + ordem,
                                 kNil, kNil, kNil, kNil, kNil, kNil};
    writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO12_AUX.XML"), fixtures::rreoAnexo12AuxColumns(), rows);

    ASSERT_TRUE(ExportarAnexo12(run));

    CourtDatabase check(karuPath);
    for (const auto& t : tables) {
        const QString initial = t.pagina == 8 ? QStringLiteral("Inscritos") : QStringLiteral("SaldoInicial");
        const CourtRows stored = check.selectRows(
            QStringLiteral("SELECT %1, campo FROM %2 WHERE bimreferencia = '201603'").arg(initial, QLatin1String(t.table)));
        QMap<int, QString> campoByOrdem;
        for (int r = 0; r < stored.size(); ++r) {
            const QVariant campo = stored.value(r, 1);
            campoByOrdem.insert(wholeNumber(stored.value(r, 0)).toInt() - t.pagina * 1000,
                                campo.isValid() && !campo.isNull() ? campo.toString() : QStringLiteral("NULL"));
        }
        QMap<int, QString> expected;
        for (int ordem : ordens)
            expected.insert(ordem, t.campoOf.contains(ordem) ? QString::number(t.campoOf.value(ordem))
                                                             : QStringLiteral("NULL"));
        EXPECT_EQ(campoByOrdem, expected) << t.table;
    }
}

TEST_F(LineCodeMapExports, Anexo15EveryFieldReadsItsLine)
{
    QList<QVariantList> rows;
    for (int seq = 0; seq <= 100; ++seq)
        rows << QVariantList{seq, QStringLiteral("Linha %1").arg(seq), kNil, 1000 + seq, seq};
    writeDatapacket(dataFolder, QStringLiteral("RGF_ANEXO01_PRINT.XML"), fixtures::rgfAnexo01PrintColumns(), rows);

    ASSERT_TRUE(ExportarAnexo15(run));

    QMap<int, QString> expected;
    for (int f = 1; f <= 18; ++f)
        expected.insert(f, QString::number(f == 14 ? 1060 : kAnexo15Own.value(f, f)));  // 14: line 60's forecast
    EXPECT_EQ(valuesOf(QStringLiteral("TABANEXO15MOVIMENTO"), QStringLiteral("Anexo15_Campos_idAnexo15_campos"),
                       QStringLiteral("liquidadas")),
              expected);
}

TEST_F(LineCodeMapExports, Anexo16EveryFieldReadsItsLine)
{
    QList<QVariantList> rgf;
    for (int ordem = 0; ordem <= 170; ++ordem)
        rgf << QVariantList{ordem, kNil, QStringLiteral("Linha %1").arg(ordem), ordem, kNil, kNil, kNil, 1, 1};
    rgf << QVariantList{95, QStringLiteral("FGTS"), QStringLiteral("FGTS"), 9500, kNil, kNil, kNil, 1, 1};
    writeDatapacket(dataFolder, QStringLiteral("RGF_ANEXO02.XML"), fixtures::rgfAnexo02Columns(), rgf);
    QList<QVariantList> pr;
    for (int seq = 0; seq <= 12; ++seq)
        pr << QVariantList{seq, QStringLiteral("Linha %1").arg(seq), 1000 + seq, kNil, kNil};
    writeDatapacket(dataFolder, QStringLiteral("RGF_ANEXO02_PR.XML"), fixtures::rgfAnexo02PrColumns(), pr);

    ASSERT_TRUE(ExportarAnexo16(run));

    QMap<int, QString> expected = expectedValues(45, expand(kAnexo16));
    for (auto [field, seq] : expand(kAnexo16Pr).asKeyValueRange())
        expected.insert(field, QString::number(1000 + seq));
    expected.insert(25, QStringLiteral("9500"));  // line 95 marked "FGTS"
    expected.insert(26, QStringLiteral("95"));    // line 95 without a mark
    EXPECT_EQ(valuesOf(QStringLiteral("TABANEXO16MOVIMENTO"), QStringLiteral("campo"), QStringLiteral("SaldoExercAnt")),
              expected);
}
