#pragma once
#include <QList>
#include <initializer_list>
#include <optional>

namespace qolt {
class ClientDataSet;
}

namespace qolt::courtdb {

// One row of an annex's line-code map: the court's fields firstField to
// lastField map, in order, to the datapacket lines from firstLine on (the n-th
// field of the range reads the n-th line).
struct LineCodeRange {
    int firstField;
    int lastField;
    int firstLine;
};

// The map from the court's field numbers of an annex to the line numbers of its
// datapacket, kept as the table of ranges it is reviewed against.
class LineCodeMap {
public:
    LineCodeMap(std::initializer_list<LineCodeRange> ranges) : m_ranges(ranges) {}

    // The line of `field`; nothing for a field outside the table.
    std::optional<int> lineOf(int field) const;
    // Searches `packet` (indexed on the line number) for the line of `field`;
    // false for a field outside the table or a line the packet lacks.
    bool findLine(ClientDataSet& packet, int field) const;

    const QList<LineCodeRange>& ranges() const { return m_ranges; }

private:
    QList<LineCodeRange> m_ranges;
};

// The maps of the annexes whose court fields are not the datapacket's lines.
const LineCodeMap& campoAnexo06();   // "RREO_ANEXO06.XML", ORDEM
const LineCodeMap& campoAnexo11();   // "RREO_ANEXO08.XML", SEQ
const LineCodeMap& campoAnexo12();   // "RREO_ANEXO12_AUX.XML", ORDEM (field 44 has no line)
const LineCodeMap& campoAnexo16();   // "RGF_ANEXO02.XML", ORDEM (fields 25 and 26 are searched with EXPORTAR)
const LineCodeMap& campoAnexo16Pr(); // "RGF_ANEXO02_PR.XML", SEQ (field 44 has no line)

} // namespace qolt::courtdb
