// What the tests that listen on 127.0.0.1 need of the network
// (support/NetworkNeeds.h), tried on children in networks this test makes: a
// test that needs the loopback runs where 127.0.0.1 takes connections, its
// loopback brought up in a network of its own when it may be, and is
// skipped, saying why, where it may not be brought up, or where the network
// is the machine's own, whose loopback a test leaves as it is.
#include "support/NetworkNeeds.h"
#include "support/SandboxedChild.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kChildVariable = "QOLT_TEST_LOOPBACK_CHILD";
const char* const kTaken = "127.0.0.1 took the connection";

// True when a listener on 127.0.0.1 takes a connection made with blocking
// calls: this test's own look at the loopback, apart from NetworkNeeds'.
bool loopbackTakesAConnection()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bool taken = false;
    if (listener >= 0 && client >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::listen(listener, 1) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0
        && ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        taken = accepted >= 0;
        if (accepted >= 0)
            ::close(accepted);
    }
    for (const int fd : {listener, client})
        if (fd >= 0)
            ::close(fd);
    return taken;
}

// The reason GoogleTest printed for the skip of `test`: the lines between its
// "Skipped" and its "[  SKIPPED ]" line; empty when there is none.
QString skipReason(const QString& output, const QString& test)
{
    const QString marker = QStringLiteral(": Skipped\n");
    const qsizetype at = output.indexOf(marker);
    const qsizetype end = output.indexOf(QStringLiteral("[  SKIPPED ] ") + test);
    if (at < 0 || end < at)
        return {};
    return output.mid(at + marker.size(), end - at - marker.size()).trimmed();
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

// The children run in the program's own network (the machine's, or the
// sandbox the program runs in) and in networks made for them, as
// `unshare -rn` makes one: with the right to manage it, without it, and as
// the network of process 1 of a machine of its own; and in a network made
// in the program's own user namespace (`unshare -n`). Each is asked for the
// loopback both ways a test asks (REQUIRE_LOOPBACK, and a row of a table of
// network needs). A child that may have it takes a connection on 127.0.0.1 and
// passes; any other is skipped with its reason.
TEST(NetworkNeeds, TheLoopbackIsReadiedOnlyInANetworkOfItsOwnElseTheTestIsSkippedSayingWhy)
{
    const QString unreachable =
        QStringLiteral("127.0.0.1 takes no connection in this network (a connection to 127.0.0.1 fails: %1)")
            .arg(systemError(ENETUNREACH));
    const QString notTheMachines =
        QStringLiteral(", and a test brings up the loopback of a network of its own only, never the machine's: ");
    // A network made in the program's user namespace is told from the
    // machine's by process 1's, or, where that cannot be read, by a user
    // namespace of its own below the machine's first (numbered 0xEFFFFFFD).
    struct stat processOne {};
    struct stat users {};
    const bool processOneHidden = ::stat("/proc/1/ns/net", &processOne) != 0;
    const int hiddenBecause = errno;
    const bool inTheFirstUsers = ::stat("/proc/self/ns/user", &users) == 0 && users.st_ino == 0xEFFFFFFDU;
    const struct {
        const char* what;
        Sandbox sandbox;
        QString skipped; // empty: the test runs and takes its connection
    } rows[] = {
        {"the program's own network", {}, {}},
        {"a network of its own, which it may manage", {.ownUser = true, .ownNetwork = true}, {}},
        {"a network of its own, which it may not manage",
         {.ownUser = true, .ownNetwork = true, .withoutNetAdmin = true},
         unreachable
             + QStringLiteral(", and its loopback cannot be brought up here: the loopback device was not brought up: %1")
                   .arg(systemError(EPERM))},
        {"the network of process 1 of a machine of its own, which it may manage",
         {.ownUser = true, .ownNetwork = true, .processOne = true},
         unreachable + notTheMachines + QStringLiteral("it is the network of process 1, the machine's own")},
        {"a network of its own in the program's user namespace", {.ownNetwork = true},
         processOneHidden && inTheFirstUsers
             ? unreachable + notTheMachines
                   + QStringLiteral("process 1's network cannot be read here (%1), and this network belongs to no "
                                    "user namespace made below the machine's first (as `unshare -rn` makes one): it "
                                    "cannot be told from the machine's own")
                         .arg(systemError(hiddenBecause))
             : QString()},
    };
    const struct {
        const char* test;
        const char* prefix; // what the skip's reason begins with
    } asks[] = {
        {"NetworkNeeds.DISABLED_TestNeedingTheLoopback", ""},
        {"NetworkNeeds.DISABLED_RowNeedingTheLoopback", "the row: "},
    };
    QStringList skipped;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The program's own network is a sound machine's when its loopback
        // takes connections.
        if (!row.sandbox.ownNetwork && !loopbackTakesAConnection()) {
            skipped << QStringLiteral("%1: 127.0.0.1 takes no connection").arg(QLatin1String(row.what));
            continue;
        }
        for (const auto& ask : asks) {
            SCOPED_TRACE(ask.test);
            QProcessEnvironment env = childTestEnvironment();
            env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
            SandboxedChild child(QString::fromLatin1(ask.test), env, row.sandbox);
            if (!child.whyNot().isEmpty()) {
                skipped << QStringLiteral("%1: %2").arg(QLatin1String(row.what), child.whyNot());
                break;
            }
            const ChildResult r = child.finish(60000);
            ASSERT_TRUE(r.ended) << r.output.toStdString();
            EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
            EXPECT_EQ(r.code, 0) << r.output.toStdString();
            if (row.skipped.isEmpty()) {
                EXPECT_TRUE(r.output.contains(QLatin1String(kTaken))) << r.output.toStdString();
                EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << r.output.toStdString();
            } else {
                EXPECT_FALSE(r.output.contains(QLatin1String(kTaken))) << r.output.toStdString();
                EXPECT_TRUE(r.output.contains(QStringLiteral("[  SKIPPED ] 1 test"))) << r.output.toStdString();
                EXPECT_EQ(skipReason(r.output, QLatin1String(ask.test)), QLatin1String(ask.prefix) + row.skipped)
                    << r.output.toStdString();
            }
        }
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

// Run only as the children above: a test that needs the loopback, and a row
// of a table that does.
TEST(NetworkNeeds, DISABLED_TestNeedingTheLoopback)
{
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "run by NetworkNeeds.TheLoopbackIsReadiedOnlyInANetworkOfItsOwnElseTheTestIsSkippedSayingWhy";
    REQUIRE_LOOPBACK();
    ASSERT_TRUE(loopbackTakesAConnection());
    std::cout << kTaken << std::endl;
}

TEST(NetworkNeeds, DISABLED_RowNeedingTheLoopback)
{
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "run by NetworkNeeds.TheLoopbackIsReadiedOnlyInANetworkOfItsOwnElseTheTestIsSkippedSayingWhy";
    RowNetwork network;
    if (const QString whyNot = readyNetwork(NetworkNeeds::Loopback, network, "the row"); !whyNot.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    ASSERT_TRUE(loopbackTakesAConnection());
    std::cout << kTaken << std::endl;
}
