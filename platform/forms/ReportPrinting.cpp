#include "platform/forms/ReportPrinting.h"
#include "platform/forms/ScreenFit.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qolt::report {

// The rendered pages place their items from the paper's corner (margins
// included), so the printer paints from the paper's corner too. Setting a page
// layout puts the printer back into the mode whose origin is the margins' corner,
// hence full page comes after it.
namespace {

void preparePrinter(const RenderedReport& report, QPrinter& printer)
{
    printer.setPageLayout(report.pageLayout);
    printer.setFullPage(true);
    if (!report.title.isEmpty())
        printer.setDocName(report.title);
}

} // namespace

bool printReport(const RenderedReport& report, QPrinter& printer)
{
    preparePrinter(report, printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintPages(painter, report, [&] { return printer.newPage(); });
    return painter.end();
}

std::unique_ptr<QPrintPreviewDialog> createPreviewDialog(const RenderedReport& report, QPrinter& printer,
                                                         QWidget* parent)
{
    preparePrinter(report, printer);
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    dialog->setWindowTitle(report.title.isEmpty() ? QStringLiteral("Visualização da Impressão") : report.title);
    dialog->resize(1000, 760);
    fitToScreen(*dialog, parent);
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [&report](QPrinter* target) { printReport(report, *target); });
    return dialog;
}

void previewReport(const RenderedReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    auto dialog = createPreviewDialog(report, printer, parent);
    dialog->exec();
}

void previewReport(Report& report, QWidget* parent)
{
    const RenderedReport pages = report.layout();
    previewReport(pages, parent);
}

} // namespace qolt::report
