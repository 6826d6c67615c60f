#pragma once
#include "platform/xml/XmlBindingTable.h"

namespace XSD_Teste {
#define XSD_TABLES "xml_binding/BindingTestSet.def"
#include "platform/xml/XmlBindingDeclare.inc"
#undef XSD_TABLES
} // namespace XSD_Teste
