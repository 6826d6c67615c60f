/*
 * Hands a finished report to the platform's screen preview, opened over the given parent widget.
 */
#include "demonstratives/forms/PreviewReportPresenter.h"

#include "platform/forms/ReportPrinting.h"

namespace qolt::demonstratives {

void PreviewReportPresenter::present(report::Report& report, QWidget* parent)
{
    report::previewReport(report, parent);
}

} // namespace qolt::demonstratives
