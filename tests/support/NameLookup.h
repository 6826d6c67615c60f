#pragma once
// The tests' own name service. Every host name a test looks up is answered by
// the test itself, the same on any machine, and no question leaves the
// machine: a name the test gives gets the addresses the test gives, in the
// order given; any other name is told as not existing (NXDOMAIN).
//
// How: the calling thread must be in a network of its own (PrivateNetwork).
// A small name server of the test answers on 127.0.0.1 port 53 of that
// network, from a thread of its own. The resolver is pointed at it through a
// mount namespace of the calling thread's own, in which the test's files
// stand in the places of the machine's: the machine's nsswitch.conf with its
// hosts line made "files dns" (so neither systemd-resolved, mDNS nor a
// directory service is asked), a hosts file holding only localhost, a
// resolv.conf naming only 127.0.0.1, and nscd's socket put out of reach.
// glibc reads nsswitch.conf (from 2.33 on) and resolv.conf (from 2.26 on)
// again whenever the file it finds there changed, so the thread's next
// look-up takes them; after the object is gone it finds the machine's files
// again and reads them back. The look-up the constructor makes of a name of
// its own proves the server is the one asked; when it is not, whyNot() says so
// and the caller skips what needed it.
//
// Threads the calling thread starts meanwhile share the name service; every
// other thread keeps the machine's. The mount namespace is the thread's own
// while the service lives (support/OwnMounts.h), and the thread is back in
// the machine's mounts once the test's files are taken away.
#include "support/OwnMounts.h"
#include "support/PrivateNetwork.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A host name no name server knows (the ".invalid" domain is reserved for
// that, and no hosts file holds it): the test's name server says it does not
// exist.
inline constexpr const char* kNameThatNeverResolves = "host-que-nao-existe.invalid";

// A name the test's name server answers, and its addresses (IPv4 or IPv6
// text) in the order they are given back.
struct TestHost {
    QString name;
    QStringList addresses;
};

// The addresses getaddrinfo gives for `name` (for TCP), in its order, which
// is the order a connection tries them in; empty when the look-up fails.
QStringList lookedUpAddresses(const QString& name);

class TestNameService {
public:
    // `network` must be the calling thread's, entered; its loopback is
    // brought up.
    explicit TestNameService(PrivateNetwork& network, std::vector<TestHost> hosts = {});
    ~TestNameService();
    TestNameService(const TestNameService&) = delete;
    TestNameService& operator=(const TestNameService&) = delete;

    // Empty when the look-ups of the calling thread are answered by the
    // test's server; otherwise what stood in the way.
    const QString& whyNot() const { return m_whyNot; }

    // Stops the server: nothing listens where the resolver asks any more, so
    // a look-up fails as "no name server answered", at once.
    void stopAnswering();

    // The names the server was asked, in the order asked (a look-up asks
    // for IPv4 and IPv6 addresses: a name twice).
    QStringList asked() const;

private:
    struct Host {
        QByteArray name; // lower case, without a final dot
        std::vector<QByteArray> ipv4; // 4 bytes each
        std::vector<QByteArray> ipv6; // 16 bytes each
    };
    QString pointTheResolverHere();
    void serve();
    QByteArray answer(const QByteArray& question);

    std::vector<Host> m_hosts;
    QTemporaryDir m_files;
    std::optional<qolt::test::OwnMounts> m_mounts; // left last, once the server is stopped and the files taken away
    std::vector<QByteArray> m_mounted; // the places the test's files stand in
    int m_socket = -1;
    int m_stop = -1;
    std::thread m_server;
    mutable std::mutex m_mutex;
    QStringList m_asked;
    QString m_whyNot;
};
