#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Anexo 07 (payables carried over, by power and organ) of the bimester into
// TABANEXO07MOVIMENTO: one row per line of "RREO_ANEXO07.XML", in its stored
// order, that names an entity type or is marked "INTRA", numbered SEQ 1, 2 ...
// (skipped lines take no number); orgao its nome, the twelve amounts as the
// datapacket holds them, SaldoTotalRestosPagar rp_apagar + rpn_apagar, and
// codigo_poder by anexo07CodigoPoder. Returns as ExportarAnexo05.
bool ExportarAnexo07(const ExportRun& run);

// The court's power code of a line: "2" legislative, "5" an "I" line or one
// marked "INTRA", "1" executive, "1" a line without type; the tests overwrite
// one another in that order, so "L" with "INTRA" is "5", "E" with "INTRA" is
// "1". A line of any other type not marked "INTRA" has none (empty text).
QString anexo07CodigoPoder(const QString& tipoentidade, const QString& exportar);

} // namespace qolt::courtdb
