#include "xml_binding/BindingTestSet.h"

namespace XSD_Teste {
#define XSD_TABLES "xml_binding/BindingTestSet.def"
#include "platform/xml/XmlBindingDefine.inc"
#undef XSD_TABLES
} // namespace XSD_Teste
