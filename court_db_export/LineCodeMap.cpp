/*
 * Turns an annex's court field numbers into its datapacket line numbers through tables of ranges,
 * and searches a packet for the line of a field. Each map is a function-local static, built on
 * first use and shared by every later caller. lineOf scans a map's ranges, and findLine reaches
 * the packet only once lineOf has given a line.
 */
#include "court_db_export/LineCodeMap.h"

#include "platform/dataset/ClientDataSet.h"

namespace qolt::courtdb {

std::optional<int> LineCodeMap::lineOf(int field) const
{
    // Ranges are tried in table order and the first one holding the field wins; the field's offset
    // inside the range is added to the range's first line. Example, Anexo 06 field 4: range {3, 5,
    // 10} gives 10 + (4 - 3) = 11.
    for (const LineCodeRange& r : m_ranges)
        if (field >= r.firstField && field <= r.lastField)
            return r.firstLine + (field - r.firstField);
    return std::nullopt;
}

bool LineCodeMap::findLine(ClientDataSet& packet, int field) const
{
    // A field without a line is never searched: a NULL key could find a line
    // whose number is empty.
    const std::optional<int> line = lineOf(field);
    // The key passed to findKey is the line number alone, as a one-value list.
    return line && packet.findKey({*line});
}

const LineCodeMap& campoAnexo06()
{
    static const LineCodeMap map = {
        {1, 2, 1},     {3, 5, 10},    {6, 8, 20},  {9, 9, 30},   {10, 10, 33}, {11, 11, 38}, {12, 14, 40},
        {15, 18, 50},  {19, 21, 60},  {22, 22, 70}, {23, 23, 80}, {24, 24, 90}, {25, 38, 150}, {39, 39, 165},
        {40, 40, 170}, {41, 41, 180}, {42, 42, 190}, {43, 43, 200},
    };
    return map;
}

const LineCodeMap& campoAnexo11()
{
    static const LineCodeMap map = {
        {1, 7, 1},      {8, 13, 10},    {14, 19, 20},   {20, 25, 30},   {26, 31, 40},   {32, 35, 49},
        {36, 50, 54},   {51, 56, 70},   {57, 75, 80},   {76, 78, 100},  {79, 82, 105},  {83, 86, 110},
        {87, 88, 115},  {89, 89, 118},  {90, 111, 120}, {112, 114, 143}, {115, 120, 150}, {121, 123, 160},
        {124, 130, 165},
    };
    return map;
}

const LineCodeMap& campoAnexo12()
{
    static const LineCodeMap map = {
        {1, 9, 1},     {10, 15, 20},  {16, 18, 30},  {19, 19, 40},  {20, 24, 50},  {25, 25, 60},
        {26, 26, 70},  {27, 27, 80},  {28, 28, 90},  {29, 32, 100}, {33, 36, 110}, {37, 37, 124},
        {38, 43, 130}, {45, 45, 145}, {46, 46, 150}, {47, 47, 155}, {48, 48, 160}, {49, 49, 170},
        {50, 50, 180}, {51, 51, 190}, {52, 58, 401}, {59, 59, 450},
    };
    return map;
}

const LineCodeMap& campoAnexo16()
{
    // Fields 25 and 26 lie in no range of this table, so lineOf gives nothing for them and
    // findLine returns false without searching.
    static const LineCodeMap map = {
        {1, 7, 1},    {8, 11, 20},  {12, 12, 30}, {13, 13, 40},  {14, 14, 50},  {15, 15, 60},
        {16, 17, 70}, {18, 18, 80}, {19, 19, 85}, {20, 24, 90},  {27, 29, 96},  {30, 30, 100},
        {31, 31, 120}, {32, 32, 130}, {33, 33, 140}, {34, 34, 150}, {35, 35, 160},
    };
    return map;
}

const LineCodeMap& campoAnexo16Pr()
{
    static const LineCodeMap map = {{36, 43, 1}, {45, 45, 9}};
    return map;
}

} // namespace qolt::courtdb
