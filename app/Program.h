#pragma once
// The program's start: main window, data module, first show.
namespace qolt::app {

class TFrmPrincipalvukqx;

// Sets the application title, registers the forms, creates the main window and
// then the data module, and shows the window maximised (which runs its start-up
// checks). Returns the window, or null when start-up asked the program to end
// (then nothing is left open). An error while the data module connects is
// reported and the window stays without data.
TFrmPrincipalvukqx* startProgram();

// startProgram() and the message loop; the program's exit code.
int runProgram();

} // namespace qolt::app
