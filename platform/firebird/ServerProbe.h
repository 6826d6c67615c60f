#pragma once
// Before an attachment to a database server, a look at whether the server's
// host answers at all. The client library's connection time limit covers only
// the wait for the server's reply once a connection stands; a host that drops
// the connection packets keeps the system retrying for minutes. A non-blocking
// TCP connection to the server's port, bounded by the same limit, finds such a
// host within it.
#include <QString>
#include <atomic>
#include <optional>

namespace qolt::fb {

// The server that a database location names: "host:path", "host/port:path"
// ("host/service:path"), "[IPv6]/port:path", "inet://host[:port]/path". Empty
// for a local file ("/dados/x.fdb", "C:\x.fdb") and for other protocols.
struct ServerAddress {
    QString host;
    QString service; // port digits or a service name; empty: the default port
};
std::optional<ServerAddress> serverOf(const QString& database);

// The TCP port of a service text: digits as written, a name through the
// system's services list ("gds_db" is 3050 even when that list lacks it, as
// the client library takes it), the server's default port 3050 when empty;
// 0 when the text is no port: digits out of 1 to 65535, an unknown name.
int serverPort(const QString& service);

enum class ProbeResult {
    Answered,    // the connection was completed
    Refused,     // the host answered that nothing listens there
    Unreachable, // no way to the host: no route to its network, or the host is down
    NoAnswer,    // nothing came back within the time limit
    Unresolved,  // the host name is not known
    NameServiceUnavailable, // the host name could not be looked up now (no name server answered)
    Failed,      // the probe could not be made (no socket, another error): nothing is known of the host
    Cancelled,   // `cancelled` was set while it waited
};

// Opens and closes a TCP connection to `host`:`port`, waiting at most
// `timeoutMs` milliseconds for all addresses of the host together; the wait
// ends early (Cancelled) once `cancelled`, when given, is set from another thread.
// When no address answers, the result is that of the address that got
// furthest: NoAnswer before Refused before Unreachable before Failed.
ProbeResult probeServer(const QString& host, int port, int timeoutMs,
                        const std::atomic<bool>* cancelled = nullptr);

} // namespace qolt::fb
