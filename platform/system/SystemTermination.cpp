#include "platform/system/SystemTermination.h"

#include "platform/firebird/FbClient.h"
#include "platform/system/AppLifecycle.h"
#include "platform/system/RunningWork.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qolt::app {

namespace {

int g_pipe[2] = {-1, -1};
std::function<void()> g_endProgram;
// Set once the message loop's watch stands; until then nothing has been opened
// or written, and a request ends the program at once (status 0).
std::atomic<bool> g_loopWatches{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read inside a signal handler");
// Posted by the signal handler (sem_post is async-signal-safe) for the
// watcher thread, and by the message loop once it has taken the request in.
sem_t g_signalled;
sem_t g_seenByLoop;

// Async-signal-safe: one byte into the pipe the message loop watches.
void notifyLoop()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

void onSignal(int)
{
    if (!g_loopWatches.load())
        ::_exit(0);
    const int saved = errno;
    notifyLoop();
    ::sem_post(&g_signalled);
    errno = saved;
}

// A shutdown the database client library's own handler started (refused by
// the library layer): the request it was, taken as one.
void onLibrarysShutdownRequest()
{
    onSignal(SIGTERM);
}

void drain(sem_t& s)
{
    while (::sem_trywait(&s) == 0) {
    }
}

// A loop that does not take the request in within a second is blocked in a
// statement (a lock, a server that stopped answering): the running work is
// asked to stop and its statement cancelled from this thread, so that it
// unwinds and the loop gets to the request.
void watchSignals()
{
    for (;;) {
        if (::sem_wait(&g_signalled) != 0)
            continue;
        timespec until{};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += 1;
        int seen = -1;
        do
            seen = ::sem_timedwait(&g_seenByLoop, &until);
        while (seen != 0 && errno == EINTR);
        if (seen != 0)
            RunningWork::requestStop(true);
        drain(g_signalled);
        drain(g_seenByLoop);
    }
}

} // namespace

void takeOverSystemTermination()
{
    static bool taken = false;
    if (taken)
        return;
    taken = true;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A hang-up (the terminal closed, the session logged out) ends the program
    // the same way, unless it was started to outlive one (nohup).
    struct sigaction hangUp {};
    if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        ::sigaction(SIGHUP, &action, nullptr);
}

void installSystemTermination(std::function<void()> endProgram)
{
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        // No watch can stand: the system's own handling, as without a take-over.
        for (const int request : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction current {};
            if (::sigaction(request, nullptr, &current) == 0 && current.sa_handler == onSignal)
                ::signal(request, SIG_DFL);
        }
        return;
    }
    g_endProgram = std::move(endProgram);
    ::sem_init(&g_signalled, 0, 0);
    ::sem_init(&g_seenByLoop, 0, 0);
    std::thread(watchSignals).detach();

    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[64];
        while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
        }
        ::sem_post(&g_seenByLoop);
        if (g_endProgram && !terminationRequested())
            g_endProgram();
    });

    // From here on a request reaches the loop (a request that came before,
    // the program ended at once).
    g_loopWatches.store(true);
    takeOverSystemTermination();
    // The database client library handles SIGTERM and SIGINT itself from
    // its first entry: it is kept from them, and a shutdown it still starts
    // on one is refused and handed to the loop instead.
    fb::ClientLibrary::setSignalHandler(onLibrarysShutdownRequest);
}

void keepDatabaseLibraryFromSignals()
{
    fb::ClientLibrary::setSignalHandler(onLibrarysShutdownRequest);
    fb::ClientLibrary::load();
}

} // namespace qolt::app
