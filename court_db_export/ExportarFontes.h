#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Registers in the court database the sources of funds the run's entity, fund
// or municipality used in the bimester: those of its commitments of the two
// months (the commitment's own source before its allocation's), of its budget
// and revenue allocations and of its bank accounts' details. A source is the
// court's five-character code (use indicator, the court's group and
// specification codes); one without a court group or specification is left
// out. Each source becomes one FontesGovernoMunicipal row (codigo = the code +
// "00000", descricao the name of its detail code) and one Fontes row of the
// bimester pointing at it by the id the court database gave it.
// Replacing the bimester (after the question) deletes its sources and their
// Fontes rows and writes the new ones in one transaction. True when written
// (progress stepped); false when the user kept the bimester. Errors raise with
// the court database as it was.
bool ExportarFontes(const ExportRun& run);

// The sources query of the accounting database and its bound values.
QString sourcesQuery(const ExportRun& run, QVariantList& params);

} // namespace qolt::courtdb
