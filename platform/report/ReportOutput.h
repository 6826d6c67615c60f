#pragma once
// Output of a laid-out report: one page painter serves the screen preview,
// the printer, PDF files and images.
#include "platform/report/RenderedReport.h"

#include <QImage>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace qolt::report {

// Paints one page. The painter's origin must be the paper's top-left corner;
// the device's logical resolution gives the millimetre scale.
void paintPage(QPainter& painter, const RenderedPage& page);

// Prints every page (full-page mode, the report's paper and orientation).
// False when the printer cannot be started.
bool printReport(const RenderedReport& report, QPrinter& printer);

// Writes a PDF with selectable text. False, with the reason in `error`, when
// the file cannot be written.
bool exportPdf(const RenderedReport& report, const QString& path, QString* error = nullptr);

// One page as an image at `dpi` dots per inch on a white ground.
QImage renderPageImage(const RenderedReport& report, int pageIndex, int dpi = 150);

// The screen preview, set up on `printer` (which, like `report`, must outlive
// the dialog); its print button prints through the same page painter.
std::unique_ptr<QPrintPreviewDialog> createPreviewDialog(const RenderedReport& report, QPrinter& printer,
                                                         QWidget* parent = nullptr);
// Shows the preview modally; the user prints from it (or prints to a PDF file).
void previewReport(const RenderedReport& report, QWidget* parent = nullptr);
// Lays `report` out and shows the preview.
void previewReport(Report& report, QWidget* parent = nullptr);

} // namespace qolt::report
