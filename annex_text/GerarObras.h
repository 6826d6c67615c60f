#pragma once
#include "annex_text/RunContext.h"

#include <QString>
#include <QVariantList>

namespace qolt {

// Writes the public-works file "OBRAS.TXT" into the output folder from the
// works registers: the header "0", one record "1" per work registered in the
// bimester, one record "2" per contract registered in it, one record "3" per
// follow-up event and one record "4" per addendum dated in it, and the trailer
// "9". Works and contracts are chosen by the month and year typed in their
// register ("5" and "05" are the same month); events and addenda by their date
// in the exercise. With an entity, only what belongs to that entity's works;
// a run filtered by a fund takes its entity the same way.
// Each kind comes in the order of its code.
//
// Codes, sources of funds and the contractor's CNPJ are written as numbers:
// an empty one gives zeros, one with other characters keeps its digits and is
// logged (code 4 naming the field); nothing in the data stops the file.
void GerarObras(RunContext& ctx);

namespace obras {
// The four statements of the file with their bound values.
struct Statements {
    QString obras, contratos, acompanhamentos, aditivos;
    QVariantList obrasParams, contratosParams, acompanhamentosParams, aditivosParams;
};
Statements readStatements(const RunFields& fields, const RunFilter& filter);
} // namespace obras

} // namespace qolt
