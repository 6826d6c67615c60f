#include "xml_binding/ppa/XSD_PPA.h"

namespace XSD_PPA {
#define XSD_TABLES "xml_binding/ppa/XSD_PPA.def"
#include "platform/xml/XmlBindingDefine.inc"
#undef XSD_TABLES
} // namespace XSD_PPA
