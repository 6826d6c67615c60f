#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Anexo 16 (net consolidated debt), reported by semester, into
// TABANEXO16MOVIMENTO: only in the 3rd bimester (1st semester) and the 6th (2nd
// semester); in any other bimester it does nothing and returns false. One row
// per CAMPO of tabanexo16campos: fields 1 to 35 from "RGF_ANEXO02.XML" (lines
// ORDEM of campoAnexo16; fields 25 and 26 the two lines 95 told apart by
// EXPORTAR "FGTS" or empty), fields 36 to 43 and 45 from "RGF_ANEXO02_PR.XML"
// (lines SEQ of campoAnexo16Pr), field 44 and a missing line three zeros, and a
// CAMPO outside 1 to 45 a row with the bimester key only. Values are copied as
// the datapackets hold them.
// When either datapacket cannot be loaded the user is told "Atualiza o Módulo
// do STN e gere o Anexo 02 da RGF!!!" and the export ends with the court
// database as it was, returning false; the run goes on.
bool ExportarAnexo16(const ExportRun& run);

// The question before a semester is replaced ("... para o 1º Semestre !!!...").
QString anexo16ReplaceQuestion(int bimester);

} // namespace qolt::courtdb
