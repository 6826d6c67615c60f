#include "xml_export/GeraXmlRun.h"

#include "platform/dialogs/NotAvailable.h"
#include "platform/system/Clock.h"
#include "xml_export/UXML_LDO.h"
#include "xml_export/UXML_LOA.h"
#include "xml_export/UXML_PPA.h"
#include "xml_export/UXML_Vodado_Anuais.h"

namespace qolt::xmlexport {

namespace {

const char* outputFile(XmlDocumentKind kind)
{
    switch (kind) {
    case XmlDocumentKind::PPA: return kSubmissionPPA.outputFile;
    case XmlDocumentKind::LDO: return kSubmissionLDO.outputFile;
    case XmlDocumentKind::LOA: return kSubmissionLOA.outputFile;
    case XmlDocumentKind::Anuais: return kSubmissionAnuais.outputFile;
    }
    return "";
}

} // namespace

// The window's bars as the generators drive them, with the stop request
// checked at every counted record.
class GeraXmlRun::CheckedView : public XmlRunView {
public:
    CheckedView(XmlRunView* view, const StopRequest& stop) : m_view(view), m_stop(stop) {}
    void setCurrentFile(const QString& caption) override
    {
        if (m_view)
            m_view->setCurrentFile(caption);
    }
    void setFileMaximum(int maximum) override
    {
        if (m_view)
            m_view->setFileMaximum(maximum);
    }
    void setFilePosition(int position) override
    {
        if (m_view)
            m_view->setFilePosition(position);
    }
    void stepFile() override
    {
        m_stop.check();
        if (m_view)
            m_view->stepFile();
        // The window may have served a close request while it moved its bar.
        m_stop.check();
    }
    void setOverallMaximum(int maximum) override
    {
        if (m_view)
            m_view->setOverallMaximum(maximum);
    }
    void setOverallPosition(int position) override
    {
        if (m_view)
            m_view->setOverallPosition(position);
    }
    void stepOverall() override
    {
        if (m_view)
            m_view->stepOverall();
    }
    void focusFolder() override
    {
        if (m_view)
            m_view->focusFolder();
    }

private:
    XmlRunView* m_view;
    const StopRequest& m_stop;
};

GeraXmlRun::GeraXmlRun(sql::Backend& db, DialogService& dialogs, XmlRunView* view)
    : m_ctx(db), m_dialogs(dialogs), m_view(view), m_checkedView(std::make_unique<CheckedView>(view, m_stop))
{
    m_ctx.view = view ? m_checkedView.get() : nullptr;
    m_generators[size_t(XmlDocumentKind::PPA)] = GerarXMLPPA;
    m_generators[size_t(XmlDocumentKind::LDO)] = GerarXMLLDO;
    m_generators[size_t(XmlDocumentKind::LOA)] = GerarXMLLOA;
    m_generators[size_t(XmlDocumentKind::Anuais)] = GerarXMLVodadoAnuais;
}

void GeraXmlRun::setGenerator(XmlDocumentKind kind, Generator generator)
{
    m_generators[size_t(kind)] = std::move(generator);
}

bool GeraXmlRun::hasGenerator(XmlDocumentKind kind) const
{
    return bool(m_generators[size_t(kind)]);
}

XmlRunOutcome GeraXmlRun::run(const QString& folderText, const XmlSelection& selection)
{
    m_stop.reset();
    RunningWork work(m_stop, [this] { m_ctx.db.cancelOperation(); });
    try {
        return runDocuments(folderText, selection);
    } catch (const WorkStopped&) {
    } catch (...) {
        // A statement cancelled by the stop ends with its own error.
        if (!m_stop.requested())
            throw;
    }
    if (m_view) {
        m_view->setCurrentFile(QStringLiteral("Arquivo Atual"));
        m_view->setFilePosition(0);
        m_view->setOverallPosition(0);
    }
    return XmlRunOutcome::Interrupted;
}

XmlRunOutcome GeraXmlRun::runDocuments(const QString& folderText, const XmlSelection& selection)
{
    m_ctx.ERROS = 0;

    const QString folder = folderText.trimmed();
    if (folder.isEmpty()) {
        m_dialogs.message({QStringLiteral("Atenção"), msg::kFolderMissing, DialogIcon::Warning, Ok, Ok});
        if (m_view)
            m_view->focusFolder();
        return XmlRunOutcome::FolderMissing;
    }
    m_ctx.folder = folder;
    m_ctx.today = Clock::instance().now().date();

    openQuery(m_cdsAux, m_ctx.db, QStringLiteral("select mexer from cadcli "));
    m_ctx.ANO = m_cdsAux.isEmpty() ? 0 : m_cdsAux.fieldByName(QStringLiteral("mexer")).asInteger();
    m_cdsAux.close();

    openQuery(m_cdsAux, m_ctx.db, QString::fromLatin1(kEntitySql));
    const QString code =
        m_cdsAux.isEmpty() ? QString() : m_cdsAux.fieldByName(QStringLiteral("CODAUDESP")).asString().trimmed();
    if (code.isEmpty()) {
        m_dialogs.message({QStringLiteral("IMPORTANTE"), msg::kEntityCodeMissing, DialogIcon::Warning, Ok, Ok});
        return XmlRunOutcome::EntityCodeMissing;
    }

    // The ticked documents this version does not generate are named once at
    // the end and left out of the overall bar.
    const std::pair<bool, XmlDocumentKind> ticked[] = {{selection.ppa, XmlDocumentKind::PPA},
                                                       {selection.ldo, XmlDocumentKind::LDO},
                                                       {selection.loa, XmlDocumentKind::LOA},
                                                       {selection.anuais, XmlDocumentKind::Anuais}};
    QStringList notAvailable;
    int available = 0;
    for (const auto& [on, kind] : ticked) {
        if (!on)
            continue;
        if (hasGenerator(kind))
            ++available;
        else
            notAvailable << QString::fromLatin1(outputFile(kind));
    }
    if (m_view) {
        m_view->setOverallPosition(0);
        m_view->setOverallMaximum(available);
    }

    if (selection.ppa)
        generate(XmlDocumentKind::PPA);
    if (selection.ldo) {
        if (!VerificaEstruturaLDO())
            return XmlRunOutcome::LdoStructureInvalid; // the rest of the run is abandoned
        generate(XmlDocumentKind::LDO);
    }
    if (selection.loa)
        generate(XmlDocumentKind::LOA);
    if (selection.anuais)
        generate(XmlDocumentKind::Anuais);

    m_stop.check();
    if (!notAvailable.isEmpty())
        m_dialogs.message({QStringLiteral("Aviso"), notAvailableMessage(notAvailable), DialogIcon::Warning, Ok, Ok});
    // When nothing that was asked for was written there is no success to report.
    const bool nothingWritten = !notAvailable.isEmpty() && available == 0;
    if (!nothingWritten && m_ctx.ERROS != 0)
        m_dialogs.message({QStringLiteral("Aviso"), msg::kFinishedWithErrors, DialogIcon::Error, Ok, Ok});
    else if (!nothingWritten)
        m_dialogs.message({QStringLiteral("Aviso"), msg::kFinishedOk, DialogIcon::Information, Ok, Ok});

    if (m_view) {
        m_view->setCurrentFile(QStringLiteral("Arquivo Atual"));
        m_view->setFilePosition(0);
        m_view->setOverallPosition(0);
    }
    return XmlRunOutcome::Finished;
}

void GeraXmlRun::generate(XmlDocumentKind kind)
{
    const Generator& generator = m_generators[size_t(kind)];
    if (!generator)
        return; // named in the run's message of documents not available
    m_stop.check();
    generator(m_ctx);
    m_stop.check();
    if (m_view)
        m_view->stepOverall();
}

bool GeraXmlRun::VerificaEstruturaLDO()
{
    openQuery(m_cdsAux2, m_ctx.db, QStringLiteral("SELECT * FROM LDO_RISCOS WHERE COD = '10' "));
    if (m_cdsAux2.isEmpty()) {
        m_dialogs.message({QString(), msg::kLdoRiscosInvalid, DialogIcon::Warning, Ok, Ok});
        return false;
    }
    openQuery(m_cdsAux2, m_ctx.db, QStringLiteral("SELECT * FROM LDO_RPPS WHERE COD = '51' "));
    if (m_cdsAux2.isEmpty()) {
        m_dialogs.message({QString(), msg::kLdoRppsInvalid, DialogIcon::Warning, Ok, Ok});
        return false;
    }
    return true;
}

} // namespace qolt::xmlexport
