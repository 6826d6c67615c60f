#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Anexo 11 (maintenance and development of education) of the bimester into
// TABANEXO11MOVIMENTO: one row per field of TABANEXO11MUNCAMPOS from the line
// SEQ of "RREO_ANEXO08.XML" that campoAnexo11 gives. The line's QUADRO decides
// where its period, accumulated and committed values go (see anexo11Rule);
// Inicial, Atualizada, ateoBimestre, RPNP and Percentual are stored with four
// decimals (exact, half away from zero), the other amounts as the datapacket
// holds them. A missing line gives eight zeros. Returns as ExportarAnexo05.
bool ExportarAnexo11(const ExportRun& run);

const FieldListExport& anexo11Export();

} // namespace qolt::courtdb
