#pragma once

namespace qolt::app {

// Makes the desktop's message boxes and file dialogs the default dialog
// service and the screen preview the default presenter of the reports (the
// engine alone only logs them).
void installDesktopDefaults();

} // namespace qolt::app
