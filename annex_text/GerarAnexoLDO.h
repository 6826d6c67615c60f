#pragma once
#include "annex_text/RunContext.h"

#include <QString>
#include <QVariant>

namespace qolt {

// The annual files of the budget-guidelines law: each copies one LDO table of
// the exercise into "ANEXO<nn>.TXT" in the output folder: the header "0", one
// record "1" per row of the table in the order of its code (annex 35: of its
// tax) and the trailer "9". Line numbers are the file's own count (the header
// is 1). The values are not checked; a value that does not fit its field is
// cut and logged, as in every annex file, and a row without its code is logged.
//
// After 2013 the rows come from the table (rows of the exercise's ANO); up to
// 2013 from the budget-planning module's datapacket file in the data folder
// (folder code "D").
void GerarAnexo29(RunContext& ctx); // fiscal targets (LDO_META)
void GerarAnexo30(RunContext& ctx); // evaluation of the previous year's targets (LDO_AVALIACAO)
void GerarAnexo31(RunContext& ctx); // targets compared with the three previous years (LDO_COMPARADA)
void GerarAnexo32(RunContext& ctx); // evolution of net worth (LDO_PATRIMONIO)
void GerarAnexo33(RunContext& ctx); // origin and use of asset sales (LDO_ALIENACAO)
void GerarAnexo35(RunContext& ctx); // revenue waivers (LDO_RENUNCIA)
void GerarAnexo36(RunContext& ctx); // margin for expansion of mandatory expenditure (LDO_MARGEM)
void GerarAnexo37(RunContext& ctx); // fiscal risks (LDO_RISCOS)

namespace anexoldo {
// The code an annex writes for a stored code: annex 32 writes 5, 6, 7 as 4, 5,
// 6; annex 33 writes 7..13 as 5..11; annex 36 writes 9 as 10; the others write
// the column's text. Annexes 32, 33 and 36 read the code as an integer (NULL
// is 0). Two stored codes may give the same written code (32: 4 and 5 both
// give 4), as the court's numbering asks.
QString codigo(int annex, const QVariant& cod);
} // namespace anexoldo

} // namespace qolt
