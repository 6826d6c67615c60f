#include "xml_binding/loa/XSD_LOA.h"

namespace XSD_LOA {
#define XSD_TABLES "xml_binding/loa/XSD_LOA.tables"
#include "platform/xml/XmlBindingDefine.inc"
#undef XSD_TABLES
} // namespace XSD_LOA
