#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Anexo 06 (primary result) of the bimester into TABANEXO06MOVIMENTO: one row
// per field of tabanexo06campos with its nine amounts, all 0 unless set. Field
// 43 takes the typed primary-result target (EMP_BIM_1 of the first row of
// "RREO_ANEXO06_BIM_DIG.XML" whose CODRE is "META") in DEAteBimExercicio; every
// other field reads the line ORDEM that campoAnexo06 gives in
// "RREO_ANEXO06.XML": its prev_atual, and from line 150 on (expenditure) its
// acumulada, acum_anter, rp_nao_processado, rp_nao_processado_anter, EMPENHO
// and EMPENHO_ANTER, below 150 (revenue) its acumulada and acum_anter. An
// empty datapacket value is written as 0. Returns as ExportarAnexo05.
bool ExportarAnexo06(const ExportRun& run);

const FieldListExport& anexo06Export();

} // namespace qolt::courtdb
