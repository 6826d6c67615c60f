#pragma once
#include "annex_text/RunContext.h"

#include <QString>
#include <QVariantList>

namespace qolt {

// Writes the persons file "PES_<ANO><bim>.TXT" into the output folder: the
// header "0", one record "1" per person known to the accounting, and the
// trailer "9". The persons are every supplier that is not blocked, or was
// blocked in the exercise no earlier than the bimester (whatever entity or
// fund the run is filtered on), and the treasurer of the run's entity (of
// every entity for the consolidated run), in the order of their document.
// A missing document or name, an unknown person type and a CPF or CNPJ whose
// check digits fail go to the file's validation log; nothing in the data stops the file.
void GerarPessoas(RunContext& ctx);

namespace pessoas {
// The persons statement with its bound values. A supplier is blocked when its
// BLOQ_OPCAO is 'B'; a NULL or any other value is not blocked. A supplier
// blocked in the exercise `fields.ANO` in a month not before the first of
// bimester `fields.bim` is still listed.
struct Statement {
    QString sql;
    QVariantList params;
};
Statement readStatement(const RunFields& fields, const RunFilter& filter);
} // namespace pessoas

} // namespace qolt
