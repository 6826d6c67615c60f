#pragma once
#include "annex_text/RunContext.h"

namespace qolt {

// Writes the expenditure by function and subfunction file
// "DPF<bim><yy>S.TXT" into the output folder: the header "0"; one record "1"
// per function, subfunction and kind (ordinary, or intra-budget for modality
// 91) that the budget lines of the exercise or the payables carried over from
// earlier exercises use, with its appropriations, commitments and
// liquidations of the bimester and the exercise (DESPESA_NIVEL) and its
// unprocessed payables; the trailer "9". Nothing is logged.
//
// The values of all combinations are read by one grouped statement and merged
// with the combinations. The commitments of the expenditure lines "3211" are
// read once (one pass over the commitments table, grouped): the combinations
// the carried-over lines add, joined in code to those of the exercise's lines
// (each once, in order), and the unprocessed payables. A line without function or
// subfunction counts under "00" / "000", the codes its combination is written
// with; a line without modality counts as ordinary, as its combination says.
void GerarAnexo02(RunContext& ctx);

} // namespace qolt
