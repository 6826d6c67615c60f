/*
 * Base class for the statement reports. The constructor builds the frame of Rel and feeds it
 * CdsRel through a pipeline. imprimir reads the municipality, has the subclass open that
 * exercise's rows, fills the frame texts and presents Rel.
 */
#include "demonstratives/StatementReport.h"

namespace qolt::demonstratives {

StatementReport::StatementReport(sql::Backend& db, QString demonstrativo, QString titulo, bool landscape)
    : m_db(db), m_demonstrativo(std::move(demonstrativo)), m_titulo(std::move(titulo)),
      m_pipeline(CdsRel, QStringLiteral("ppRel"))
{
    // The municipality name and subtitle stay empty until imprimir has read the municipality.
    setUpReportFrame(Rel, landscape, {{}, m_demonstrativo, m_titulo, {}, {}});
    Rel.setPipeline(&m_pipeline);
}

QString StatementReport::subtitulo(const Municipality& m) const
{
    return QStringLiteral("Exercício de ") + m.exercicio;
}

void StatementReport::imprimir(QWidget* parent)
{
    const Municipality m = readMunicipality(m_db);
    open(m.exercicio);
    setFrameTexts(Rel, {m.nome, m_demonstrativo, m_titulo, subtitulo(m), {}});
    ReportPresenter::instance().present(Rel, parent);
}

} // namespace qolt::demonstratives
