#pragma once
// What the Resolution 012/2016 demonstratives share: the municipality record
// they print, the period texts, the amount format, the page frame of a report
// (header with the municipality and titles, footer with print date and page
// numbers) and the way a finished report reaches the user.
#include "platform/report/RenderedReport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace qolt::sql {
class Backend;
}

namespace qolt::demonstratives {

// Display format of every amount of the demonstratives.
inline const QString kAmountFormat = QStringLiteral("#,0.00;-#,0.00");
inline const QString kDateFormat = QStringLiteral("dd/mm/yyyy");

// The CADCLI row as the demonstratives use it.
struct Municipality {
    int empresa = 0;     // the entity the database belongs to
    QString exercicio;   // MEXER, the exercise year as text
    QString nome;        // CLNT1
    QString cnpj;        // CGC

    // The exercise as a number (0 when MEXER is not a year).
    int year() const;
};

// Reads "select * from cadcli". Throws DatabaseError when the table holds no row.
Municipality readMunicipality(sql::Backend& db);

// Period texts the database reads: "01.01.<exercise>" and "31.12.<exercise>".
QString periodStart(const QString& exercicio);
QString periodEnd(const QString& exercicio);
// The day `day`/`month` of the exercise as a date to bind. Throws ConvertError
// when the exercise is not a year.
QDate exerciseDate(const QString& exercicio, int month, int day);

// Sets up `report` on A4 (landscape when asked) with the frame every
// demonstrative prints: a page header with the municipality's name, the
// demonstrative's name (top right), the title and up to two subtitle lines,
// and a page footer with the print date and "Página n de m". Header elements
// are named "lblMunicipio", "lblDemonstrativo", "lblTitulo", "lblSubtitulo1",
// "lblSubtitulo2" so callers can change them before printing.
struct FrameTexts {
    QString municipio;
    QString demonstrativo;   // e.g. "Quadro 02"
    QString titulo;
    QString subtitulo1;
    QString subtitulo2;
};
void setUpReportFrame(report::Report& report, bool landscape, const FrameTexts& texts);
// Changes the texts of a frame set up by setUpReportFrame.
void setFrameTexts(report::Report& report, const FrameTexts& texts);

// Where a finished demonstrative goes. The program shows the screen preview
// (from which the user prints or saves a PDF); other presenters write PDF
// files or, in tests, keep the laid-out pages.
class ReportPresenter {
public:
    virtual ~ReportPresenter() = default;
    virtual void present(report::Report& report, QWidget* parent) = 0;

    // The installed presenter; without one, the default presenter (the screen
    // preview once the program has set it as default).
    static ReportPresenter& instance();
    // Installs `presenter` (not owned; nullptr restores the default).
    static void setInstance(ReportPresenter* presenter);
    // Sets the presenter used while none is installed (not owned).
    static void setDefault(ReportPresenter* presenter);
};

// Writes "<folder>/<document title>.pdf" (replacing an older file) and opens
// it through the dialog service. A file that cannot be written is reported
// through the dialog service.
class PdfReportPresenter : public ReportPresenter {
public:
    explicit PdfReportPresenter(QString folder) : m_folder(std::move(folder)) {}
    void present(report::Report& report, QWidget* parent) override;
    const QStringList& writtenFiles() const { return m_files; }
    // The file name for a document title: letters, digits, blanks, '-' and '_' kept.
    static QString fileNameFor(const QString& documentTitle);

private:
    QString m_folder;
    QStringList m_files;
};

// For tests: installs itself, keeps every presented report laid out, and
// restores the previous presenter when destroyed.
class RecordingReportPresenter : public ReportPresenter {
public:
    RecordingReportPresenter();
    ~RecordingReportPresenter() override;
    void present(report::Report& report, QWidget* parent) override;

    const QList<report::RenderedReport>& reports() const { return m_reports; }
    int count() const { return int(m_reports.size()); }
    const report::RenderedReport& last() const { return m_reports.last(); }
    void clear() { m_reports.clear(); }

private:
    ReportPresenter* m_previous;
    QList<report::RenderedReport> m_reports;
};

} // namespace qolt::demonstratives
