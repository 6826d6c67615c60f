#pragma once
// Declarative binding tables.
//
// A document set (one court schema) is declared as a table file of macro lines,
// one line per child in schema order; the file is the single source of every
// tag's spelling and every type's shape. The set's header expands it into
// classes and its source file into the accessors and a description of the rows:
//
//   // XSD_Example.h                              // XSD_Example.cpp
//   #include "platform/xml/XmlBindingTable.h"     #include "XSD_Example.h"
//   namespace XSD_Example {                       namespace XSD_Example {
//   #define XSD_TABLES "path/XSD_Example.tables"  #define XSD_TABLES "path/XSD_Example.tables"
//   #include "platform/xml/XmlBindingDeclare.inc" #include "platform/xml/XmlBindingDefine.inc"
//   #undef XSD_TABLES                             #undef XSD_TABLES
//   }                                             }
//
// The lines of a table (T, P, ItemT: schema type names such as Anexo02Tipo; the
// class is TXML<T>, and IXML<T> names the same type as its interface):
//
//   XSD_FAMILY(name)            the lines below belong to this group (e.g. an annex)
//   XSD_TYPE(T) ... XSD_END(T)  an element type TXML<T>; between them its children:
//   XSD_CHILD(P, tag, T)          complex child, read tag() returns TXML<T>
//   XSD_TEXT(P, tag)              text leaf: tag() / Set_tag(const QString&)
//   XSD_UINT(P, tag)              unsigned 32-bit leaf: tag() / Set_tag(quint32)
//   XSD_INT64(P, tag)             signed 64-bit leaf: tag() / Set_tag(qint64)
//   XSD_INT64_AS(P, name, "tag")  the same for a tag that is not a C++ name (a letter
//                                 outside ASCII, UTF-8 in the literal): name() / Set_name
//   XSD_NOTE(P, tag)              statement line: a child of its own type
//                                 TXML<P>_<tag> holding only the attribute numeroNota
//                                 (numeroNota() / Set_numeroNota(quint32))
//   XSD_REPEATED(P, tag, ItemT)   items repeating directly under the parent: read
//                                 tag() returns the list TXML<ItemT>List over them
//   XSD_LIST(T, itemTag, ItemT) a list type TXML<T> of items itemTag (TXML<ItemT>):
//                                 Items(i), Add(), Insert(i), Count()
//
// The parent's name on each child line is checked by the compiler: a line under
// the wrong type defines an accessor its class does not declare.
#include "platform/xml/XmlBinding.h"

#include <QStringList>
#include <span>

namespace qolt::xml {

enum class XsdRowKind { Family, Type, End, Child, Text, UInt32, Int64, Note, Repeated, List };

// One line of a binding table, as data: what tests and tools inspect.
struct XsdRow
{
    XsdRowKind kind;
    const char* owner; // the type the line belongs to (the list type for List)
    const char* tag;   // child tag, item tag for List, family name for Family
    const char* type;  // child, item or note type
};

struct XsdCounts
{
    int elementTypes = 0;              // element types, statement-line types included
    int listTypes = 0;
    int typesWithComplexChildren = 0;  // element types that have at least one complex child
    int complexChildren = 0;           // statement lines and list elements included
    int textLeaves = 0;
    int uint32Leaves = 0;
    int int64Leaves = 0;
    int noteAttributes = 0;
    int types() const { return elementTypes + listTypes; }
};

// Counts over the rows, or over the rows of one family when it is given.
XsdCounts CountRows(std::span<const XsdRow> rows, const char* family = nullptr);

// The child tags of a type, in table order (list types: the item tag).
QStringList ChildTags(std::span<const XsdRow> rows, const char* type);

} // namespace qolt::xml
