#include "support/NameLookup.h"

#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A name of the service's own, looked up once it stands: its address proves
// that the test's server is the one asked.
constexpr const char* kCheckName = "verificacao.qolt-teste.invalid";
constexpr const char* kCheckAddress = "192.0.2.1";

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

QStringList lookedUpAddresses(const QString& name)
{
    addrinfo hints{};
    // Asking for one socket type keeps each address from being listed once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &list) != 0)
        return {};
    QStringList found;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        // Any family other than AF_INET is read as IPv6.
        const void* address = a->ai_family == AF_INET
                                  ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr)
                                  : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
        if (::inet_ntop(a->ai_family, address, text, sizeof text))
            found << QString::fromLatin1(text);
    }
    ::freeaddrinfo(list);
    return found;
}

TestNameService::TestNameService(PrivateNetwork& network, std::vector<TestHost> hosts)
{
    if (!network.entered()) {
        m_whyNot = network.whyNot();
        return;
    }
    if (const QString failed = network.bringUpLoopback(); !failed.isEmpty()) {
        m_whyNot = failed;
        return;
    }
    // The check host goes after the caller's hosts, so answer(), which keeps the last match, gives
    // it the check address even if a caller used the same name.
    hosts.push_back({QLatin1String(kCheckName), {QLatin1String(kCheckAddress)}});
    for (const TestHost& given : hosts) {
        Host host;
        // Queries are matched lowercased and without a trailing dot, so "Host.Test." becomes
        // "host.test" here too.
        host.name = given.name.toLatin1().toLower();
        while (host.name.endsWith('.'))
            host.name.chop(1);
        for (const QString& text : given.addresses) {
            in_addr v4{};
            in6_addr v6{};
            // Each text is tried as IPv4, then as IPv6; the first that is neither ends the setup.
            if (::inet_pton(AF_INET, text.toLatin1().constData(), &v4) == 1)
                host.ipv4.emplace_back(reinterpret_cast<const char*>(&v4), int(sizeof v4));
            else if (::inet_pton(AF_INET6, text.toLatin1().constData(), &v6) == 1)
                host.ipv6.emplace_back(reinterpret_cast<const char*>(&v6), int(sizeof v6));
            else {
                m_whyNot = QStringLiteral("not an address: %1").arg(text);
                return;
            }
        }
        m_hosts.push_back(std::move(host));
    }

    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_port = htons(53);
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This also covers a failed socket(), since errno still holds that error.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<const sockaddr*>(&here), sizeof here) != 0) {
        m_whyNot = QStringLiteral("the test's name server cannot listen on 127.0.0.1 port 53: %1").arg(systemError(errno));
        return;
    }
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    if (m_stop < 0) {
        m_whyNot = QStringLiteral("the test's name server cannot be given a stop: %1").arg(systemError(errno));
        return;
    }
    // The files are in place before the thread starts, so no lookup reaches the machine's
    // resolver.
    if (const QString failed = pointTheResolverHere(); !failed.isEmpty()) {
        m_whyNot = failed;
        return;
    }
    // The server's thread takes none of the process's signals: a test that
    // sends the process a signal finds it handled where it expects.
    sigset_t all;
    // The new thread inherits the fully blocked mask; the caller's own mask is restored right
    // after.
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    m_server = std::thread([this] { serve(); });
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    const QStringList found = lookedUpAddresses(QLatin1String(kCheckName));
    // Both must hold: the right address alone could come from another server.
    if (found != QStringList{QLatin1String(kCheckAddress)} || !asked().contains(QLatin1String(kCheckName)))
        m_whyNot = QStringLiteral("the resolver here does not ask the test's own name server: a look-up of \"%1\" "
                                  "found %2 (glibc reads a changed nsswitch.conf again from version 2.33 on, a changed "
                                  "resolv.conf from 2.26 on)")
                       .arg(QLatin1String(kCheckName),
                            found.isEmpty() ? QStringLiteral("no address") : found.join(QLatin1Char(' ')));
}

