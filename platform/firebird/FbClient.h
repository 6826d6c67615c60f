#pragma once
#include <QString>
#include <ibase.h>

namespace qolt::fb {

// Entry points of the Firebird client library, resolved once at run time.
// The program does not link the library: its absence is reported with the
// program's own message instead of a loader failure at start-up.
struct ClientApi {
    decltype(&::isc_attach_database) attach_database = nullptr;
    decltype(&::isc_detach_database) detach_database = nullptr;
    decltype(&::isc_create_database) create_database = nullptr;
    decltype(&::isc_drop_database) drop_database = nullptr;
    decltype(&::isc_start_transaction) start_transaction = nullptr;
    decltype(&::isc_commit_transaction) commit_transaction = nullptr;
    decltype(&::isc_rollback_transaction) rollback_transaction = nullptr;
    decltype(&::isc_dsql_allocate_statement) dsql_allocate_statement = nullptr;
    decltype(&::isc_dsql_prepare) dsql_prepare = nullptr;
    decltype(&::isc_dsql_describe) dsql_describe = nullptr;
    decltype(&::isc_dsql_describe_bind) dsql_describe_bind = nullptr;
    decltype(&::isc_dsql_execute) dsql_execute = nullptr;
    decltype(&::isc_dsql_execute2) dsql_execute2 = nullptr;
    decltype(&::isc_dsql_execute_immediate) dsql_execute_immediate = nullptr;
    decltype(&::isc_dsql_fetch) dsql_fetch = nullptr;
    decltype(&::isc_dsql_free_statement) dsql_free_statement = nullptr;
    decltype(&::isc_dsql_sql_info) dsql_sql_info = nullptr;
    decltype(&::isc_open_blob2) open_blob2 = nullptr;
    decltype(&::isc_create_blob2) create_blob2 = nullptr;
    decltype(&::isc_get_segment) get_segment = nullptr;
    decltype(&::isc_put_segment) put_segment = nullptr;
    decltype(&::isc_close_blob) close_blob = nullptr;
    decltype(&::isc_cancel_blob) cancel_blob = nullptr;
    decltype(&::fb_interpret) interpret = nullptr;
    decltype(&::isc_sqlcode) sqlcode = nullptr;
    // Optional (null when the library lacks it).
    decltype(&::fb_shutdown_callback) shutdown_callback = nullptr;
    decltype(&::fb_shutdown) shutdown = nullptr;
    decltype(&::fb_cancel_operation) cancel_operation = nullptr;
};

class ClientLibrary {
public:
    // Loads the client library (the file named by QOLT_FBCLIENT when set, else
    // "libfbclient.so.2", then "libfbclient.so") and resolves every entry point.
    // True when loaded (now or before); otherwise false with a message in *error.
    static bool load(QString* error = nullptr);
    static bool isLoaded();
    // The resolved entry points; loads on first use and throws FbError when the
    // library cannot be loaded. Those that may start a thread of the library
    // or open one of its files (attaching, detaching, transactions, a
    // statement's preparation and execution) run with SIGTERM, SIGINT and
    // SIGHUP held back in the calling thread and errno cleared (FbClient.cpp
    // tells why); the threads the library starts hold them back for good.
    static const ClientApi& api();

    // The client library catches SIGTERM and SIGINT itself from its first
    // entry on (a handler of its own in front of the program's, and a thread
    // that shuts the engine down when one comes), and would shut its databases
    // down under the program's feet. With a handler set, the program keeps
    // both: the library's first entry is made at once, with the signals held
    // back in the calling thread, and the handlers the program had are put
    // back, so that the library's never take a signal (made while the calling
    // thread is the process's only one, none can reach them at all). A
    // shutdown they still start (the library entered before a handler was
    // set) is refused and `handler` called instead, from the library's
    // thread: it may only do what is safe there, e.g. write to a pipe. Takes
    // effect when the library is loaded (now, when it is already).
    using SignalHandler = void (*)();
    static void setSignalHandler(SignalHandler handler);

    // Shuts the engine down, as the calls above that hold the signals back
    // (errno cleared first): every attachment still open (one whose
    // detachment failed) is closed and the engine's threads end. The
    // program's end calls it once its connections are closed; otherwise the
    // library and its plugins shut the engine down among the process's exit
    // handlers, with whatever errno the program's end left, and an errno left
    // at EINTR had that shutdown spin for ever (FbClient.cpp tells why).
    // Nothing when the library was never loaded.
    static void shutDown();

    // Whether the handles the library gave (attachments, transactions,
    // statements) are still its own to free: false once shutDown() has shut
    // the engine down (it closed every attachment, with its transactions and
    // statements, and attaches no more), and once the process's exit handlers
    // have reached those the library registered as it loaded (they tear it
    // down, and a call into it after them crashes). A connection or a
    // statement freed after that, one of static storage among them, forgets
    // its handles without calling the library. False too before the library
    // is loaded.
    static bool handlesLive();
};

} // namespace qolt::fb
