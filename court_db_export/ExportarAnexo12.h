#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Anexo 12 (health expenditure) of the bimester from "RREO_ANEXO12_AUX.XML"
// into TABANEXO12MOVIMENTO and its three auxiliary tables, replaced together in
// one transaction after one question:
// - TABANEXO12MOVIMENTO: one row per field of tabanexo12campos from the line
//   ORDEM that campoAnexo12 gives among the lines of groups up to 7, 80 and 81;
//   expenditure lines (groups 5, 6, 7, 80, 81) and revenue lines fill the
//   columns differently, a missing line gives seven zeros;
// - tabAnexo12RNPInscritosDisponibilidadeCaixa, tabAnexo12ControleRPNIDisponibilidadeCaixa
//   and tabAnexo12ControlePercentualMinimo: one row per line of page 8, 9 and
//   10, in ORDEM order; two named lines of each page carry a court field number.
// Values are copied as the datapacket holds them. Returns as ExportarAnexo05.
bool ExportarAnexo12(const ExportRun& run);

} // namespace qolt::courtdb
