#pragma once
#include "annex_text/RunContext.h"
#include "platform/money/Decimal.h"

#include <QString>
#include <QVariantList>

namespace qolt {

// Writes the revenue execution file "A1R_<ANO><bim>.TXT" into the output
// folder: the header "0"; one record "11" per source of funds used by any
// revenue line of the database; one record "2 " per court revenue code and
// source with its initial and updated forecast, its realisation in the
// bimester and in the exercise up to the bimester's last day (amounts without
// sign); the trailer "9". Court codes not on the court's revenue list
// (`ctx.recVuk`), empty codes and sources, and a realisation of the bimester
// beyond that of the exercise are logged; every row is still written.
//
// The revenue lines come from the procedure RECEITA_NIVEL for the bimester,
// without the accounts of the excluded prefix ("95" when the deductions
// register refers to "95" codes, else "97"); the deductions come from their
// register by court code and source, with their additional credits and
// realisations of the same source only.
void GerarAnexo01Receita(RunContext& ctx);

namespace anexo01 {
// The revenue statement of the bimester with its bound values.
struct RevenueStatement {
    QString sql;
    QVariantList params;
};
RevenueStatement revenueStatement(const RunFields& fields, const RunFilter& filter, const QString& prefixoExcluido);
// The court's source code of a row: induso, group and code joined, "00000"
// after them, first 10 characters.
QString codigoFonte(const QString& induso, const QString& grupo, const QString& codigo);
// Whether the court's code of a source of funds is too short to be one: fewer
// than three characters once trimmed (logged with code 4 by both Anexo 01 files).
bool codigoFonteCurto(const QString& codigoVuk);
// Whether a revenue line's realisation in the bimester exceeds that of the
// exercise (the log's code 6): a revenue code beginning with "9" is a
// deduction, carried negative, and exceeds it when the exercise's value is the
// greater; any other code when the bimester's is. Equal values never exceed.
bool realizadoBimestreExcede(const QString& codigo, const Decimal& bimestre, const Decimal& exercicio);
// Writes the header "0" of the file `nome` of either Anexo 01 file.
void escreverCabecalho(RunContext& ctx, const QString& nome);
} // namespace anexo01

} // namespace qolt
