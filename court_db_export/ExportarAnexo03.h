#pragma once
#include "court_db_export/CourtExportFrame.h"

#include <QList>
#include <QString>
#include <optional>

namespace qolt::courtdb {

// One row of the Anexo 03 line-code map: the court's field code (text) and
// the line SEQ of the net current revenue print table that gives its values.
struct Anexo03Line {
    const char* campo;
    int seq;
};

// The map, as the court's field codes are reviewed against it. Field "26" and
// every code outside the table have no line and are written with 0.
const QList<Anexo03Line>& campoAnexo03();
// The line of a court field code (compared after trimming); nothing without one.
std::optional<int> anexo03LineOf(const QString& campo);

// The texts the Anexo 03 exports show.
QString anexo03ReplaceQuestion(int bimester);
QString anexo03MissingPrintText();
QString anexo03MissingTypedText();

// Asks which source the run exports into the court's Anexo 03 ("RCL - Relatório
// Impresso" or "RCL - Exerc. Ant. Digitada na Dorvo") and runs that export;
// any other answer exports nothing. True when an export wrote its rows.
bool EscolherRCL(const ExportRun& run);

// The printed net current revenue of the exercise ("RREO_ANEXO03_PRINT.XML")
// into tabanexo03movimento: for every court field whose ESFERA is not "E",
// twelve month rows (anomes "MMAAAA", VALOR13..VALOR24) and the forecast row
// (anomes "PA" + bimester, PREV_ATUAL), all with bimreferencia of the run's
// bimester. Rows already there for the same field, anomes and bimreferencia
// are updated in place, the others appended; nothing is deleted. Each field's
// code is written as the court's list holds it, byte for byte; a row an
// earlier version stored with the code trimmed or made readable is found by
// that form and takes the code (CourtCodeList says when such a form is no
// field's alone and its rows are left as they are). All thirteen
// passes are written in one transaction: a failure leaves the court database
// as it was. Without the datapacket the "AVISO" message is shown and nothing
// is connected. False when nothing was written (no datapacket, the user kept
// the values); the run's progress is stepped once after a completed export.
bool ExportarRCL(const ExportRun& run);

// The previous exercise's months typed in the fiscal-responsibility module
// ("RREO_ANEXO03_DADOS.XML", VALOR01..VALOR12) into tabanexo03movimento with
// anomes "MM" + the previous year. The rows of the previous year are found by
// their anomes alone and updated in place, whichever bimester stored them, so
// the court database keeps one set of rows per month; a missing row is added
// without bimreferencia. The question is asked when rows of those months
// exist. Same transaction and result as ExportarRCL.
bool ExportarRCLAnterior(const ExportRun& run);

} // namespace qolt::courtdb