TestNameService::~TestNameService()
{
    // The thread is stopped first, so it no longer reads the socket that stopAnswering closes.
    stopAnswering();
    // Unmounting in reverse undoes the mounts in the order opposite to how they were made;
    // MNT_DETACH still succeeds while a file is in use.
    for (auto place = m_mounted.rbegin(); place != m_mounted.rend(); ++place)
        if (::umount2(place->constData(), MNT_DETACH) != 0)
            ADD_FAILURE() << "the test's file could not be taken away from " << place->constData() << ": "
                          << std::strerror(errno);
}

void TestNameService::stopAnswering()
{
    if (m_server.joinable()) {
        const std::uint64_t one = 1;
        // One write to the eventfd makes it readable, which wakes serve()'s poll so it can return.
        if (::write(m_stop, &one, sizeof one) == ssize_t(sizeof one))
            m_server.join();
        else
            m_server.detach(); // cannot happen with an eventfd; never left joinable
    }
    if (m_stop >= 0)
        ::close(m_stop);
    if (m_socket >= 0)
        ::close(m_socket);
    // Setting both to -1 makes a second call close nothing.
    m_stop = -1;
    m_socket = -1;
}

QStringList TestNameService::asked() const
{
    // The server thread appends to m_asked in answer(), so it is read under the same mutex.
    std::lock_guard lock(m_mutex);
    return m_asked;
}

// The test's files in the places of the machine's, in a mount namespace of
// the calling thread's own. A place the machine does not have is left: glibc
// then asks the name servers (no nsswitch.conf), finds no name in a hosts file
// (no hosts) and asks 127.0.0.1 (no resolv.conf) by itself, and nscd is not
// there to be asked.
QString TestNameService::pointTheResolverHere()
{
    if (!m_files.isValid())
        return QStringLiteral("no folder for the test's name service files: %1").arg(m_files.errorString());
    QByteArray nsswitch;
    QFile machine(QStringLiteral("/etc/nsswitch.conf"));
    if (machine.open(QIODevice::ReadOnly)) {
        bool hostsLine = false;
        while (!machine.atEnd()) {
            QByteArray line = machine.readLine();
            if (line.trimmed().startsWith("hosts:")) {
                // The first "hosts:" line becomes "files dns" and any later ones are dropped; with
                // none at all, one is added at the end.
                line = hostsLine ? QByteArray() : QByteArray("hosts: files dns\n");
                hostsLine = true;
            }
            nsswitch += line;
        }
        if (!nsswitch.endsWith('\n'))
            nsswitch += '\n';
        if (!hostsLine)
            nsswitch += "hosts: files dns\n";
    }
    const struct {
        const char* place;
        const char* file;
        QByteArray contents;
    } files[] = {
        {"/etc/nsswitch.conf", "nsswitch.conf", nsswitch},
        {"/etc/hosts", "hosts", "127.0.0.1 localhost\n::1 localhost\n"},
        {"/etc/resolv.conf", "resolv.conf", "nameserver 127.0.0.1\n"},
        {"/var/run/nscd/socket", "no-nscd", QByteArray()},
    };
    // The bind mounts below are made inside this mount namespace, so they are seen only there.
    if (!m_mounts.emplace().entered())
        return m_mounts->whyNot();
    for (const auto& f : files) {
        // A bind mount needs an existing target, so places the machine lacks are skipped.
        if (::access(f.place, F_OK) != 0)
            continue;
        const QString path = m_files.filePath(QLatin1String(f.file));
        QFile own(path);
        if (!own.open(QIODevice::WriteOnly) || own.write(f.contents) != f.contents.size() || !own.flush())
            return QStringLiteral("the test's %1 cannot be written: %2").arg(QLatin1String(f.file), own.errorString());
        own.close();
        if (::mount(QFile::encodeName(path).constData(), f.place, nullptr, MS_BIND, nullptr) != 0)
            return QStringLiteral("the test's file cannot stand in for %1: %2")
                .arg(QLatin1String(f.place), systemError(errno));
        // Recorded so the destructor can unmount it.
        m_mounted.emplace_back(f.place);
    }
    return {};
}

