#pragma once
// The run of the XML generator window, apart from its widgets: the folder and
// entity checks, the exercise year, the generators of the ticked documents in a
// fixed order (the LDO tables' structure checked before the LDO document), the
// overall bar and the end message. Every message goes through the dialog service.
#include "platform/dialogs/DialogService.h"
#include "platform/system/RunningWork.h"
#include "xml_export/XmlSubmission.h"

#include <QDate>
#include <array>
#include <functional>
#include <memory>

namespace qolt::xmlexport {

enum class XmlDocumentKind { PPA = 0, LDO = 1, LOA = 2, Anuais = 3 };

// The ticked documents (a grayed box counts as not ticked).
struct XmlSelection {
    bool ppa = false;
    bool ldo = false;
    bool loa = false;
    bool anuais = false;
};

enum class XmlRunOutcome {
    FolderMissing,        // "Atenção" message, focus on the folder
    EntityCodeMissing,    // "IMPORTANTE" message, nothing generated
    LdoStructureInvalid,  // the structure message; the run stopped before the LDO document
    Finished,             // end message shown ("Arquivo gerado com sucesso" or the error one)
    Interrupted,          // a stop was requested: the document being made was not written
};

class GeraXmlRun {
public:
    using Generator = std::function<void(XmlGenContext&)>;

    // Messages go to `dialogs`; the label and bars to `view` (may be null).
    GeraXmlRun(sql::Backend& db, DialogService& dialogs, XmlRunView* view = nullptr);

    // The generator of a document. Every document has its own from the start (a test
    // may remove one); ticked documents without a generator are named in one message
    // at the end, and a run that had only such documents does not end with the
    // success message.
    void setGenerator(XmlDocumentKind kind, Generator generator);
    bool hasGenerator(XmlDocumentKind kind) const;

    // The run of "&Gerar XML" with the folder text of the window. Exceptions of a
    // generator (database, conversion, file) leave the run: the documents written
    // before stay, the later ones are not generated, no end message is shown.
    //
    // While it runs, a close request or a signal stops it (RunningWork): it is
    // checked at each record the generators count and between documents; the
    // document being made is not written, those written
    // before stay, and no end message is shown.
    XmlRunOutcome run(const QString& folderText, const XmlSelection& selection);
    void requestStop() noexcept { m_stop.request(); }

    // The LDO tables' structure check; false (after its message) when it fails.
    bool VerificaEstruturaLDO();

    // Closes the run's datasets (the window's close button).
    void closeDatasets()
    {
        m_cdsAux.close();
        m_cdsAux2.close();
    }

    int ANO() const { return m_ctx.ANO; }
    int ERROS() const { return m_ctx.ERROS; }
    const XmlGenContext& context() const { return m_ctx; }

private:
    class CheckedView;
    XmlRunOutcome runDocuments(const QString& folderText, const XmlSelection& selection);
    void generate(XmlDocumentKind kind);

    XmlGenContext m_ctx;
    DialogService& m_dialogs;
    XmlRunView* m_view;
    std::array<Generator, 4> m_generators;
    ClientDataSet m_cdsAux{QStringLiteral("CdsAux")};
    ClientDataSet m_cdsAux2{QStringLiteral("CdsAux2")};
    StopRequest m_stop;
    std::unique_ptr<XmlRunView> m_checkedView;
};

// Texts of the window's messages.
namespace msg {
inline const QString kFolderMissing = QStringLiteral("Caminho onde os Arquivos serão gerados Obrigatório!");
inline const QString kEntityCodeMissing =
    QStringLiteral("Preencha o(s) código(s) da(s) entidade(s). Cadastro de Entidades, campo Cód. XML.");
inline const QString kFinishedWithErrors = QStringLiteral(
    "Existem arquivos gerados com erros.\rVerifique o arquivo de LOG gerado no mesmo caminho do arquivo XML.");
inline const QString kFinishedOk = QStringLiteral("Arquivo gerado com sucesso");
inline const QString kLdoRiscosInvalid = QStringLiteral(
    "LDO 11-Riscos está com estrutura inválida.\r"
    "Solução: Acesse Módulo PPA >> Programas LDO >> Digit. Anexos \r"
    " Marque o flag 11-Riscos e clique em Importar para atualizar a tabela.");
inline const QString kLdoRppsInvalid = QStringLiteral(
    "LDO 07-RPPS está com estrutura inválida.\r"
    "Solução: Acesse Módulo PPA >> Programas LDO >> Digit. Anexos \r"
    " Marque o flag 07-RPPS e clique em Importar para atualizar a tabela.");
} // namespace msg

} // namespace qolt::xmlexport
