#pragma once
// What a test, or a row of a table of network faults, needs of the network,
// and whether it can be had here.
#include "support/NameLookup.h"
#include "support/PrivateNetwork.h"

#include <QString>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/nsfs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

enum class NetworkNeeds {
    Nothing,
    Loopback, // the thread's network, in which 127.0.0.1 takes connections (readyLoopback)
    OwnNetwork, // a network of its own, without any route (PrivateNetwork)
    UnreachableHosts, // the same, in which the network 10.2.0.0/16 is unreachable
    NameServer, // a network and a name service of the test's own (TestNameService): a name it was not given is unknown
    SilentNameServer, // the same, whose name server does not answer
};

// The network a row runs in, for as long as it lives; reset() gives the
// thread the machine's network and name service back.
struct RowNetwork {
    std::optional<PrivateNetwork> network;
    std::optional<TestNameService> names;

    void reset()
    {
        names.reset();
        network.reset();
    }
};

// Empty when a listener on 127.0.0.1 takes a connection in the calling
// thread's network (within 2 s); otherwise what failed. A loopback that is
// down fails at once ("network is unreachable").
inline QString loopbackConnectionFails()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    QString failed;
    if (listener < 0 || client < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        failed = QStringLiteral("no listener on 127.0.0.1: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    else if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        if (error == EINPROGRESS) {
            pollfd connecting{client, POLLOUT, 0};
            socklen_t errorSize = sizeof error;
            if (::poll(&connecting, 1, 2000) != 1)
                error = ETIMEDOUT;
            else if (::getsockopt(client, SOL_SOCKET, SO_ERROR, &error, &errorSize) != 0)
                error = errno;
        }
        if (error != 0)
            failed = QStringLiteral("a connection to 127.0.0.1 fails: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    for (const int fd : {listener, client})
        if (fd >= 0)
            ::close(fd);
    return failed;
}

// Empty when the calling thread's network is one of its own (a sandboxed
// build's, a test's), whose loopback a test may bring up; otherwise why it is
// taken for the machine's own, which a test leaves as it is.
//
// It is the machine's own when it is the network of process 1. Process 1's
// cannot be read by a process that is not root of the machine (an ordinary
// user's `unshare -rn`), nor on a machine that hides its process 1 even from
// root; there, only root of the machine manages the networks of the machine's
// first user namespace (numbered 0xEFFFFFFD since Linux 3.8), and an ordinary
// user only those of the user namespaces made below it: a network of one of
// those is a sandbox's (`unshare -rn` makes one), while one of the first
// cannot be told from the machine's own, and is taken for it.
inline QString whyTheMachinesNetwork()
{
    const auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    struct stat thread {};
    if (::stat("/proc/thread-self/ns/net", &thread) != 0)
        return QStringLiteral("the thread's network cannot be read (%1)").arg(systemError());
    struct stat first {};
    if (::stat("/proc/1/ns/net", &first) == 0)
        return thread.st_dev == first.st_dev && thread.st_ino == first.st_ino
                   ? QStringLiteral("it is the network of process 1, the machine's own")
                   : QString();
    const QString unread = systemError();
    constexpr ino_t kMachinesFirstUserNamespace = 0xEFFFFFFDU;
    const int network = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int owner = network < 0 ? -1 : ::ioctl(network, NS_GET_USERNS);
    struct stat users {};
    const bool belowTheFirst = owner >= 0 && ::fstat(owner, &users) == 0 && users.st_ino != kMachinesFirstUserNamespace;
    for (const int fd : {network, owner})
        if (fd >= 0)
            ::close(fd);
    if (belowTheFirst)
        return {};
    return QStringLiteral("process 1's network cannot be read here (%1), and this network belongs to no user namespace "
                          "made below the machine's first (as `unshare -rn` makes one): it cannot be told from the "
                          "machine's own")
        .arg(unread);
}

// Readies the loopback of the calling thread's network, so that listeners on
// 127.0.0.1 take connections. The machine's network has it up; a network made
// without one (a sandboxed build's, as `unshare -rn` makes) has it down, and
// it is brought up there when this process may manage that network. The
// machine's own network (whyTheMachinesNetwork) is left as it is. Empty when
// 127.0.0.1 takes connections; otherwise why not.
inline QString readyLoopback()
{
    const QString failed = loopbackConnectionFails();
    if (failed.isEmpty())
        return failed;
    if (const QString machines = whyTheMachinesNetwork(); !machines.isEmpty())
        return QStringLiteral("127.0.0.1 takes no connection in this network (%1), and a test brings up the loopback "
                              "of a network of its own only, never the machine's: %2")
            .arg(failed, machines);
    if (const QString notUp = PrivateNetwork::bringUpLoopback(); !notUp.isEmpty())
        return QStringLiteral("127.0.0.1 takes no connection in this network (%1), and its loopback cannot be "
                              "brought up here: %2")
            .arg(failed, notUp);
    const QString stillFails = loopbackConnectionFails();
    return stillFails.isEmpty() ? stillFails
                                : QStringLiteral("127.0.0.1 takes no connection in this network, its loopback up: %1")
                                      .arg(stillFails);
}

// Skips the running test, saying why, where 127.0.0.1 takes no connection and
// may not or cannot be made to (readyLoopback).
#define REQUIRE_LOOPBACK()                                                                                   \
    if (const QString whyNoLoopback = readyLoopback(); !whyNoLoopback.isEmpty())                             \
    GTEST_SKIP() << whyNoLoopback.toStdString()

// Readies what `needs` asks for (for all but Nothing and Loopback, enters
// `row`'s network, which the caller leaves by resetting `row`). Empty when the
// row can run; otherwise why it cannot here, led by the row's `what`.
inline QString readyNetwork(NetworkNeeds needs, RowNetwork& row, const char* what)
{
    QString whyNot;
    if (needs == NetworkNeeds::Loopback)
        whyNot = readyLoopback();
    else if (needs != NetworkNeeds::Nothing) {
        row.network.emplace();
        if (!row.network->entered())
            whyNot = row.network->whyNot();
        else if (needs == NetworkNeeds::UnreachableHosts)
            whyNot = row.network->addUnreachableRoute("10.2.0.0", 16);
        else if (needs == NetworkNeeds::NameServer || needs == NetworkNeeds::SilentNameServer) {
            whyNot = row.names.emplace(*row.network).whyNot();
            if (needs == NetworkNeeds::SilentNameServer)
                row.names->stopAnswering();
        }
    }
    return whyNot.isEmpty() ? whyNot : QStringLiteral("%1: %2").arg(QLatin1String(what), whyNot);
}
