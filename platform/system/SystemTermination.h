#pragma once
// Ending the program when the system asks it to: SIGTERM (a logout, a service
// stop), SIGHUP (its terminal closed) and SIGINT (Ctrl+C in a terminal) end it
// as "Sair" answered Yes would, without the question: the windows close, the
// message loop ends, open transactions are rolled back as the connections
// close, and the exit status is 0. The signals' handling is set up here, the
// same in the program and in the tests' children that start as it does; what
// the program does on a request is the shell's (app/SystemTermination.h).
#include <functional>

namespace qolt::app {

// Takes SIGTERM, SIGHUP (unless it is ignored, as under nohup) and SIGINT over
// before anything else runs (the program's first code of its own calls it,
// ahead of every library's initialiser): until installSystemTermination() has
// made the message loop watch for them, such a request ends the program at
// once with status 0, as nothing has been opened or written yet.
// Async-signal-safe.
void takeOverSystemTermination();

// Loads the database client library and keeps it from handling SIGTERM and
// SIGINT itself (see fb::ClientLibrary::setSignalHandler). Called while the
// program's thread is its only one (before the application object starts
// Qt's threads), no such request can reach the library's own handling.
void keepDatabaseLibraryFromSignals();

// Makes the message loop watch for those requests (taking the signals over when
// that was not done): from then on `endProgram` runs in the message loop, never
// inside the signal handler; also the refusal of the embedded engine's own
// shutdown on SIGTERM and SIGINT, once the Firebird client library is loaded,
// is handed to it. Call once, after the application object exists.
void installSystemTermination(std::function<void()> endProgram);

} // namespace qolt::app
