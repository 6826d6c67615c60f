#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Anexo 05 (result of the nominal balance) of the bimester into
// TABANEXO05MOVIMENTO: one row per field of tabanexo05campos, whose number is
// the line LINHARN of "RREO_ANEXO05.XML". A line found gives its exer_ant,
// bim_ant and bim_atual as they are; a missing line gives zeros, except field
// 13, which takes line 11 when that exists, and field 22, whose bimatual is the
// fiscal target "valor" of "RREO_ANEXO05_METAFISCAL.XML" (its first row).
// True when the bimester was written (the run's progress stepped once); false
// when the user kept the bimester the court database already holds. Errors
// raise with the court database as it was.
bool ExportarAnexo05(const ExportRun& run);

// The export's description for the shared field-list export.
const FieldListExport& anexo05Export();

} // namespace qolt::courtdb
