#pragma once
// Binding types of the multi-year plan (PPA) submission document (root remessa):
// the envelope header, then the programmes with their sources of financing,
// indicators and actions.
//
//   qolt::xml::TXMLDocument doc;
//   doc.SetOptions(qolt::xml::doNodeAutoCreate | qolt::xml::doNodeAutoIndent);
//   auto remessa = doc.GetDocBinding<XSD_PPA::TXMLRemessa>("remessa");
//   auto programa = remessa.programas().Add();
//   programa.Set_codigoPrograma("0001");
//   programa.acoes().Add().Set_codigoAcao("2001");
//
// The types are declared by the table XSD_PPA.def.
#include "platform/xml/XmlBindingTable.h"

namespace XSD_PPA {
#define XSD_TABLES "xml_binding/ppa/XSD_PPA.def"
#include "platform/xml/XmlBindingDeclare.inc"
#undef XSD_TABLES
} // namespace XSD_PPA
