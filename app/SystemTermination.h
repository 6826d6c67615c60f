#pragma once
// Ending the program when the system asks it to: SIGTERM (a logout, a service
// stop), SIGHUP (its terminal closed) and SIGINT (Ctrl+C in a terminal) end it
// as "Sair" answered Yes would, without the question: the windows close, the
// message loop ends, open transactions are rolled back as the connections
// close, and the exit status is 0.
#include <functional>

namespace qolt::app {

// Installs the handlers for SIGTERM, SIGHUP (unless it is ignored, as under
// nohup) and SIGINT (ours and, once the Firebird client library is loaded, the
// refusal of the embedded engine's own shutdown on SIGTERM and SIGINT). `endProgram` runs in the message loop, never inside the
// signal handler. Call once, after the application object exists.
void installSystemTermination(std::function<void()> endProgram);

// What the program does on such a request: closes the main window without its
// question and asks the program to end with status 0.
void endAtSystemRequest();

} // namespace qolt::app