void TestNameService::serve()
{
    for (;;) {
        pollfd waits[2] = {{m_socket, POLLIN, 0}, {m_stop, POLLIN, 0}};
        // Interrupted waits are retried; any other poll failure ends the thread.
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A stop signal wins over a pending question.
        if (waits[1].revents)
            return;
        // The buffer holds 1500 bytes, and recvfrom cuts a longer datagram to that size.
        char question[1500];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            ::recvfrom(m_socket, question, sizeof question, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got <= 0)
            continue;
        const QByteArray reply = answer(QByteArray(question, int(got)));
        // An empty reply means the datagram was not a question, so nothing is sent back.
        if (!reply.isEmpty())
            ::sendto(m_socket, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<const sockaddr*>(&from),
                     fromLength);
    }
}

// The answer to one DNS question (RFC 1035): the given name's addresses of
// the kind asked (A, AAAA, or both for ANY), with "no such name" for any
// other name. Empty (no answer) for what is no question.
QByteArray TestNameService::answer(const QByteArray& question)
{
    const auto byte = [&question](int at) { return static_cast<unsigned char>(question[at]); };
    constexpr int kHeader = 12;
    // Rejected are datagrams shorter than a header, responses (QR bit set) and messages whose
    // question count is not exactly 1.
    if (question.size() < kHeader || (byte(2) & 0x80) || (byte(4) << 8 | byte(5)) != 1)
        return {};
    QByteArray name;
    int at = kHeader;
    for (;;) {
        if (at >= question.size())
            return {};
        const int length = byte(at++);
        if (length == 0)
            break;
        // A length above 63 also rejects compressed names, whose first byte is 0xc0 or more.
        if (length > 63 || at + length > question.size())
            return {};
        if (!name.isEmpty())
            name += '.';
        name += question.mid(at, length).toLower();
        at += length;
    }
    if (at + 4 > question.size())
        return {};
    const int type = byte(at) << 8 | byte(at + 1);
    const bool internet = (byte(at + 2) << 8 | byte(at + 3)) == 1;
    at += 4;
    {
        std::lock_guard lock(m_mutex);
        m_asked << QString::fromLatin1(name);
    }
    const Host* host = nullptr;
    // The loop does not break, so among hosts with the same name the last one listed answers.
    for (const Host& h : m_hosts)
        if (h.name == name)
            host = &h;

    constexpr int kA = 1;
    constexpr int kAAAA = 28;
    constexpr int kAny = 255;
    std::vector<const QByteArray*> records;
    // A known name asked in another class gets no records but still no error code.
    if (host && internet) {
        if (type == kA || type == kAny)
            for (const QByteArray& a : host->ipv4)
                records.push_back(&a);
        if (type == kAAAA || type == kAny)
            for (const QByteArray& a : host->ipv6)
                records.push_back(&a);
    }
    constexpr unsigned char kNoSuchName = 3;
    // Taking only the header and question drops anything after it, such as an additional section.
    QByteArray reply = question.left(at); // the header and the question, as asked
    // The mask 0x79 keeps the opcode bits and the recursion-desired bit and clears the
    // authoritative and truncated bits.
    reply[2] = char(0x80 | (byte(2) & 0x79)); // a response, to the question's kind, recursion as asked
    // A known name with no address of the asked type gets code 0 and no records, not "no such
    // name".
    reply[3] = char(0x80 | (host ? 0 : kNoSuchName)); // recursion available
    // The counts are one question, records.size() answers, and no authority or additional records.
    const char counts[] = {0, 1, char(records.size() >> 8), char(records.size() & 0xff), 0, 0, 0, 0};
    reply.replace(4, 8, counts, 8);
    for (const QByteArray* address : records) {
        // A 4-byte address is an A record; the others are 16 bytes, so they are AAAA.
        const int recordType = address->size() == 4 ? kA : kAAAA;
        // The pair 0xc0 and 12 is a pointer to offset 12, where the question's name starts. The
        // TTL is zero, and the data length is the address size.
        const char record[] = {
            char(0xc0), char(kHeader), // the name: the question's
            char(recordType >> 8), char(recordType & 0xff),
            0, 1, // class: internet
            0, 0, 0, 0, // kept for no time
            0, char(address->size()),
        };
        reply.append(record, sizeof record);
        reply.append(*address);
    }
    return reply;
}
