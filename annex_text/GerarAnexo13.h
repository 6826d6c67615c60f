#pragma once
#include "annex_text/RunContext.h"

#include "platform/money/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace qolt {

// Writes the Anexo 13 contracts file "A13_<ANO><bim>.TXT" into the output
// folder: the header "0", one record "3" per contract signed in the two months
// of the bimester (contracts of the run's entity, or all of them for the
// consolidated and fund runs), each followed by one record "4" per addendum,
// and the trailer "9". Empty or invalid fields go to the file's validation
// log; nothing in the data stops the file. Contracts come in the order of
// their number and addenda in the order of their term, so the same data always
// gives the same file.
void GerarAnexo13(RunContext& ctx);

namespace anexo13 {
// The statement the file is read from: the bimester's contracts in the order
// of their number, each joined with its addenda (one row per addendum, or one
// row without addendum), read once and written as it is read; and the count of
// those contracts, which sizes the progress bar.
struct Statements {
    QString contratos;
    QVariantList contratosParams;
    QString contagem;  // how many contracts (the same parameters), to size the bar
};
Statements readStatements(const RunFields& fields, const RunFilter& filter);
} // namespace anexo13

// Person type of a supplier's document type (DESFOR.CODTIP): "1" for "01"
// (CNPJ), "0" for "02" (CPF), `otherwise` for any other type and for none.
QString tipoPessoa(const QString& codtip, const QString& otherwise = QString());
// Text of a date column as the files show it: "dd/mm/yyyy"; blank for NULL.
// A text column is taken as it stands.
QString textoData(const QVariant& value);
// Text of a column; empty for NULL.
QString textoCampo(const QVariant& value);
// The exact amount a column holds (a text is parsed); zero for NULL. A value of
// a floating-point column (DOUBLE PRECISION, FLOAT) becomes the decimal its
// shortest text shows, in fixed notation, rounded half away from zero to the
// `decimals` of the file's amount field.
Decimal valorCampo(const QVariant& value, int decimals = 2);
// The date a column holds (a text is read as "dd/mm/yyyy"); an invalid QDate
// for NULL, blank or unreadable values.
QDate dataDe(const QVariant& value);

} // namespace qolt
