#pragma once
// The multi-year plan (PPA) submission document "PPA.XML": the plan's programmes
// of the municipality's entities with their sources of financing, the estimated
// values of their indicators for the exercise year and their actions with the
// goal of the exercise year. Every action's function and subfunction codes are
// checked against the court's code lists; unlisted codes go to "log_erro_PPA.dat".
#include "xml_export/XmlSubmission.h"

#include <QString>

namespace qolt::xmlexport {

// The court's function codes and subfunction codes, each ended by a semicolon.
extern const QString ListaFuncoes;
extern const QString ListaSubfuncoes;

// Whether `code`, without blanks around it, is one of the entries of `list`
// (entries separated by semicolons, blanks around them ignored). A part of a
// code ("2", "12") is not an entry; an empty code never is.
bool codigoNaLista(const QString& code, const QString& list);

// The statement of the programme rows: one per programme of the plan and
// entity that budgets it, ordered by programme code, then entity code.
const QString& programRowsSql();

// A programme's code as the database compares it: trailing blanks do not count.
QString programKey(const QString& code);

// The SQL expression that picks, of the four plan-year columns <prefix>1 to <prefix>4
// of the table aliased A, the one of the exercise year (CADCLI.MEXER) counted from the
// first year of the plan law aliased B (null outside the plan's four years).
QString planYearColumn(const char* prefix);

// "#0.00": at least one digit, two decimals (half away from zero), '.' as separator.
QString formatoValor(const Decimal& value);
// "YYYY-MM-DD"; a null date is the zero date 1899-12-30.
QString formatoData(const QDate& date);

// Writes <folder>PPA.XML (and log_erro_PPA.dat when a code is not listed); sets
// ctx.ERROS to 1 when it logged a problem. Database and file errors are thrown.
void GerarXMLPPA(XmlGenContext& ctx);

} // namespace qolt::xmlexport
