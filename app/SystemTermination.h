#pragma once
// What the program does when the system asks it to end (SIGTERM, SIGHUP,
// SIGINT); the signals' handling is set up by platform/system/SystemTermination.h.
#include "platform/system/SystemTermination.h"

namespace qolt::app {

// What the program does on such a request: closes the main window without its
// question and asks the program to end with status 0.
void endAtSystemRequest();

} // namespace qolt::app
