#include "app/Program.h"

#include "platform/system/AppLifecycle.h"
#include "app/FormRegistry.h"
#include "app/MainWindow.h"
#include "app/ShellWiring.h"
#include "app/SystemTermination.h"
#include "app/UsageAnalyticsWiring.h"
#include "app/data/DataModule.h"
#include "platform/firebird/FbClient.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <memory>

namespace qolt::app {

TFrmPrincipalvukqx* startProgram(std::shared_ptr<AppSession> session)
{
    QCoreApplication::setApplicationName(QStringLiteral("VUKQX8_2016"));
    registerApplicationForms(FormRegistry::instance());

    // The session first (connections, exercise, datapacket store), then the
    // window it is handed, then the data module on the session's connections.
    auto window = std::make_unique<TFrmPrincipalvukqx>(session ? std::move(session) : std::make_shared<AppSession>());
    wireMainWindow(*window);
    guarded([&] { createDataModule(*window); });
    // A stop request (the system asking the program to end) that cut a wait
    // for the database server short ends the start-up there: no further wait.
    if (terminationRequested() || window->session().connectingStopped())
        return nullptr;

    window->setAttribute(Qt::WA_DeleteOnClose);
    // Maximised; the geometry also covers displays without a window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    if (terminationRequested() || window->session().connectingStopped())
        return nullptr;
    return window.release();
}

namespace {

// The end of the program, whichever way it comes (a refused start, the loop's
// end, an error on its way out): the window, the data module and then every
// connection of the session go, while the database client library is loaded,
// and the engine is shut down. The library shuts itself down among the
// process's exit handlers; a connection left to them would be detached after
// that, and the program would crash on its way out; an attachment left open
// (a detachment that failed) would be closed there, outside the calls that
// clear errno first, and an errno left at EINTR has that spin for ever.
class ProgramEnd {
public:
    explicit ProgramEnd(std::shared_ptr<AppSession> session) : m_session(std::move(session)) {}
    ~ProgramEnd()
    {
        // A closed window waits for a loop that no longer runs: destroyed here.
        delete window.data();
        freeDataModule();
        m_session->closeConnections();
        fb::ClientLibrary::shutDown();
    }
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    QPointer<TFrmPrincipalvukqx> window;

private:
    std::shared_ptr<AppSession> m_session;
};

} // namespace

int runProgram(const std::function<int(TFrmPrincipalvukqx&)>& loop)
{
    installSystemTermination(endAtSystemRequest);
    // Ends with the run, before main() returns: hits still on their way get a
    // bounded time and are then cut short.
    const auto analytics = startUsageAnalytics();
    const auto session = std::make_shared<AppSession>();
    ProgramEnd end(session);
    end.window = startProgram(session);
    // Ended before the loop ran: a refused start, or the system asked the
    // program to end during start-up.
    if (!end.window)
        return terminationExitCode();
    const int code = loop ? loop(*end.window) : QApplication::exec();
    return terminationRequested() ? terminationExitCode() : code;
}

} // namespace qolt::app
