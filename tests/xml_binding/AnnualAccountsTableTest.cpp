// The annual-accounts binding tables: counts per annex family against those the
// schema documents state, the envelope's children, and that every type is reached.
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.h"

#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace qolt::xml;

namespace {

// One family's expected figures, compared field by field with what CountRows reports for that
// family name; int64 leaves are not listed because every family is expected to have none.
struct FamilyCounts
{
    const char* family;
    int elementTypes;     // statement-line types included
    int listTypes;
    int withComplex;      // element types that register children when constructed
    int complexChildren;  // statement lines and list elements included
    int textLeaves;
    int uint32Leaves;
    int noteAttributes;
};

// The columns add up to the whole-set totals checked further down, e.g. element types
// 1+5+22+7+75+60+234+109+65 = 578 and list types 1+14+3+1+8+23 = 50, so the two tests agree only
// while every family is listed here.
const FamilyCounts kExpected[] = {
    {"Remessa", 1, 0, 1, 28, 3, 3, 0},
    {"Anexos01_02", 5, 1, 3, 3, 28, 0, 0},
    {"Anexos06_09", 22, 14, 18, 18, 55, 0, 0},
    {"Anexos10_11", 7, 3, 5, 5, 11, 0, 0},
    {"Anexo12", 75, 0, 6, 74, 173, 0, 69},
    {"Anexo13", 60, 0, 5, 59, 83, 0, 55},
    {"Anexos14_15", 234, 1, 9, 232, 387, 0, 223},
    {"Anexos16_19", 109, 8, 15, 125, 181, 1, 87},
    {"Quadros", 65, 23, 42, 127, 178, 3, 2},
};

// Rows of one type of a given kind.
int rowsOf(const char* type, XsdRowKind kind)
{
    int n = 0;
    // Scans the whole table on every call, so a misspelt type name gives 0 rather than a failure.
    for (const XsdRow& row : XSD_VodadoAnuais::BindingTable())
        n += (row.kind == kind && QLatin1String(row.owner) == QLatin1String(type)) ? 1 : 0;
    return n;
}

} // namespace

TEST(AnnualAccountsTable, CountsPerFamily)
{
    const auto rows = XSD_VodadoAnuais::BindingTable();
    XsdCounts sum;
    for (const FamilyCounts& f : kExpected) {
        const XsdCounts c = CountRows(rows, f.family);
        EXPECT_EQ(c.elementTypes, f.elementTypes) << f.family;
        EXPECT_EQ(c.listTypes, f.listTypes) << f.family;
        EXPECT_EQ(c.typesWithComplexChildren, f.withComplex) << f.family;
        EXPECT_EQ(c.complexChildren, f.complexChildren) << f.family;
        EXPECT_EQ(c.textLeaves, f.textLeaves) << f.family;
        EXPECT_EQ(c.uint32Leaves, f.uint32Leaves) << f.family;
        EXPECT_EQ(c.int64Leaves, 0) << f.family;
        EXPECT_EQ(c.noteAttributes, f.noteAttributes) << f.family;
        // Only the two type counts are summed, because they are all the whole-table comparison
        // below uses; rows in a family missing from kExpected make those totals exceed the sums.
        sum.elementTypes += c.elementTypes;
        sum.listTypes += c.listTypes;
    }
    // No rows outside the families above.
    const XsdCounts all = CountRows(rows);
    EXPECT_EQ(all.elementTypes, sum.elementTypes);
    EXPECT_EQ(all.listTypes, sum.listTypes);
}

// The totals of the whole set as its description states them.
TEST(AnnualAccountsTable, TheWholeSetHasItsStatedTotals)
{
    // 628 equals the 578 element types plus the 50 list types, and 436 note attributes is
    // 69+55+223+87+2 from the family rows.
    const XsdCounts all = CountRows(XSD_VodadoAnuais::BindingTable());
    EXPECT_EQ(all.types(), 628);
    EXPECT_EQ(all.elementTypes, 578);
    EXPECT_EQ(all.listTypes, 50);
    EXPECT_EQ(all.typesWithComplexChildren, 104);
    EXPECT_EQ(all.complexChildren, 671);
    EXPECT_EQ(all.textLeaves, 1099);
    EXPECT_EQ(all.uint32Leaves, 7);
    EXPECT_EQ(all.int64Leaves, 0);
    EXPECT_EQ(all.noteAttributes, 436);
}

