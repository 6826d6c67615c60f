#pragma once
// A network of its own for the calling thread, for as long as the object
// lives: a fresh network namespace, in which no interface is up and there is
// no route, so a connection to any address fails at once with "network is
// unreachable" (or "no route to host" in a network made unreachable) and no
// name server can be asked. Threads the calling thread
// starts meanwhile share it; every other thread keeps the machine's network.
// Making one needs the right to create namespaces (root, as the tests run here
// and in CI); whyNot() says what stood in the way when it could not be made.
#include <QString>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

class PrivateNetwork {
public:
    PrivateNetwork()
    {
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_home < 0) {
            m_whyNot = QStringLiteral("the thread's network namespace cannot be opened: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        if (::unshare(CLONE_NEWNET) != 0) {
            m_whyNot = QStringLiteral("no network namespace can be made here (unshare: %1)")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            ::close(m_home);
            m_home = -1;
        }
    }
    ~PrivateNetwork()
    {
        if (m_home < 0)
            return;
        if (::setns(m_home, CLONE_NEWNET) != 0)
            ADD_FAILURE() << "the thread could not go back to the machine's network: " << std::strerror(errno);
        ::close(m_home);
    }
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    bool entered() const { return m_home >= 0; }
    const QString& whyNot() const { return m_whyNot; }

    // Makes the IPv4 network `address`/`prefix` unreachable (the route kind
    // a router's "host unreachable" answer stands for): a connection to one
    // of its hosts then fails with "no route to host". Empty when done,
    // otherwise what failed.
    QString addUnreachableRoute(const char* address, int prefix)
    {
        struct {
            nlmsghdr header;
            rtmsg route;
            rtattr destinationHeader;
            in_addr destination;
        } request{};
        if (::inet_pton(AF_INET, address, &request.destination) != 1)
            return QStringLiteral("not an IPv4 address: %1").arg(QLatin1String(address));
        request.header.nlmsg_len = sizeof request;
        request.header.nlmsg_type = RTM_NEWROUTE;
        request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL;
        request.route.rtm_family = AF_INET;
        request.route.rtm_dst_len = static_cast<unsigned char>(prefix);
        request.route.rtm_table = RT_TABLE_MAIN;
        request.route.rtm_protocol = RTPROT_STATIC;
        request.route.rtm_scope = RT_SCOPE_UNIVERSE;
        request.route.rtm_type = RTN_UNREACHABLE;
        request.destinationHeader.rta_len = RTA_LENGTH(sizeof(in_addr));
        request.destinationHeader.rta_type = RTA_DST;
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (fd < 0)
            return QStringLiteral("no routing socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        struct {
            nlmsghdr header;
            nlmsgerr error;
        } answer{};
        const bool sent = ::send(fd, &request, sizeof request, 0) == ssize_t(sizeof request);
        const bool answered = sent && ::recv(fd, &answer, sizeof answer, 0) >= ssize_t(sizeof answer);
        ::close(fd);
        if (!answered || answer.header.nlmsg_type != NLMSG_ERROR)
            return QStringLiteral("the routing socket did not answer");
        if (answer.error.error != 0)
            return QStringLiteral("the route was refused: %1").arg(QString::fromLocal8Bit(std::strerror(-answer.error.error)));
        return {};
    }

private:
    int m_home = -1; // the namespace the thread came from
    QString m_whyNot;
};
