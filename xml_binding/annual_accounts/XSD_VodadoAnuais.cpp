#include "xml_binding/annual_accounts/XSD_VodadoAnuais.h"

namespace XSD_VodadoAnuais {
#define XSD_TABLES "xml_binding/annual_accounts/XSD_VodadoAnuais.tables"
#include "platform/xml/XmlBindingDefine.inc"
#undef XSD_TABLES
} // namespace XSD_VodadoAnuais
