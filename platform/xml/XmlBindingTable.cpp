#include "platform/xml/XmlBindingTable.h"

#include <cstring>
#include <set>
#include <string>

namespace qolt::xml {

XsdCounts CountRows(std::span<const XsdRow> rows, const char* family)
{
    XsdCounts counts;
    const char* current = nullptr;
    std::set<std::string> withComplex;
    for (const XsdRow& row : rows) {
        if (row.kind == XsdRowKind::Family) {
            current = row.tag;
            continue;
        }
        if (family && (!current || std::strcmp(current, family) != 0))
            continue;
        switch (row.kind) {
        case XsdRowKind::Type: ++counts.elementTypes; break;
        case XsdRowKind::List: ++counts.listTypes; break;
        case XsdRowKind::Child:
        case XsdRowKind::Repeated:
            ++counts.complexChildren;
            withComplex.insert(row.owner);
            break;
        case XsdRowKind::Note:
            ++counts.elementTypes;
            ++counts.complexChildren;
            ++counts.noteAttributes;
            withComplex.insert(row.owner);
            break;
        case XsdRowKind::Text: ++counts.textLeaves; break;
        case XsdRowKind::UInt32: ++counts.uint32Leaves; break;
        case XsdRowKind::Int64: ++counts.int64Leaves; break;
        case XsdRowKind::Family:
        case XsdRowKind::End: break;
        }
    }
    counts.typesWithComplexChildren = static_cast<int>(withComplex.size());
    return counts;
}

QStringList ChildTags(std::span<const XsdRow> rows, const char* type)
{
    QStringList tags;
    for (const XsdRow& row : rows) {
        if (std::strcmp(row.owner, type) != 0)
            continue;
        switch (row.kind) {
        case XsdRowKind::Child:
        case XsdRowKind::Text:
        case XsdRowKind::UInt32:
        case XsdRowKind::Int64:
        case XsdRowKind::Note:
        case XsdRowKind::Repeated:
        case XsdRowKind::List:
            tags << QString::fromUtf8(row.tag);
            break;
        default:
            break;
        }
    }
    return tags;
}

} // namespace qolt::xml
