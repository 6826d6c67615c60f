#pragma once
#include "annex_text/RunContext.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace qolt {

// Writes the Anexo 21 agreements file "A21_<ANO><bim>.TXT" into the output
// folder: the header "0", one record "1" per distinct row of the agreements
// dated in the bimester's months (an agreement with several sources of funds
// gives several), one record "2" per transfer and one record "3" per addendum
// of a contract paid under an agreement, and the trailer "9". Records "2" and
// "3" carry the number of their agreement's (first) record "1". A transfer or
// addendum whose process has no record "1" in the file is left out and logged.
// An agreement none of whose commitments has a registered supplier is left
// out and logged with that reason; an empty source of funds is logged.
// The entity part of the run filter applies to all three selections.
void GerarAnexo21(RunContext& ctx);

namespace anexo21 {
struct Statements {
    // The first agreement dated in the bimester's months (of the run's entity):
    // without one the three selections are empty, and the commitments, which
    // have no index on their agreement, are not read at all.
    QString algumConvenio;
    QString convenios;
    QString repasses;
    QString aditivos;
    QVariantList params; // the same values for each of the three
};
Statements readStatements(const RunFields& fields, const RunFilter& filter);

// The date fields the court reads as dates: an empty date is written as the
// date of the value zero, "30/12/1899".
QDate dataOuZero(const QVariant& value);
} // namespace anexo21

} // namespace qolt
