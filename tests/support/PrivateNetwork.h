#pragma once
// A network of its own for the calling thread, for as long as the object
// lives: a fresh network namespace, in which no interface is up and there is
// no route, so a connection to any address fails at once with "network is
// unreachable" and no name server can be asked. Threads the calling thread
// starts meanwhile share it; every other thread keeps the machine's network.
// Making one needs the right to create namespaces (root, as the tests run here
// and in CI); whyNot() says what stood in the way when it could not be made.
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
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

private:
    int m_home = -1; // the namespace the thread came from
    QString m_whyNot;
};
