#pragma once
// The budget-guidelines law (LDO) submission document "LDO.XML": the programmes
// the LDO selects with their indicators and actions (section 01), the fiscal
// risks with their measures (02), the fiscal targets (03 to 05) and the annex
// tables (06 to 11). Risks without a measure text or with a value below 1, and an
// LDO without programmes, go to "log_erro_LDO.dat".
#include "xml_binding/ldo/XSD_LDO.h"
#include "xml_export/XmlSubmission.h"

namespace qolt::xmlexport {

// Writes <folder>LDO.XML (and log_erro_LDO.dat when a problem was logged); sets
// ctx.ERROS to 1 when it logged one. All its reads run in one read transaction.
// Database and file errors are thrown; no document is written then.
void GerarXMLLDO(XmlGenContext& ctx);

// Sections 03 to 05 (projected inflation and GDP, LDO_META, LDO_COMPARADA).
void GerarMetasLDO(const XSD_LDO::TXMLRemessa& remessa, sql::Backend& db);

// Sections 06 to 11 (LDO_PATRIMONIO, LDO_ALIENACAO, LDO_RPPS, LDO_PROJECAO,
// LDO_RENUNCIA, LDO_MARGEM).
void GerarDemonstrativosLDO(const XSD_LDO::TXMLRemessa& remessa, sql::Backend& db);

} // namespace qolt::xmlexport
