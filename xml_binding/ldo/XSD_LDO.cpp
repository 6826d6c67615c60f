#include "xml_binding/ldo/XSD_LDO.h"

namespace XSD_LDO {
#define XSD_TABLES "xml_binding/ldo/XSD_LDO.tables"
#include "platform/xml/XmlBindingDefine.inc"
#undef XSD_TABLES
} // namespace XSD_LDO
