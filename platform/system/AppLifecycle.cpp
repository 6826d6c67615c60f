#include "platform/system/AppLifecycle.h"

#include "platform/dialogs/DialogService.h"
#include "platform/system/RunningWork.h"

#include <QCoreApplication>
#include <QThread>
#include <stdexcept>

namespace qolt::app {

namespace {
bool g_terminate = false;
int g_exitCode = 0;
ErrorReporter g_reporter;
} // namespace

void requestTermination(int exitCode)
{
    g_terminate = true;
    g_exitCode = exitCode;
    // Qt's own request to leave is made only while a message loop runs: made
    // outside one it would stay pending, and every message loop the process ran
    // afterwards (a message box's among them) would end before it began.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode);
}

bool terminationRequested() { return g_terminate; }
int terminationExitCode() { return g_exitCode; }

void resetTermination()
{
    g_terminate = false;
    g_exitCode = 0;
}

void setErrorReporter(ErrorReporter reporter) { g_reporter = std::move(reporter); }

void reportError(const std::exception& error)
{
    if (g_reporter) {
        g_reporter(error);
        return;
    }
    DialogService::instance().inform(QStringLiteral("Erro"), QString::fromUtf8(error.what()), DialogIcon::Error);
}

bool guarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const WorkStopped&) {
        // A stopped work is no error: nothing is reported.
    } catch (const std::exception& e) {
        reportError(e);
    } catch (...) {
        reportError(std::runtime_error("Erro desconhecido"));
    }
    return false;
}

} // namespace qolt::app
