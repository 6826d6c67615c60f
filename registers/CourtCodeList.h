#pragma once
// The court's code lists (datapackets in the court tables folder) and the
// court's layout documents that some registers open.
#include "platform/dataset/ClientDataSet.h"

#include <QString>

namespace qolt::registers {

// File names of the court's code lists.
inline constexpr const char* kListaReceitas = "VUKQX_RECEITAS_2016.XML";
inline constexpr const char* kListaRetencao = "VUKQX_RETENCAO_2016.XML";
inline constexpr const char* kListaDespesas = "VUKQX_DESPESAS_2016.XML";
inline constexpr const char* kListaFuncao = "VUKQX_FUNCAO_2016.XML";
inline constexpr const char* kListaSubfuncao = "VUKQX_SUBFUNCAO_2016.XML";
inline constexpr const char* kListaOrgaos = "ORGAO_VUK_QX.XML";

// Closes `cds` and loads it, opened, from `tablesFolder` + `fileName` (the
// folder as the folder code "TD" gives it, with its trailing separator; the
// path text may be written the Windows way). Throws the dataset layer's error
// when the file is missing or is no datapacket.
void loadCourtCodeList(ClientDataSet& cds, const QString& tablesFolder, const QString& fileName);

// Message of the automatic mappings when a code list cannot be loaded: it sends
// the user to the product family's updater of auxiliary tables (`updaterProgram`
// is that updater's program file name).
QString updateAuxiliaryTablesMessage(const QString& updaterProgram);

// Layout documents of the court system.
inline constexpr const char* kLayoutDespesa = "Layout de Importação do anexo 1(DESPESA).doc";
inline constexpr const char* kLayoutAnexo14 = "Layout de Importação do anexo 14.doc";
inline constexpr const char* kLayoutReceita = "Layout de Importação do anexo 1(RECEITA).doc";

// Opens `folder` + `document` with the desktop's default handler (through the
// dialog service). A document that is not there is told as " Não foi possivel
// encontrar o arquivo em <path> ! "; one there that no program opened, with
// its place (DialogService::tellNotOpened); both return false.
bool openLayoutDocument(const QString& folder, const QString& document);

} // namespace qolt::registers
