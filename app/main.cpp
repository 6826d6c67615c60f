// Program entry: no command-line options.
#include "app/Program.h"
#include "app/SystemTermination.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "platform/dialogs/QtTranslations.h"

int main(int argc, char** argv)
{
    // The system's requests to end (a logout, Ctrl+C) are taken over first:
    // one that comes while the application starts ends it with status 0.
    qolt::app::takeOverSystemTermination();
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
