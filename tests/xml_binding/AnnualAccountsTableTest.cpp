// The annual-accounts binding tables: counts per annex family against those the
// schema documents state, the envelope's children, and that every type is reached.
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qolt::xml;

namespace {

struct FamilyCounts
{
    const char* family;
    int elementTypes;
    int listTypes;
    int complexChildren;
    int textLeaves;
    int uint32Leaves;
    int noteAttributes;
};

// Annex and table frames whose data types come with their own tables: the frame
// and an empty data type, one complex child and one text leaf each.
constexpr FamilyCounts frames(const char* family, int n)
{
    return {family, 2 * n, 0, n, n, 0, 0};
}

const FamilyCounts kExpected[] = {
    {"Remessa", 1, 0, 28, 3, 3, 0},
    {"Anexos01_02", 5, 1, 3, 28, 0, 0},
    frames("Anexos06_09", 4),
    frames("Anexos10_11", 2),
    frames("Anexo12", 1),
    frames("Anexo13", 1),
    frames("Anexos14_15", 2),
    frames("Anexos16_19", 4),
    frames("Quadros", 12),
};

} // namespace

TEST(AnnualAccountsTable, CountsPerFamily)
{
    const auto rows = XSD_VodadoAnuais::BindingTable();
    XsdCounts sum;
    for (const FamilyCounts& f : kExpected) {
        const XsdCounts c = CountRows(rows, f.family);
        EXPECT_EQ(c.elementTypes, f.elementTypes) << f.family;
        EXPECT_EQ(c.listTypes, f.listTypes) << f.family;
        EXPECT_EQ(c.complexChildren, f.complexChildren) << f.family;
        EXPECT_EQ(c.textLeaves, f.textLeaves) << f.family;
        EXPECT_EQ(c.uint32Leaves, f.uint32Leaves) << f.family;
        EXPECT_EQ(c.int64Leaves, 0) << f.family;
        EXPECT_EQ(c.noteAttributes, f.noteAttributes) << f.family;
        sum.elementTypes += c.elementTypes;
        sum.listTypes += c.listTypes;
    }
    // No rows outside the families above.
    const XsdCounts all = CountRows(rows);
    EXPECT_EQ(all.elementTypes, sum.elementTypes);
    EXPECT_EQ(all.listTypes, sum.listTypes);
}

TEST(AnnualAccountsTable, EnvelopeChildrenInSchemaOrder)
{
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
    QSet<QString> declared;
    for (const XsdRow& row : rows) {
        if (row.kind == XsdRowKind::Type || row.kind == XsdRowKind::List) {
            EXPECT_FALSE(declared.contains(row.owner)) << row.owner;
            declared.insert(row.owner);
        }
    }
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
    for (const QString& type : declared)
        EXPECT_TRUE(reached.contains(type)) << type.toStdString();
}
