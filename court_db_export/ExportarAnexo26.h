#pragma once
#include "court_db_export/CourtExportFrame.h"

namespace qolt::courtdb {

// Anexo 26 (bank accounts) of the bimester: every account of the run's entity,
// fund or municipality with a movement (ORDCAI) dated in the bimester's two
// months becomes one TABANEXO26contabancaria row (the court's bank id of its
// bank code, "000" looked up as "999"; the first four characters of its
// agency; the account; its description) and one TABANEXO26contaresponsavel row
// linking it, by the id the court database gave it, to the entity's treasurer
// among the court's persons (CPF digits).
// Every bank and treasurer is resolved before anything is written: an unknown
// bank or a treasurer missing from the court's persons shows its message
// ("AVISO") and ends the export with the bimester as it was, returning false.
// Replacing the bimester (after the question) deletes its responsible rows and
// its accounts and writes the new ones in one transaction. True when written
// (progress stepped); false when the user kept the bimester.
bool ExportarAnexo26(const ExportRun& run);

} // namespace qolt::courtdb
