#pragma once
#include "demonstratives/ReportFrame.h"

namespace qolt::demonstratives {

// The screen preview of a finished demonstrative, from which the user prints
// or saves a PDF.
class PreviewReportPresenter : public ReportPresenter {
public:
    void present(report::Report& report, QWidget* parent) override;
};

} // namespace qolt::demonstratives