// A statement block is flat: its lines are Note rows and its values Text rows, with no Child rows
// at all.
TEST(AnnualAccountsTable, StatementBlocksHaveTheirLinesAndValues)
{
    const struct
    {
        const char* block;
        int lines;
        int values;
    } blocks[] = {
        {"BlocoAReceitasA12Tipo", 30, 58}, {"BlocoADespesasA12Tipo", 21, 60},
        {"BlocoBA12Tipo", 9, 30},          {"BlocoCA12Tipo", 9, 24},
        {"BlocoAIngressosA13Tipo", 23, 20}, {"BlocoADispendiosA13Tipo", 23, 34},
        {"BlocoBA13Tipo", 9, 28},
        {"BlocoAA14Tipo", 106, 190},        {"BlocoBA14Tipo", 7, 8},
        {"BlocoCA14Tipo", 10, 16},          {"BlocoAA15Tipo", 96, 154},
        {"BlocoBA15Tipo", 4, 8},            {"BlocoAA18Tipo", 9, 16},
        {"BlocoBA18Tipo", 14, 20},          {"BlocoCA18Tipo", 29, 56},
        {"BlocoDA18Tipo", 4, 6},            {"BlocoEA18Tipo", 31, 29},
    };
    for (const auto& b : blocks) {
        EXPECT_EQ(rowsOf(b.block, XsdRowKind::Note), b.lines) << b.block;
        EXPECT_EQ(rowsOf(b.block, XsdRowKind::Text), b.values) << b.block;
        EXPECT_EQ(rowsOf(b.block, XsdRowKind::Child), 0) << b.block;
    }
    EXPECT_EQ(rowsOf("UnidadeA09Tipo", XsdRowKind::Text), 25);
    // Blocks of thirteen months: complex children only.
    for (const char* block : {"BlocoAQ08Tipo", "BlocoBQ08Tipo", "BlocoCQ08Tipo", "BlocoAQ09Tipo", "BlocoBQ09Tipo"}) {
        EXPECT_EQ(rowsOf(block, XsdRowKind::Child), 13) << block;
        EXPECT_EQ(rowsOf(block, XsdRowKind::Text), 0) << block;
    }
    EXPECT_EQ(rowsOf("AnexoDados19DadosTipo", XsdRowKind::Text), 17);
}

TEST(AnnualAccountsTable, EnvelopeChildrenInSchemaOrder)
{
    // Six envelope leaves, then sixteen annexes (03 to 05 absent), then twelve tables zero-padded
    // by arg, e.g. 7 gives "quadro07"; that is 34 tags, matching Remessa's 28 complex children and
    // 3 text plus 3 unsigned leaves.
    QStringList expected{"codigoOrgao", "cpfGestor", "tipoRemessa", "ano", "dataCriacao", "sistemaGerador"};
    for (const char* n : {"01", "02", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19"})
        expected << QStringLiteral("anexo") + QLatin1String(n);
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("quadro%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(ChildTags(XSD_VodadoAnuais::BindingTable(), "Remessa"), expected);
}

TEST(AnnualAccountsTable, EveryTypeIsReachedFromTheEnvelopeAndDeclaredOnce)
{
    const auto rows = XSD_VodadoAnuais::BindingTable();
    // Type and List rows each declare their owner; a second declaration of the same owner fails
    // the expectation.
    QSet<QString> declared;
    for (const XsdRow& row : rows) {
        if (row.kind == XsdRowKind::Type || row.kind == XsdRowKind::List) {
            EXPECT_FALSE(declared.contains(row.owner)) << row.owner;
            declared.insert(row.owner);
        }
    }
    // Fixed point over Child and List edges: passes repeat until one adds nothing, so the order of
    // rows in the table does not matter, and the loop ends because the set only grows.
    QSet<QString> reached{"Remessa"};
    bool grew = true;
    while (grew) {
        grew = false;
        for (const XsdRow& row : rows) {
            const bool edge = row.kind == XsdRowKind::Child || row.kind == XsdRowKind::List;
            if (edge && reached.contains(row.owner) && !reached.contains(row.type)) {
                reached.insert(row.type);
                grew = true;
            }
        }
    }
    // Only declared types are checked; a type named by an edge but never declared is not reported
    // here.
    for (const QString& type : declared)
        EXPECT_TRUE(reached.contains(type)) << type.toStdString();
}

namespace {

// Checks that the children of an element of the given type follow the order of
// the type's table lines, and descends into its complex children.
void expectTableOrder(const QDomElement& element, const QString& type)
{
    const auto rows = XSD_VodadoAnuais::BindingTable();
    int last = -1;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        int position = -1;
        QString childType;
        // Every matching row is scanned and the last one wins, so a tag listed twice for an owner
        // takes its later position.
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const XsdRow& row = rows[i];
            if (QLatin1String(row.owner) != type || QLatin1String(row.tag) != child.tagName())
                continue;
            // These kinds mark the start and end of types and families, so they are not children.
            if (row.kind == XsdRowKind::Family || row.kind == XsdRowKind::Type || row.kind == XsdRowKind::End)
                continue;
            position = i;
            // Note and Text rows leave childType empty, so leaves and statement lines are not
            // descended into.
            if (row.kind == XsdRowKind::Child || row.kind == XsdRowKind::List)
                childType = QLatin1String(row.type);
        }
        ASSERT_GE(position, 0) << child.tagName().toStdString() << " is no child of " << type.toStdString();
        // Greater-or-equal rather than greater, so repeated siblings with one tag, such as list
        // items, all share one position and pass.
        EXPECT_GE(position, last) << child.tagName().toStdString() << " out of order in " << type.toStdString();
        last = position;
        if (!childType.isEmpty())
            expectTableOrder(child, childType);
    }
}

} // namespace

TEST(AnnualAccountsTable, GoldenDocumentsFollowTheTableOrder)
{
    for (const char* name : {"anexos01_02.xml", "anexos06_09.xml", "anexos10_11.xml", "anexo12.xml", "anexo13.xml",
                             "anexos14_15.xml", "anexos16_19.xml", "quadros.xml"}) {
        // QOLT_TEST_DATA_DIR is a string literal joined to the path before QStringLiteral sees it.
        QFile f(QStringLiteral(QOLT_TEST_DATA_DIR "/xml_binding/golden/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        QDomDocument dom;
        ASSERT_TRUE(dom.setContent(&f)) << name;
        SCOPED_TRACE(name);
        // The root is bound to Remessa by assumption; its own tag is not checked, only its
        // descendants.
        expectTableOrder(dom.documentElement(), QStringLiteral("Remessa"));
    }
}
