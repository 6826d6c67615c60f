#pragma once
#include "annex_text/RunContext.h"

#include <QString>

namespace qolt {

// Writes the managing-units file "A42<bim><yy>.TXT" into the output folder:
// the header "0", one record "1" (legal data) and one record "2" (official)
// per entity, one record "3" (law) and one record "4" (authorising officer)
// per budget unit whose power is not "99", and the trailer "9". The run's
// entity (its number; "0" is the consolidated municipality) selects one entity
// and the budget units of its power; the consolidated run takes all of them.
// Missing law dates and officials' names go to the file's validation log.
//
// The budget law is the budget parameters' (PARAMORC) and the budget units'
// managing entity of a consolidated run is the entity of type 1: when the
// database holds several such rows, one is taken (the law of the earliest
// date; the entity of the lowest number) and the log says that several were
// found.
void GerarAnexo42(RunContext& ctx);

namespace anexo42 {
// Legal nature code of an entity type ("1" .. "10"); empty for any other.
QString natureza(const QString& tipo);
// Start ("01/01/") or end ("31/12/") of a mandate: the prefix and the stored
// year, or nothing when the year is blank.
QString mandato(const QString& prefixo, const QString& ano);
// A document (CNPJ, CPF) without its ".", "/" and "-".
QString digitos(const QString& documento);
} // namespace anexo42

} // namespace qolt
