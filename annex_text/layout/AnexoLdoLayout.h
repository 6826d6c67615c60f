#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::anexoldo {

// Records of the annual files of the budget-guidelines law "ANEXO29.TXT" ..
// "ANEXO37.TXT" (there is no annex 34).
//
// The value fields of a detail record are named after the columns of the
// annex's table that fill them: the generator selects exactly these columns.
// "COD" is the two-character code, an amount field a money column, a text
// field a text column.
// The header "0": 156 characters plus the organ code, which is written as
// stored (`codorgaoWidth` is its length), the time before the date, or the
// date before the time (annexes 31 and 35).
RecordLayout header(bool dateFirst, int codorgaoWidth);
// The detail record "1" of `annex` (29, 30, 31, 32, 33, 35, 36 or 37);
// throws std::logic_error for any other number.
const RecordLayout& detail(int annex);
const RecordLayout& trailer(); // "9", 160

} // namespace qolt::layout::anexoldo
