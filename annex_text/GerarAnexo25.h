#pragma once
#include "annex_text/RunContext.h"

#include <QString>
#include <QVariantList>

namespace qolt {

// Writes the Anexo 25 advances file "A25_<ANO><bim>.TXT" into the output
// folder: the header "0", one record "1" per advance of funds (commitment of
// type "AD") granted in the two months of the bimester, each followed by one
// record "2" per day and accountability date of its returns (commitments of
// type "DA" of the same entity and number), and the trailer "9". A missing
// process number or supplier document goes to the file's validation log; an
// advance whose supplier or organ is not registered is left out and logged.
// A commitment's entity is that of its budget line (DESDIS.EMPRESA).
void GerarAnexo25(RunContext& ctx);

namespace anexo25 {
// The two statements of the file with their bound values: the bimester's
// advances (run filter on their budget line), and the returns of every
// commitment number (run filter on the return's budget line), both in the
// order of entity and commitment number, so that one read of each is merged.
struct Statements {
    QString adiantamentos;
    QVariantList adiantamentosParams;
    QString devolucoes;
    QVariantList devolucoesParams;
};
Statements readStatements(const RunFields& fields, const RunFilter& filter);
} // namespace anexo25

} // namespace qolt
