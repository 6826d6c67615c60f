#pragma once
// The annual budget law (LOA) submission document "LOA.XML": the initial budget
// of the exercise by economic category (annex 01), by expense category code and
// revenue code (02), by organ, budget unit, function, subfunction, programme and
// action (06), by function, subfunction and programme with project and activity
// amounts (07) and with ordinary and earmarked resources (08), and by budget unit
// and government function (09). Amounts are whole currency units.
//
// Budget lines that a register does not know (no TABORGAO, TABUNIDADE,
// TABPROGRAMA, TABPROJATIV, VINCODIGO or TABGRUPO row) stay out of the annexes
// that need the register, as the court's structure demands, and each such line
// is named in "log_erro_LOA.dat".
#include "xml_export/XmlSubmission.h"

namespace qolt::xmlexport {

// Writes <folder>LOA.XML (and log_erro_LOA.dat when a budget line was left out
// of an annex); sets ctx.ERROS to 1 when it logged one. All its reads run in one
// read transaction. Database and file errors are thrown; no document is written then.
void GerarXMLLOA(XmlGenContext& ctx);

} // namespace qolt::xmlexport
