#pragma once
#include "annex_text/RunContext.h"

#include <QString>
#include <QVariantList>

namespace qolt {

// Writes the expenditure execution file "A1D_<ANO><bim>.TXT" into the output
// folder: the header "0"; the programmes "10", projects and activities "20"
// and budget units "3" the budget (and the payables carried over from earlier
// exercises) uses; one record "4 " per budget line with its appropriations,
// commitments, liquidations and payments of the bimester and the exercise
// (DESPESA_NIVEL) and its unprocessed payables; the trailer "9". Missing court
// codes and sources are logged; every line is still written.
//
// The amounts of all budget lines are read by one grouped statement each
// (values of the bimester, unprocessed payables), keyed by the line's local
// classification, and merged with the lines: a line whose court function
// differs from its local one keeps its amounts. The commitments of the
// expenditure lines "3211" are read once (one pass over the commitments
// table): what the carried-over lines add to the budget lines, programmes,
// projects and activities and budget units, and the unprocessed payables;
// each list is joined to what the budget of the exercise uses in code, each
// row once and in the order Firebird's UNION and ORDER BY gave it.
void GerarAnexo01Despesa(RunContext& ctx);

} // namespace qolt
