#pragma once
// The program's start: main window, data module, first show.
#include <functional>
#include <memory>

namespace qolt::app {

class AppSession;
class TFrmPrincipalvukqx;

// Sets the application title, registers the forms, creates the main window and
// then the data module, and shows the window maximised (which runs its start-up
// checks). `session` is the one the window works on (a new one when none is
// given). Returns the window, or null when start-up asked the program to end.
// An error while the data module connects is
// reported and the window stays without data.
TFrmPrincipalvukqx* startProgram(std::shared_ptr<AppSession> session = {});

// The program's run: the system's stop requests handled, usage analytics
// started, startProgram(), then `loop` on the window shown (the message loop,
// QApplication::exec(), when none is given); the program's exit code (the
// loop's). Every connection is released before it returns, whatever failed at
// start.
int runProgram(const std::function<int(TFrmPrincipalvukqx&)>& loop = {});

} // namespace qolt::app
