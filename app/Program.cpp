#include "app/Program.h"

#include "platform/system/AppLifecycle.h"
#include "app/FormRegistry.h"
#include "app/MainWindow.h"
#include "app/ShellWiring.h"
#include "app/UsageAnalyticsWiring.h"

#include <QApplication>
#include <QScreen>
#include <memory>

namespace qolt::app {

TFrmPrincipalvukqx* startProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("VUKQX8_2016"));
    registerApplicationForms(FormRegistry::instance());

    // The window comes first: the data module's datasets bind to its connections.
    auto window = std::make_unique<TFrmPrincipalvukqx>();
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
    // Ends with the run, before main() returns: hits still on their way get a
    // bounded time and are then cut short.
    const auto analytics = startUsageAnalytics();
    TFrmPrincipalvukqx* window = startProgram();
    if (!window)
        return terminationExitCode();
    const int code = QApplication::exec();
    return terminationRequested() ? terminationExitCode() : code;
}

} // namespace qolt::app
