#include "app/DesktopDefaults.h"

#include "demonstratives/forms/PreviewReportPresenter.h"
#include "platform/forms/WidgetDialogService.h"

namespace qolt::app {

void installDesktopDefaults()
{
    static WidgetDialogService dialogs;
    static demonstratives::PreviewReportPresenter preview;
    DialogService::setDefault(&dialogs);
    demonstratives::ReportPresenter::setDefault(&preview);
}

} // namespace qolt::app
