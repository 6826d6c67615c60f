#include "platform/firebird/FbClient.h"
#include "platform/firebird/EngineIcuLookup.h"
#include "platform/firebird/FbError.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <firebird/Interface.h>
#include <pthread.h>
#include <vector>

namespace qolt::fb {

namespace {

QMutex g_mutex;
// The library's own entry points, and the same entries as the program calls
// them (throughLibraryCalls()).
ClientApi g_library;
ClientApi g_api;
decltype(&::isc_start_multiple) g_startMultiple = nullptr;
std::atomic<bool> g_loaded{false};
std::atomic<ClientLibrary::SignalHandler> g_signalHandler{nullptr};
bool g_callbackRegistered = false; // under g_mutex
bool g_signalsKept = false;        // under g_mutex
// Set once shutDown() has shut the engine down, or once the process's exit
// handlers reached the library's (handlesLive()).
std::atomic<bool> g_handlesGone{false};

// Registered just after the library is loaded, so that it runs among the
// process's exit handlers before those the library registered as it loaded,
// which tear it down.
void libraryEnds()
{
    g_handlesGone.store(true);
}

// The signals by which the system asks a program to end.
const sigset_t& requestsToEnd()
{
    static const sigset_t requests = [] {
        sigset_t set;
        sigemptyset(&set);
        for (const int request : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&set, request);
        return set;
    }();
    return requests;
}

// A call into the library: SIGTERM, SIGINT and SIGHUP are held back in the
// calling thread until it returns, and errno is cleared before it. The engine
// takes some system calls for failed by errno alone: opening one of its
// shared files (at a detachment, for one) it repeats fstat() for as long as
// errno says "interrupted", and an errno left at EINTR by a signal (one that
// ended the message loop's wait, or a wait inside the library) had a
// detachment spin for ever. The threads the library starts inherit the
// held-back signals from the call that starts them, and never take one.
class LibraryCall {
public:
    LibraryCall() noexcept
    {
        pthread_sigmask(SIG_BLOCK, &requestsToEnd(), &m_before);
        errno = 0;
    }
    ~LibraryCall()
    {
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
        errno = error;
    }
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;

private:
    sigset_t m_before;
};

// An entry of the program's table: the library's entry called inside a
// LibraryCall.
template <auto Entry>
struct ThroughLibraryCall;

template <typename R, typename... Args, R (*ClientApi::*Entry)(Args...)>
struct ThroughLibraryCall<Entry> {
    static R call(Args... args)
    {
        const LibraryCall inside;
        return (g_library.*Entry)(args...);
    }
};

// One database of isc_start_multiple's list (the API's ISC_TEB).
struct TransactionDatabase {
    isc_db_handle* database;
    long parametersLength;
    const ISC_SCHAR* parameters;
};

// The one entry with a variable argument list: its databases (each a handle,
// the length of its parameter block and the block) go to isc_start_multiple,
// as the library's own isc_start_transaction hands them on.
ISC_STATUS startTransaction(ISC_STATUS* status, isc_tr_handle* transaction, short count, ...)
{
    std::vector<TransactionDatabase> databases(count > 0 ? std::size_t(count) : 0);
    va_list arguments;
    va_start(arguments, count);
    for (TransactionDatabase& db : databases) {
        db.database = va_arg(arguments, isc_db_handle*);
        db.parametersLength = va_arg(arguments, int);
        db.parameters = va_arg(arguments, const ISC_SCHAR*);
    }
    va_end(arguments);
    const LibraryCall inside;
    return g_startMultiple(status, transaction, count, databases.data());
}

template <auto Entry>
void callThrough(const ClientApi& real, ClientApi& api)
{
    api.*Entry = real.*Entry ? &ThroughLibraryCall<Entry>::call : nullptr;
}

// The program's table for the library's entries `real`: those that may
// start a thread of the library or open one of its shared files (attaching
// and detaching, a transaction's start and end, a statement's preparation
// and execution, a shutdown) go through a LibraryCall. The others, called for
// each row or segment, go straight to the library: holding the signals back
// and letting them go again around each nearly doubled the time the rows of
// a large annex took to fetch.
ClientApi throughLibraryCalls(const ClientApi& real)
{
    ClientApi api = real;
    callThrough<&ClientApi::attach_database>(real, api);
    callThrough<&ClientApi::detach_database>(real, api);
    callThrough<&ClientApi::create_database>(real, api);
    callThrough<&ClientApi::drop_database>(real, api);
    api.start_transaction = startTransaction;
    callThrough<&ClientApi::commit_transaction>(real, api);
    callThrough<&ClientApi::rollback_transaction>(real, api);
    callThrough<&ClientApi::dsql_prepare>(real, api);
    callThrough<&ClientApi::dsql_execute>(real, api);
    callThrough<&ClientApi::dsql_execute2>(real, api);
    callThrough<&ClientApi::dsql_execute_immediate>(real, api);
    callThrough<&ClientApi::shutdown_callback>(real, api);
    callThrough<&ClientApi::shutdown>(real, api);
    callThrough<&ClientApi::cancel_operation>(real, api);
    return api;
}

// The reason of the shutdown that keepSignalsFromTheLibrary() asks for (a
// caller's reasons are positive): always refused, it only makes the library's
// first entry.
constexpr int kFirstEntryReason = 1;

// Called by the engine at each stage of a shutdown; for the confirmation of a
// shutdown a signal started, non-zero refuses it.
int onEngineShutdown(const int reason, const int mask, void*)
{
    if (!(mask & fb_shut_confirmation))
        return 0;
    if (reason == kFirstEntryReason)
        return 1;
    const ClientLibrary::SignalHandler handler = g_signalHandler.load();
    if (reason == fb_shutrsn_signal && handler) {
        handler();
        return 1;
    }
    return 0;
}

// The library sets its handling of SIGTERM and SIGINT up at its first entry:
// a handler for each, in front of the program's, and a thread that the
// handler wakes to shut the engine down. Among the process's exit handlers
// the library tears itself down without waiting for that thread when a
// signal has just woken it, and the thread then runs into the torn-down
// library (a crash on the way out, after main() returned). So the first entry
// is made here, on purpose (a shutdown onEngineShutdown refuses before
// anything is shut), with both signals blocked in this thread, and the
// program's handlers are put back at once: the library's never take a
// signal, and its thread sleeps until the library ends it.
void keepSignalsFromTheLibrary()
{
    if (g_signalsKept || !g_callbackRegistered || !g_library.shutdown)
        return;
    g_signalsKept = true;
    // A signal that comes meanwhile reaches the program's handler once the
    // call has returned.
    const LibraryCall inside;
    struct sigaction term {};
    struct sigaction interrupt {};
    ::sigaction(SIGTERM, nullptr, &term);
    ::sigaction(SIGINT, nullptr, &interrupt);
    g_library.shutdown(0, kFirstEntryReason);
    ::sigaction(SIGTERM, &term, nullptr);
    ::sigaction(SIGINT, &interrupt, nullptr);
}

// Once the library is loaded and a handler set: registers the callback and
// keeps the signals from the library (each once).
void takeOverTheLibrarysSignals()
{
    if (!g_loaded || !g_signalHandler.load())
        return;
    if (!g_callbackRegistered && g_api.shutdown_callback) {
        ISC_STATUS_ARRAY status{};
        g_api.shutdown_callback(status, onEngineShutdown, fb_shut_confirmation, nullptr);
        g_callbackRegistered = status[1] == 0;
    }
    keepSignalsFromTheLibrary();
}

template <typename F>
bool resolve(void* lib, const char* name, F& target, QString* missing)
{
    void* sym = dlsym(lib, name);
    if (!sym) {
        *missing = QString::fromLatin1(name);
        return false;
    }
    target = reinterpret_cast<F>(sym);
    return true;
}

bool resolveAll(void* lib, ClientApi& a, QString* missing)
{
    return resolve(lib, "isc_attach_database", a.attach_database, missing)
        && resolve(lib, "isc_detach_database", a.detach_database, missing)
        && resolve(lib, "isc_create_database", a.create_database, missing)
        && resolve(lib, "isc_drop_database", a.drop_database, missing)
        && resolve(lib, "isc_start_transaction", a.start_transaction, missing)
        && resolve(lib, "isc_commit_transaction", a.commit_transaction, missing)
        && resolve(lib, "isc_rollback_transaction", a.rollback_transaction, missing)
        && resolve(lib, "isc_dsql_allocate_statement", a.dsql_allocate_statement, missing)
        && resolve(lib, "isc_dsql_prepare", a.dsql_prepare, missing)
        && resolve(lib, "isc_dsql_describe", a.dsql_describe, missing)
        && resolve(lib, "isc_dsql_describe_bind", a.dsql_describe_bind, missing)
        && resolve(lib, "isc_dsql_execute", a.dsql_execute, missing)
        && resolve(lib, "isc_dsql_execute2", a.dsql_execute2, missing)
        && resolve(lib, "isc_dsql_execute_immediate", a.dsql_execute_immediate, missing)
        && resolve(lib, "isc_dsql_fetch", a.dsql_fetch, missing)
        && resolve(lib, "isc_dsql_free_statement", a.dsql_free_statement, missing)
        && resolve(lib, "isc_dsql_sql_info", a.dsql_sql_info, missing)
        && resolve(lib, "isc_open_blob2", a.open_blob2, missing)
        && resolve(lib, "isc_create_blob2", a.create_blob2, missing)
        && resolve(lib, "isc_get_segment", a.get_segment, missing)
        && resolve(lib, "isc_put_segment", a.put_segment, missing)
        && resolve(lib, "isc_close_blob", a.close_blob, missing)
        && resolve(lib, "isc_cancel_blob", a.cancel_blob, missing)
        && resolve(lib, "fb_interpret", a.interpret, missing)
        && resolve(lib, "isc_sqlcode", a.sqlcode, missing);
}

void resolveOptional(void* lib, ClientApi& a)
{
    a.shutdown_callback = reinterpret_cast<decltype(a.shutdown_callback)>(dlsym(lib, "fb_shutdown_callback"));
    a.shutdown = reinterpret_cast<decltype(a.shutdown)>(dlsym(lib, "fb_shutdown"));
    a.cancel_operation = reinterpret_cast<decltype(a.cancel_operation)>(dlsym(lib, "fb_cancel_operation"));
}

// Tells the program's dlopen the engine's root folder, under which the engine
// asks for its modules (EngineIcuLookup.cpp). Asked here, once the library is
// loaded and before its first attachment, never from inside a dlopen.
void giveEngineRootFolder(void* lib)
{
    using MasterFn = Firebird::IMaster* (*)();
    const auto master = reinterpret_cast<MasterFn>(dlsym(lib, "fb_get_master_interface"));
    if (!master)
        return;
    Firebird::IConfigManager* config = master()->getConfigManager();
    if (config)
        platform::setEngineRootFolder(config->getRootDirectory());
}

} // namespace

bool ClientLibrary::load(QString* error)
{
    QMutexLocker lock(&g_mutex);
    if (g_loaded)
        return true;

    QStringList candidates;
    const QString configured = qEnvironmentVariable("QOLT_FBCLIENT");
    if (!configured.isEmpty())
        candidates << configured;
    else
        candidates << QStringLiteral("libfbclient.so.2") << QStringLiteral("libfbclient.so");

    QStringList reasons;
    for (const QString& file : candidates) {
        void* lib = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            reasons << (why ? QString::fromLocal8Bit(why) : file);
            continue;
        }
        ClientApi api;
        QString missing;
        if (!resolveAll(lib, api, &missing)
            || !resolve(lib, "isc_start_multiple", g_startMultiple, &missing)) {
            reasons << QStringLiteral("%1: missing entry point %2").arg(file, missing);
            dlclose(lib);
            continue;
        }
        resolveOptional(lib, api);
        giveEngineRootFolder(lib);
        // The library stays loaded for the life of the process.
        g_library = api;
        g_api = throughLibraryCalls(api);
        g_loaded.store(true, std::memory_order_release);
        std::atexit(libraryEnds);
        takeOverTheLibrarysSignals();
        return true;
    }
    if (error)
        *error = QStringLiteral("The Firebird client library could not be loaded (%1).")
                     .arg(reasons.join(QStringLiteral("; ")));
    return false;
}

bool ClientLibrary::isLoaded()
{
    return g_loaded.load(std::memory_order_acquire);
}

void ClientLibrary::setSignalHandler(SignalHandler handler)
{
    QMutexLocker lock(&g_mutex);
    g_signalHandler.store(handler);
    takeOverTheLibrarysSignals();
}

void ClientLibrary::shutDown()
{
    if (!isLoaded() || !g_api.shutdown)
        return;
    // As an application that stops: the engine shuts down in a thread of its
    // own, waited for (no time limit: the process must not exit under it).
    g_api.shutdown(0, fb_shutrsn_app_stopped);
    g_handlesGone.store(true);
}

bool ClientLibrary::handlesLive()
{
    return isLoaded() && !g_handlesGone.load();
}

const ClientApi& ClientLibrary::api()
{
    if (!isLoaded()) {
        QString error;
        if (!load(&error))
            throw FbError(error);
    }
    return g_api;
}

} // namespace qolt::fb
