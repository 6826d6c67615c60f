#include "app/Program.h"

#include "platform/system/AppLifecycle.h"
#include "app/FormRegistry.h"
#include "app/MainWindow.h"
#include "app/ShellWiring.h"
#include "app/SystemTermination.h"
#include "app/UsageAnalyticsWiring.h"
#include "app/data/DataModule.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <memory>

namespace qolt::app {

TFrmPrincipalvukqx* startProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("VUKQX8_2016"));
    registerApplicationForms(FormRegistry::instance());

    // The session first (connections, exercise, datapacket store), then the
    // window it is handed, then the data module on the session's connections.
    auto window = std::make_unique<TFrmPrincipalvukqx>(std::make_shared<AppSession>());
    wireMainWindow(*window);
    guarded([&] { createDataModule(*window); });
    if (terminationRequested())
        return nullptr;

    window->setAttribute(Qt::WA_DeleteOnClose);
    // Maximised; the geometry also covers displays without a window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    if (terminationRequested())
        return nullptr;
    return window.release();
}

int runProgram()
{
    installSystemTermination(endAtSystemRequest);
    // Ends with the run, before main() returns: hits still on their way get a
    // bounded time and are then cut short.
    const auto analytics = startUsageAnalytics();
    QPointer<TFrmPrincipalvukqx> window = startProgram();
    if (!window) {
        // Ended before the loop ran (a refused start, or the system asked the
        // program to end during start-up): close the session's connections now.
        freeDataModule();
        return terminationExitCode();
    }
    const int code = QApplication::exec();
    // A closed window waits for a loop that no longer runs: destroy it here, so
    // its connections detach and roll back whatever they still hold open.
    delete window.data();
    return terminationRequested() ? terminationExitCode() : code;
}

} // namespace qolt::app
