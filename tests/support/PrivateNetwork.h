#pragma once
// A network of its own for the calling thread, for as long as the object
// lives: a fresh network namespace, in which no interface is up and there is
// no route, so a connection to any address fails at once with "network is
// unreachable" (or "no route to host" in a network made unreachable) and no
// name server can be asked; the methods below bring up the loopback, give it
// addresses and add routes, for fixtures that need them. Threads the calling thread
// starts meanwhile share it; every other thread keeps the machine's network.
// Making one needs the right to create namespaces (root, as the tests run here
// and in CI); whyNot() says what stood in the way when it could not be made.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/fib_rules.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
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
        return addRoute(address, prefix, RTN_UNREACHABLE, RT_TABLE_MAIN);
    }

    // Brings the loopback device of the calling thread's network up: 127.0.0.1
    // answers, and the addresses given to it by addLocalAddress are the
    // namespace's own. Needs the right to manage that network.
    static QString bringUpLoopback()
    {
        struct {
            nlmsghdr header;
            ifinfomsg link;
        } request{};
        request.header = requestHeader(sizeof request, RTM_NEWLINK, false);
        request.link.ifi_family = AF_UNSPEC;
        request.link.ifi_index = int(::if_nametoindex("lo"));
        request.link.ifi_flags = IFF_UP;
        request.link.ifi_change = IFF_UP;
        if (request.link.ifi_index == 0)
            return QStringLiteral("the network has no loopback device");
        return ask(&request, sizeof request, "the loopback device was not brought up");
    }

    // Gives the loopback device the IPv4 address `address` (alone, /32): a
    // connection to it reaches this namespace, and is refused where nothing
    // listens on its port.
    QString addLocalAddress(const char* address)
    {
        struct {
            nlmsghdr header;
            ifaddrmsg addr;
            rtattr localHeader;
            in_addr local;
            rtattr addressHeader;
            in_addr address;
        } request{};
        if (::inet_pton(AF_INET, address, &request.local) != 1)
            return QStringLiteral("not an IPv4 address: %1").arg(QLatin1String(address));
        request.address = request.local;
        request.header = requestHeader(sizeof request, RTM_NEWADDR, true);
        request.addr.ifa_family = AF_INET;
        request.addr.ifa_prefixlen = 32;
        request.addr.ifa_scope = RT_SCOPE_UNIVERSE;
        request.addr.ifa_index = ::if_nametoindex("lo");
        request.localHeader = {RTA_LENGTH(sizeof(in_addr)), IFA_LOCAL};
        request.addressHeader = {RTA_LENGTH(sizeof(in_addr)), IFA_ADDRESS};
        return ask(&request, sizeof request, "the address was refused");
    }

    // Adds a route of kind `type` (RTN_UNREACHABLE: "no route to host";
    // RTN_PROHIBIT: "permission denied") to the IPv4 network
    // `address`/`prefix` in routing table `table`.
    QString addRoute(const char* address, int prefix, unsigned char type, unsigned char table)
    {
        struct {
            nlmsghdr header;
            rtmsg route;
            rtattr destinationHeader;
            in_addr destination;
        } request{};
        if (::inet_pton(AF_INET, address, &request.destination) != 1)
            return QStringLiteral("not an IPv4 address: %1").arg(QLatin1String(address));
        request.header = requestHeader(sizeof request, RTM_NEWROUTE, true);
        request.route.rtm_family = AF_INET;
        request.route.rtm_dst_len = static_cast<unsigned char>(prefix);
        request.route.rtm_table = table;
        request.route.rtm_protocol = RTPROT_STATIC;
        request.route.rtm_scope = RT_SCOPE_UNIVERSE;
        request.route.rtm_type = type;
        request.destinationHeader = {RTA_LENGTH(sizeof(in_addr)), RTA_DST};
        return ask(&request, sizeof request, "the route was refused");
    }

    // Routes TCP connections by routing table `table` first, before even the
    // table of the namespace's own addresses; every other packet, and TCP to
    // an address that table has no route for, goes as before. So an address
    // of the namespace can be unreachable for a TCP connection alone, while a
    // UDP socket still connects to it (glibc's getaddrinfo sorts the
    // addresses such a socket cannot connect to last).
    QString routeTcpFirstBy(unsigned char table)
    {
        if (const QString failed = changeRule(RTM_NEWRULE, 100, table, IPPROTO_TCP); !failed.isEmpty())
            return failed;
        // The rule of the namespace's own addresses stands first (priority
        // 0): it is put after the TCP rule.
        if (const QString failed = changeRule(RTM_DELRULE, 0, RT_TABLE_LOCAL, 0); !failed.isEmpty())
            return failed;
        return changeRule(RTM_NEWRULE, 200, RT_TABLE_LOCAL, 0);
    }

    // Sets the number of times a connection's first packet is sent again
    // before the connection fails (the system's is 6: about two minutes).
    QString setConnectionRetries(int retries)
    {
        const int fd = ::open("/proc/sys/net/ipv4/tcp_syn_retries", O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return QStringLiteral("the connection retries cannot be set: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        const QByteArray text = QByteArray::number(retries);
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
        const int error = errno;
        ::close(fd);
        if (!written)
            return QStringLiteral("the connection retries cannot be set: %1")
                .arg(QString::fromLocal8Bit(std::strerror(error)));
        return {};
    }

private:
    // A rule sending the packets of IP protocol `protocol` (0: all) to
    // routing table `table`, at priority `priority`, added or removed.
    QString changeRule(unsigned short type, unsigned int priority, unsigned char table, unsigned char protocol)
    {
        struct {
            nlmsghdr header;
            fib_rule_hdr rule;
            rtattr priorityHeader;
            unsigned int priority;
            rtattr protocolHeader;
            unsigned char protocol;
            unsigned char padding[3];
        } request{};
        const size_t size = protocol ? sizeof request : offsetof(decltype(request), protocolHeader);
        request.header = requestHeader(size, type, type == RTM_NEWRULE);
        request.rule.family = AF_INET;
        request.rule.table = table;
        request.rule.action = FR_ACT_TO_TBL;
        request.priorityHeader = {RTA_LENGTH(sizeof(unsigned int)), FRA_PRIORITY};
        request.priority = priority;
        request.protocolHeader = {RTA_LENGTH(sizeof(unsigned char)), FRA_IP_PROTO};
        request.protocol = protocol;
        return ask(&request, request.header.nlmsg_len, "the routing rule was refused");
    }

    // The header of a request of `size` bytes that the kernel acknowledges;
    // `creates`: one that adds what must not exist yet.
    static nlmsghdr requestHeader(size_t size, unsigned short type, bool creates)
    {
        nlmsghdr header{};
        header.nlmsg_len = static_cast<unsigned int>(size);
        header.nlmsg_type = type;
        header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | (creates ? NLM_F_CREATE | NLM_F_EXCL : 0);
        return header;
    }

    // Sends one request to the kernel's routing socket and reads its answer:
    // empty when done, otherwise `refused` and the reason.
    static QString ask(const void* request, size_t size, const char* refused)
    {
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (fd < 0)
            return QStringLiteral("no routing socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        struct {
            nlmsghdr header;
            nlmsgerr error;
        } answer{};
        const bool sent = ::send(fd, request, size, 0) == ssize_t(size);
        const bool answered = sent && ::recv(fd, &answer, sizeof answer, 0) >= ssize_t(sizeof answer);
        ::close(fd);
        if (!answered || answer.header.nlmsg_type != NLMSG_ERROR)
            return QStringLiteral("the routing socket did not answer");
        if (answer.error.error != 0)
            return QStringLiteral("%1: %2")
                .arg(QLatin1String(refused), QString::fromLocal8Bit(std::strerror(-answer.error.error)));
        return {};
    }

    int m_home = -1; // the namespace the thread came from
    QString m_whyNot;
};
