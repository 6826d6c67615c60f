#pragma once
// The annual-accounts submission document "Vodado_Anuais.XML": the envelope's
// header, anexo01 (the initial budget summed by revenue category, its deductions
// and the expense groups) and anexo02 (the budgeted expense by economic
// category). The rest of the annual-accounts schema is not written.
#include "xml_export/XmlSubmission.h"

namespace qolt::xmlexport {

// The two-digit revenue codes of anexoDados01, in the order their leaves are read.
// "95" (transfers to FUNDEB) is written as a deduction, with its sign reversed.
inline constexpr const char* kRevenueCodesA01[] = {"11", "12", "13", "14", "15", "16", "17",
                                                   "19", "95", "21", "22", "23", "24", "25"};

// Writes <folder>Vodado_Anuais.XML. A budgeted expense line whose group is not
// registered, or is none of the groups 1 to 6 and 9, reaches no amount of
// anexo01: it is logged in "log_erro_Vodado_Anuais.dat" and ctx.ERROS is set.
// Database and file errors are thrown before anything is written.
void GerarXMLVodadoAnuais(XmlGenContext& ctx);

} // namespace qolt::xmlexport
