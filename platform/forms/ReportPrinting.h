#pragma once
// The printer and the screen preview of a laid-out report, through the page
// painter of platform/report.
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"

#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace qolt::report {

// Prints every page (full-page mode, the report's paper and orientation).
// False when the printer cannot be started.
bool printReport(const RenderedReport& report, QPrinter& printer);

// The screen preview, set up on `printer` (which, like `report`, must outlive
// the dialog); its print button prints through the same page painter.
std::unique_ptr<QPrintPreviewDialog> createPreviewDialog(const RenderedReport& report, QPrinter& printer,
                                                         QWidget* parent = nullptr);
// Shows the preview modally; the user prints from it (or prints to a PDF file).
void previewReport(const RenderedReport& report, QWidget* parent = nullptr);
// Lays `report` out and shows the preview.
void previewReport(Report& report, QWidget* parent = nullptr);

} // namespace qolt::report
