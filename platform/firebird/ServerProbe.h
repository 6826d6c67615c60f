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
// system's services list, the server's default port 3050 when empty; 0 when a
// name is unknown.
int serverPort(const QString& service);

enum class ProbeResult {
    Answered,   // the connection was completed
    Refused,    // the host answered that nothing listens there
    NoAnswer,   // nothing came back within the time limit
    Unresolved, // the host name is not known
    Cancelled,  // `cancelled` was set while it waited
};

// Opens and closes a TCP connection to `host`:`port`, waiting at most
// `timeoutMs` milliseconds for all addresses of the host together; the wait
// ends early (Cancelled) once `cancelled`, when given, is set from another thread.
ProbeResult probeServer(const QString& host, int port, int timeoutMs,
                        const std::atomic<bool>* cancelled = nullptr);

} // namespace qolt::fb
