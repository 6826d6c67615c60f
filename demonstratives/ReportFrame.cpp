/*
 * Reads the municipality's CADCLI record, turns the exercise year into period texts and dates,
 * lays out the page frame that every demonstrative report shares, and sends finished reports to a
 * presenter. setUpReportFrame names the header labels so that setFrameTexts can later find them
 * and change their captions. The presenter is picked through two process-wide pointers: the
 * installed one comes first, then the default one, then a built-in presenter that only logs.
 * Neither pointer is owned. RecordingReportPresenter installs itself over the current presenter
 * and puts that presenter back when it is destroyed.
 */
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"

#include <QDir>

namespace qolt::demonstratives {

int Municipality::year() const
{
    bool ok = false;
    // The text is trimmed before conversion, so " 2016 " gives 2016, while an empty text or one
    // that is not a number gives 0.
    const int y = exercicio.trimmed().toInt(&ok);
    return ok ? y : 0;
}

Municipality readMunicipality(sql::Backend& db)
{
    ClientDataSet cds(QStringLiteral("CdsAux"));
    openQuery(cds, db, QStringLiteral("select * from cadcli"));
    // Only the first row is read, and an empty table stops loading with an exception.
    if (cds.isEmpty())
        throw DatabaseError(QStringLiteral("Cadastro do município (CADCLI) não encontrado."));
    Municipality m;
    m.empresa = cds.fieldByName(QStringLiteral("EMPRESA")).asInteger();
    m.exercicio = cds.fieldByName(QStringLiteral("MEXER")).asString().trimmed();
    m.nome = cds.fieldByName(QStringLiteral("CLNT1")).asString().trimmed();
    m.cnpj = cds.fieldByName(QStringLiteral("CGC")).asString().trimmed();
    return m;
}

QString periodStart(const QString& exercicio)
{
    // For example, an exercise of "2016" gives "01.01.2016".
    return QStringLiteral("01.01.") + exercicio.trimmed();
}

QString periodEnd(const QString& exercicio)
{
    return QStringLiteral("31.12.") + exercicio.trimmed();
}

QDate exerciseDate(const QString& exercicio, int month, int day)
{
    bool ok = false;
    const int year = exercicio.trimmed().toInt(&ok);
    // A null QDate stays invalid, so a non-numeric exercise and an impossible day, such as 31
    // February, both raise the same error. The date appears in the message as "31/02/2016", with
    // day and month zero-padded.
    const QDate date = ok ? QDate(year, month, day) : QDate();
    if (!date.isValid())
        throw ConvertError(QString::fromUtf8(dberr::NotDate)
                               .arg(QStringLiteral("%1/%2/").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'))
                                    + exercicio.trimmed()));
    return date;
}

void setUpReportFrame(report::Report& report, bool landscape, const FrameTexts& texts)
{
    using report::FontSpec;
    // Every position below is relative to the content width w. The municipality name takes the
    // left 70% and the demonstrative's name the right 30%.
    report.setPage(landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    const qreal w = report.contentWidth();

    report::Band& head = report.pageHeader();
    head.setHeight(24);
    auto* municipio = head.addLabel(texts.municipio, {0, 0, w * 0.7, 6});
    municipio->setName(QStringLiteral("lblMunicipio"));
    municipio->setBold(true);
    municipio->setPointSize(11);
    auto* demonstrativo = head.addLabel(texts.demonstrativo, {w * 0.7, 0, w * 0.3, 6}, Qt::AlignRight);
    demonstrativo->setName(QStringLiteral("lblDemonstrativo"));
    demonstrativo->setBold(true);
    demonstrativo->setPointSize(10);
    head.addRule(7, 0.4);
    auto* titulo = head.addLabel(texts.titulo, {0, 8.5, w, 6}, Qt::AlignHCenter);
    titulo->setName(QStringLiteral("lblTitulo"));
    titulo->setBold(true);
    titulo->setPointSize(10);
    // A title wider than the page takes a second line; the lines under it move down.
    titulo->setWordWrap(true);
    auto* sub1 = head.addLabel(texts.subtitulo1, {0, 14.5, w, 4.5}, Qt::AlignHCenter);
    sub1->setName(QStringLiteral("lblSubtitulo1"));
    auto* sub2 = head.addLabel(texts.subtitulo2, {0, 19, w, 4.5}, Qt::AlignHCenter);
    sub2->setName(QStringLiteral("lblSubtitulo2"));

    report::Band& foot = report.pageFooter();
    foot.setHeight(6);
    foot.addRule(1, 0.2);
    auto* printed = foot.addSystemField(QStringLiteral("Emitido em {date} às {time}"), {0, 1.5, w / 2, 4});
    printed->setPointSize(7);
    auto* page = foot.addSystemField(QStringLiteral("Página {page} de {pages}"), {w / 2, 1.5, w / 2, 4}, Qt::AlignRight);
    page->setPointSize(7);

    // The document title falls back to the report title when no demonstrative name is given.
    // Presenters use it for the log line and the PDF file name.
    report.setDocumentTitle(texts.demonstrativo.isEmpty() ? texts.titulo : texts.demonstrativo);
}

void setFrameTexts(report::Report& report, const FrameTexts& texts)
{
    const QList<QPair<const char*, QString>> captions = {
        {"lblMunicipio", texts.municipio},   {"lblDemonstrativo", texts.demonstrativo},
        {"lblTitulo", texts.titulo},         {"lblSubtitulo1", texts.subtitulo1},
        {"lblSubtitulo2", texts.subtitulo2},
    };
    for (const auto& [name, caption] : captions) {
        // Labels that are missing are skipped, so only the document title changes on a report
        // without this frame.
        if (report::Label* l = report.label(QLatin1String(name)))
            l->setCaption(caption);
    }
    report.setDocumentTitle(texts.demonstrativo.isEmpty() ? texts.titulo : texts.demonstrativo);
}

namespace {
ReportPresenter* g_presenter = nullptr;
ReportPresenter* g_defaultPresenter = nullptr;

// Without a desktop nothing can be shown: the report is only named in the log.
class LoggingReportPresenter : public ReportPresenter {
public:
    void present(report::Report& report, QWidget*) override
    {
        qWarning("Relatório não exibido (sem janela): %s", qPrintable(report.documentTitle()));
    }
};
} // namespace

ReportPresenter& ReportPresenter::instance()
{
    static LoggingReportPresenter logging;
    // The installed presenter wins over the default one, and the function-local logging presenter
    // is used only when neither is set.
    if (g_presenter)
        return *g_presenter;
    return g_defaultPresenter ? *g_defaultPresenter : logging;
}

void ReportPresenter::setInstance(ReportPresenter* presenter)
{
    g_presenter = presenter;
}

void ReportPresenter::setDefault(ReportPresenter* presenter)
{
    g_defaultPresenter = presenter;
}

QString PdfReportPresenter::fileNameFor(const QString& documentTitle)
{
    QString name;
    // Any other character is dropped. For example, "Quadro 08/RPPS" gives "Quadro 08RPPS.pdf", and
    // a title that is empty after trimming gives "Relatorio.pdf".
    for (const QChar c : documentTitle) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
    }
    name = name.trimmed();
    return (name.isEmpty() ? QStringLiteral("Relatorio") : name) + QStringLiteral(".pdf");
}

void PdfReportPresenter::present(report::Report& report, QWidget* parent)
{
    Q_UNUSED(parent);
    const QString path = QDir(m_folder).filePath(fileNameFor(report.documentTitle()));
    QString error;
    // On failure the path is neither recorded nor opened.
    if (!report::exportPdf(report.layout(), path, &error)) {
        DialogService::instance().inform(QStringLiteral("Erro"), error, DialogIcon::Error);
        return;
    }
    m_files << path;
    DialogService::instance().openDocument(path);
}

RecordingReportPresenter::RecordingReportPresenter()
    : m_previous(g_presenter)
{
    setInstance(this);
}

RecordingReportPresenter::~RecordingReportPresenter()
{
    setInstance(m_previous);
}

void RecordingReportPresenter::present(report::Report& report, QWidget* parent)
{
    Q_UNUSED(parent);
    // The laid-out pages are stored by value, so the test can inspect them after the report object
    // is gone.
    m_reports << report.layout();
}

} // namespace qolt::demonstratives
