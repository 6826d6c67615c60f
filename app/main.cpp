// Program entry: no command-line options.
#include "app/Program.h"
#include "app/SystemTermination.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "platform/dialogs/QtTranslations.h"

namespace {

// The program's first code of its own, run before any library's initialiser
// (its .preinit_array): the system's requests to end (a logout, Ctrl+C) are
// taken over there, and one that comes while the libraries initialise or the
// application object is made ends the program with status 0.
void takeOverAtStart(int, char**, char**)
{
    qolt::app::takeOverSystemTermination();
}

__attribute__((used, section(".preinit_array"))) void (*const g_takeOverAtStart)(int, char**, char**) =
    takeOverAtStart;

} // namespace

int main(int argc, char** argv)
{
    // The database client library is loaded before the application object
    // starts Qt's threads: its own signal handling is set aside while this
    // thread is the only one a signal could reach.
    qolt::app::keepDatabaseLibraryFromSignals();
    // Errors escaping an event handler reach the application-wide handler,
    // installed before anything else can fail.
    qolt::QoltApplication app(argc, argv);
    qolt::installErrorTranslation();
    qolt::installQtTranslations();
    try {
        return qolt::app::runProgram();
    } catch (...) {
        qolt::handleUncaughtException();
        return 1;
    }
}
