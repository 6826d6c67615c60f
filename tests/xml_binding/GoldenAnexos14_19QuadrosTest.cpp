// Annexes 14 to 19 and the tables quadro01 to quadro12, every child filled in
// table order by a walk that the binding tables themselves generate: one fill
// function per binding type, calling that type's own accessors (a child's read,
// a leaf's write, a line's note number, two items of every list). The walk
// touches children in table order, so the document must match the golden file
// written from the element tables line for line.
#include "GoldenSupport.h"

#include <gtest/gtest.h>

namespace walk {
using namespace XSD_VodadoAnuais;

struct Values
{
    golden::Counter text;
    quint32 note = 0;
    quint32 number = 2000;
};

// ---- every fill function declared, so any type may reach any other
#define XSD_FAMILY(name)
#define XSD_TYPE(T) void fill(const TXML##T& node, Values& v);
#define XSD_END(T)
#define XSD_CHILD(P, tag, T)
#define XSD_TEXT(P, tag)
#define XSD_UINT(P, tag)
#define XSD_INT64(P, tag)
#define XSD_NOTE(P, tag)
#define XSD_REPEATED(P, tag, ItemT)
#define XSD_LIST(T, itemTag, ItemT) void fill(const TXML##T& node, Values& v);
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.tables"
#include "UndefTableMacros.inc"

// ---- their bodies: the type's children in table order
#define XSD_FAMILY(name)
#define XSD_TYPE(T) void fill([[maybe_unused]] const TXML##T& node, [[maybe_unused]] Values& v) {
#define XSD_END(T) }
#define XSD_CHILD(P, tag, T) fill(node.tag(), v);
#define XSD_TEXT(P, tag) node.Set_##tag(v.text());
#define XSD_UINT(P, tag) node.Set_##tag(++v.number);
#define XSD_INT64(P, tag) node.Set_##tag(++v.number);
#define XSD_NOTE(P, tag) node.tag().Set_numeroNota(++v.note);
#define XSD_REPEATED(P, tag, ItemT) fill(node.tag().Add(), v); fill(node.tag().Add(), v);
#define XSD_LIST(T, itemTag, ItemT)                                                       \
    void fill(const TXML##T& node, Values& v)                                             \
    {                                                                                     \
        fill(node.Add(), v);                                                              \
        fill(node.Add(), v);                                                              \
    }
#include "xml_binding/annual_accounts/XSD_VodadoAnuais.tables"
#include "UndefTableMacros.inc"

} // namespace walk

namespace {

// The text of a new document after `fill` walked the annexes or tables it names
// (fill(remessa, values)); `notes` receives the number of note numbers written.
template<class Fill>
QString walked(Fill fill, quint32* notes = nullptr)
{
    golden::Document d;
    walk::Values v;
    fill(d.remessa, v);
    if (notes)
        *notes = v.note;
    return d.doc.XMLText();
}

} // namespace

TEST(GoldenDocument, Annexes14And15)
{
    quint32 notes = 0;
    const QString text = walked(
        [](const XSD_VodadoAnuais::IXMLRemessa& r, walk::Values& v) {
            walk::fill(r.anexo14(), v);
            walk::fill(r.anexo15(), v);
        },
        &notes);
    EXPECT_EQ(notes, 223u); // 106 + 7 + 10 lines of annex 14, 96 + 4 of annex 15
    EXPECT_EQ(text, golden::expected("anexos14_15.xml"));
}

TEST(GoldenDocument, Annexes16To19)
{
    quint32 notes = 0;
    const QString text = walked(
        [](const XSD_VodadoAnuais::IXMLRemessa& r, walk::Values& v) {
            walk::fill(r.anexo16(), v);
            walk::fill(r.anexo17(), v);
            walk::fill(r.anexo18(), v);
            walk::fill(r.anexo19(), v);
        },
        &notes);
    EXPECT_EQ(notes, 87u); // the 9 + 14 + 29 + 4 + 31 lines of annex 18
    EXPECT_EQ(text, golden::expected("anexos16_19.xml"));
}

TEST(GoldenDocument, Tables01To12)
{
    const QString text = walked([](const XSD_VodadoAnuais::IXMLRemessa& r, walk::Values& v) {
        walk::fill(r.quadro01(), v);
        walk::fill(r.quadro02(), v);
        walk::fill(r.quadro03(), v);
        walk::fill(r.quadro04(), v);
        walk::fill(r.quadro05(), v);
        walk::fill(r.quadro06(), v);
        walk::fill(r.quadro07(), v);
        walk::fill(r.quadro08(), v);
        walk::fill(r.quadro09(), v);
        walk::fill(r.quadro10(), v);
        walk::fill(r.quadro11(), v);
        walk::fill(r.quadro12(), v);
    });
    EXPECT_EQ(text, golden::expected("quadros.xml"));
}
