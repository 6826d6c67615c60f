#pragma once
// Small text, date and amount routines the generators, the exports and the
// windows share.
#include "platform/money/Decimal.h"

#include <QString>

namespace qolt {

// The text without any CR or LF character (tabs and all else stay, in order).
QString RetiraQuebraLinha(const QString& text);

// Last day of `month` of `year` (31 for 1/2016, 29 for 2/2016, 28 for 2/1900).
// Throws std::out_of_range for a month outside 1..12.
quint16 UltimoDiaMes(quint16 month, quint16 year);

// The value rounded to `decimals` decimals, halves away from zero, exactly.
Decimal ArredondaValor(const Decimal& value, int decimals);

// The program's version "major.minor.release.build"; with a non-blank text,
// text + " (" + version + ")".
QString VersaoExe(const QString& text);

} // namespace qolt
