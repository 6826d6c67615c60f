// Program entry: no command-line options.
#include "app/Program.h"
#include "app/SystemTermination.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "platform/dialogs/QtTranslations.h"

#include <QtGlobal>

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

// On an X desktop Qt's xcb platform paints a window through shared memory
// (MIT-SHM) that the X server makes and hands over as a file descriptor. When
// the program holds every descriptor its limit of open files allows (a low
// `ulimit -n`) as a window or box is first painted or made larger, that
// descriptor cannot be received and the paint waits for it forever: the
// window stays blank and the program answers nothing more, not even the
// system's request to end it (or its X connection is broken and it ends with
// status 1). Without the shared memory the pixels go over the X connection
// itself, which on a local display costs little. The xcb platform looks at
// whether QT_XCB_NO_MITSHM is set, not at its value, as it connects to the
// display while the application object is made; a setting of the user's own
// is left as it is.
void paintOverTheXConnection()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace

int main(int argc, char** argv)
{
    // Before the application object connects to the display.
    paintOverTheXConnection();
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
