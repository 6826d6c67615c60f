#include "app/SystemTermination.h"

#include "platform/system/AppLifecycle.h"
#include "app/MainWindow.h"
#include "platform/firebird/FbClient.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qolt::app {

namespace {

int g_pipe[2] = {-1, -1};
std::function<void()> g_endProgram;

// Async-signal-safe: one byte into the pipe the message loop watches.
void notifyLoop()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

void onSignal(int)
{
    const int saved = errno;
    notifyLoop();
    errno = saved;
}

} // namespace

void installSystemTermination(std::function<void()> endProgram)
{
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    g_endProgram = std::move(endProgram);

    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[64];
        while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
        }
        if (g_endProgram && !terminationRequested())
            g_endProgram();
    });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // The embedded engine installs its own handlers for both signals when it
    // starts; its shutdown on them is refused and handed to the loop instead.
    fb::ClientLibrary::setSignalHandler(notifyLoop);
}

void endAtSystemRequest()
{
    // As "Sair" answered Yes: the window closes and every message loop, modal
    // ones included, ends; the connections close (rolling back what they hold
    // open) when the window is destroyed.
    if (FrmPrincipalvukqx)
        FrmPrincipalvukqx->close();
    requestTermination(0);
}

} // namespace qolt::app
