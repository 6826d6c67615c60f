#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Anexo 15 (personnel expenditure) of the bimester into TABANEXO15MOVIMENTO:
// one row per field idAnexo15_CAMPOS of tabanexo15campos from the line SEQ of
// "RGF_ANEXO01_PRINT.XML" (anexo15Line): inscritasRestosaPagarNP its RESTOS,
// liquidadas its TOTAL (PREV_ATUAL for field 14), both rounded exactly to two
// decimals, half away from zero; valoresTransferidoContratoRateio 0; a missing
// line gives zeros. Returns as ExportarAnexo05.
bool ExportarAnexo15(const ExportRun& run);

// The line SEQ of a field: 11 to 17 have their own lines, every other field
// reads the line of its own number.
int anexo15Line(int campo);

const FieldListExport& anexo15Export();

} // namespace qolt::courtdb
