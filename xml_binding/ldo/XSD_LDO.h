#pragma once
// Binding types of the budget-guidelines law (LDO) submission document (root
// remessa): the envelope header, then the eleven sections 01 to 11.
//
//   qolt::xml::TXMLDocument doc;
//   doc.SetOptions(qolt::xml::doNodeAutoCreate | qolt::xml::doNodeAutoIndent);
//   auto remessa = doc.GetDocBinding<XSD_LDO::TXMLRemessa>("remessa");
//   auto programa = remessa.programas01().Add();
//   programa.Set_codigoPrograma("0001");
//   auto passivos = remessa.riscosFiscaisProvidencias02().passivosContingentes02().Add();
//   passivos.Add().providencias02().providenciaSimples02().Set_valor(150000);
//
// The types are declared by the tables listed in XSD_LDO.tables.
#include "platform/xml/XmlBindingTable.h"

namespace XSD_LDO {
#define XSD_TABLES "xml_binding/ldo/XSD_LDO.tables"
#include "platform/xml/XmlBindingDeclare.inc"
#undef XSD_TABLES
} // namespace XSD_LDO
