#include "platform/firebird/FbClient.h"
#include "platform/firebird/EngineIcuLookup.h"
#include "platform/firebird/FbError.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <dlfcn.h>
#include <firebird/Interface.h>

namespace qolt::fb {

namespace {

QMutex g_mutex;
ClientApi g_api;
std::atomic<bool> g_loaded{false};
std::atomic<ClientLibrary::SignalHandler> g_signalHandler{nullptr};
bool g_callbackRegistered = false; // under g_mutex

// Called by the engine at each stage of a shutdown; for the confirmation of a
// shutdown a signal started, non-zero refuses it.
int onEngineShutdown(const int reason, const int mask, void*)
{
    const ClientLibrary::SignalHandler handler = g_signalHandler.load();
    if (reason == fb_shutrsn_signal && (mask & fb_shut_confirmation) && handler) {
        handler();
        return 1;
    }
    return 0;
}

// Registers the callback once, when the library is loaded and a handler set.
void registerShutdownCallback()
{
    if (g_callbackRegistered || !g_loaded || !g_signalHandler.load() || !g_api.shutdown_callback)
        return;
    ISC_STATUS_ARRAY status{};
    g_api.shutdown_callback(status, onEngineShutdown, fb_shut_confirmation, nullptr);
    g_callbackRegistered = status[1] == 0;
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
        if (!resolveAll(lib, api, &missing)) {
            reasons << QStringLiteral("%1: missing entry point %2").arg(file, missing);
            dlclose(lib);
            continue;
        }
        resolveOptional(lib, api);
        giveEngineRootFolder(lib);
        // The library stays loaded for the life of the process.
        g_api = api;
        g_loaded.store(true, std::memory_order_release);
        registerShutdownCallback();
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
    registerShutdownCallback();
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
