#pragma once
// Output of a laid-out report: one page painter serves the screen preview and
// the printer (platform/forms/ReportPrinting.h), PDF files and images.
#include "platform/report/RenderedReport.h"

#include <QImage>
#include <QString>
#include <functional>

class QPainter;

namespace qolt::report {

// Paints one page. The painter's origin must be the paper's top-left corner;
// the device's logical resolution gives the millimetre scale.
void paintPage(QPainter& painter, const RenderedPage& page);

// Paints every page, calling `newPage` before each page after the first; stops
// when it returns false.
void paintPages(QPainter& painter, const RenderedReport& report, const std::function<bool()>& newPage);

// Writes a PDF with selectable text. False, with the reason in `error`, when
// the file cannot be written.
bool exportPdf(const RenderedReport& report, const QString& path, QString* error = nullptr);

// One page as an image at `dpi` dots per inch on a white ground.
QImage renderPageImage(const RenderedReport& report, int pageIndex, int dpi = 150);

} // namespace qolt::report
