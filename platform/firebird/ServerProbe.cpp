#include "platform/firebird/ServerProbe.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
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
    if (service.isEmpty())
        return 3050;
    bool digits = false;
    const int port = service.toInt(&digits);
    if (digits)
        return port > 0 && port < 65536 ? port : 0;
    const servent* entry = ::getservbyname(service.toLatin1().constData(), "tcp");
    return entry ? ntohs(quint16(entry->s_port)) : 0;
}

namespace {

// How often a wait looks at its cancel flag.
constexpr int kCancelCheckMs = 50;

// One address: Answered, Refused or NoAnswer within `remainingMs` (Cancelled
// once `cancelled` is set).
ProbeResult probeAddress(const addrinfo& a, int remainingMs, const std::atomic<bool>* cancelled)
{
    const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0)
        return ProbeResult::Refused;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0)
        return ProbeResult::Answered;
    if (errno != EINPROGRESS)
        return ProbeResult::Refused;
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
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
        return ProbeResult::Refused;
    return ProbeResult::Answered;
}

} // namespace

ProbeResult probeServer(const QString& host, int port, int timeoutMs, const std::atomic<bool>* cancelled)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &list) != 0 || !list)
        return ProbeResult::Unresolved;
    QElapsedTimer timer;
    timer.start();
    ProbeResult result = ProbeResult::Refused;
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
        if (r == ProbeResult::NoAnswer)
            result = r; // kept unless another address answers
    }
    ::freeaddrinfo(list);
    return result;
}

} // namespace qolt::fb
