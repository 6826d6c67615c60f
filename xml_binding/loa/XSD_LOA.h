#pragma once
// Binding types of the annual budget law (LOA) submission document (root
// remessa): the envelope header, then the annexes 01, 02 and 06 to 09, each
// holding its content directly (no data or justification wrapper). The types
// share names with the annual-accounts set but are types of their own.
//
//   qolt::xml::TXMLDocument doc;
//   doc.SetOptions(qolt::xml::doNodeAutoCreate | qolt::xml::doNodeAutoIndent);
//   auto remessa = doc.GetDocBinding<XSD_LOA::TXMLRemessa>("remessa");
//   remessa.anexo01().Set_receitaTributaria(1500000);
//   auto orgao = remessa.anexo06().orgaosA06().Add();
//   orgao.Set_codigoOrgao("0102");
//   orgao.unidadesA06().Add().Set_codigoUnidadeGestora("0102001");
//
// The types are declared by the tables listed in XSD_LOA.tables.
#include "platform/xml/XmlBindingTable.h"

namespace XSD_LOA {
#define XSD_TABLES "xml_binding/loa/XSD_LOA.tables"
#include "platform/xml/XmlBindingDeclare.inc"
#undef XSD_TABLES
} // namespace XSD_LOA
