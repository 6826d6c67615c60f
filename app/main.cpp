// Program entry: no command-line options.
#include "app/Program.h"
#include "app/errors/AppException.h"
#include "app/errors/QoltApplication.h"
#include "platform/dialogs/QtTranslations.h"

int main(int argc, char** argv)
{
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
