#pragma once
// Binding types of the annual-accounts submission document (root remessa).
//
//   qolt::xml::TXMLDocument doc;
//   doc.SetOptions(qolt::xml::doNodeAutoCreate | qolt::xml::doNodeAutoIndent);
//   doc.SetEncoding("ISO-8859-1");
//   auto remessa = doc.GetDocBinding<XSD_VodadoAnuais::TXMLRemessa>("remessa");
//   remessa.Set_ano(2016);
//   auto item = remessa.anexo02().anexoDados02().despesasA02().Add();
//   item.Set_codigoDespesa("3.1.90.11");
//
// The types are declared by the tables listed in XSD_VodadoAnuais.tables.
#include "platform/xml/XmlBindingTable.h"

namespace XSD_VodadoAnuais {
#define XSD_TABLES "xml_binding/annual_accounts/XSD_VodadoAnuais.tables"
#include "platform/xml/XmlBindingDeclare.inc"
#undef XSD_TABLES
} // namespace XSD_VodadoAnuais
