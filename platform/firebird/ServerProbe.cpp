#include "platform/firebird/ServerProbe.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qolt::fb {

std::optional<ServerAddress> serverOf(const QString& database)
{
    // inet://host[:port]/path (inet4://, inet6:// alike); [v6] host in brackets.
    static const QRegularExpression url(
        QStringLiteral("^inet[46]?://(\\[[^\\]]+\\]|[^:/\\[\\]]+)(?::([^/]+))?/"), QRegularExpression::CaseInsensitiveOption);
    // host[/port]:path, the host two characters or more (one letter is a drive).
    static const QRegularExpression classic(QStringLiteral("^(\\[[^\\]]+\\]|[^\\\\/:\\[\\]]{2,})(?:/([^\\\\/:]+))?:"));
    QRegularExpressionMatch m = url.match(database);
    if (!m.hasMatch()) {
        if (database.contains(QLatin1String("://")))
            return std::nullopt; // xnet://, wnet:// and the like: no TCP host
        m = classic.match(database);
    }
    if (!m.hasMatch())
        return std::nullopt;
    QString host = m.captured(1);
    if (host.startsWith(QLatin1Char('[')))
        host = host.mid(1, host.size() - 2);
    return ServerAddress{host, m.captured(2)};
}

int serverPort(const QString& service)
{
    constexpr int kDefaultPort = 3050;
    if (service.isEmpty())
        return kDefaultPort;
    bool digits = false;
    const int port = service.toInt(&digits);
    if (digits)
        return port > 0 && port < 65536 ? port : 0;
    if (const servent* entry = ::getservbyname(service.toLatin1().constData(), "tcp"))
        return ntohs(quint16(entry->s_port));
    // The client library's own name of the server's service, which it takes
    // for the default port when the services list does not hold it.
    return service == QLatin1String("gds_db") ? kDefaultPort : 0;
}

namespace {

// How often a wait looks at its cancel flag.
constexpr int kCancelCheckMs = 50;

// What a connection's failure says of the host, by the system's error number.
ProbeResult failureOf(int error)
{
    switch (error) {
    case ECONNREFUSED: return ProbeResult::Refused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETDOWN: return ProbeResult::Unreachable;
    case ETIMEDOUT: return ProbeResult::NoAnswer;
    default: return ProbeResult::Failed;
    }
}

// What a failed look-up of the host's name says of it.
ProbeResult lookupFailureOf(int error)
{
    switch (error) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return ProbeResult::Unresolved;
    case EAI_AGAIN: return ProbeResult::NameServiceUnavailable;
    default: return ProbeResult::Failed;
    }
}

// How far a failed probe of one address got, to keep the furthest of all
// the host's addresses.
int reach(ProbeResult r)
{
    switch (r) {
    case ProbeResult::NoAnswer: return 3;
    case ProbeResult::Refused: return 2;
    case ProbeResult::Unreachable: return 1;
    default: return 0;
    }
}

// One address: Answered, a failure (failureOf) or NoAnswer within
// `remainingMs` (Cancelled once `cancelled` is set).
ProbeResult probeAddress(const addrinfo& a, int remainingMs, const std::atomic<bool>* cancelled)
{
    const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0)
        return ProbeResult::Failed;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0)
        return ProbeResult::Answered;
    if (errno != EINPROGRESS)
        return failureOf(errno);
    pollfd p{fd, POLLOUT, 0};
    int ready;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (cancelled && cancelled->load())
            return ProbeResult::Cancelled;
        const int left = std::max(0, remainingMs - int(timer.elapsed()));
        ready = ::poll(&p, 1, cancelled ? std::min(left, kCancelCheckMs) : left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 0 || left <= kCancelCheckMs || !cancelled)
            break;
    }
    if (ready <= 0)
        return ProbeResult::NoAnswer;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        return ProbeResult::Failed;
    return error == 0 ? ProbeResult::Answered : failureOf(error);
}

} // namespace

ProbeResult probeServer(const QString& host, int port, int timeoutMs, const std::atomic<bool>* cancelled)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (const int failed = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list))
        return lookupFailureOf(failed);
    if (!list)
        return ProbeResult::Unresolved;
    QElapsedTimer timer;
    timer.start();
    ProbeResult result = ProbeResult::Failed;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        const int remaining = timeoutMs - int(timer.elapsed());
        if (remaining <= 0) {
            result = ProbeResult::NoAnswer;
            break;
        }
        const ProbeResult r = probeAddress(*a, remaining, cancelled);
        if (r == ProbeResult::Answered || r == ProbeResult::Cancelled) {
            result = r;
            break;
        }
        if (reach(r) > reach(result))
            result = r; // kept unless another address answers or gets further
    }
    ::freeaddrinfo(list);
    return result;
}

} // namespace qolt::fb
