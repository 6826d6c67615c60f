#pragma once
// The program's life: asking it to end (also before the message loop runs) and
// reporting an error that escaped a handler.
#include <QString>
#include <exception>
#include <functional>

namespace qolt::app {

// Asks the program to end: leaves the message loop when it runs, and tells the
// start-up sequence to stop before it touches anything further when it does not.
void requestTermination(int exitCode = 1);
bool terminationRequested();
int terminationExitCode();
// For tests: forget an earlier request.
void resetTermination();

// An error that reached the top of an event handler. The default shows the
// error's text in a message box (caption "Erro"); the application-wide error
// handler replaces it with its own translation.
using ErrorReporter = std::function<void(const std::exception&)>;
void setErrorReporter(ErrorReporter reporter);
void reportError(const std::exception& error);

// Runs `step`, sending any error it raises to reportError() (a WorkStopped, no
// error, is not reported). True when it ran to its end.
bool guarded(const std::function<void()>& step);

} // namespace qolt::app
