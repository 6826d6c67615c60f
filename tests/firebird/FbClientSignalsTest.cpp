// The client library keeps out of the program's requests to end (SIGTERM,
// SIGINT, SIGHUP) once the program has a handler of its own: the library's
// own handlers for SIGTERM and SIGINT never stand after its first entry, its
// threads never take a request, the calling thread gets its signals back after
// each call, exactly as it was, and a call made while errno still says
// "interrupted" (as a signal leaves it) completes. The library's first entry
// is tried in a child process: the library must load there for the first
// time, after the program's handlers are in place.
#include "FbTestBase.h"
#include "support/ChildTest.h"

#include "platform/firebird/FbClient.h"
#include "platform/system/SystemTermination.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <pthread.h>
#include <string>
#include <utility>

using namespace qolt::fb;

namespace {

constexpr const char* kDatabaseVariable = "QOLT_FB_SIGNALS_DATABASE";
constexpr const char* kShutdownDatabaseVariable = "QOLT_FB_SHUTDOWN_DATABASE";

void programsOwnHandler(int) {}
void refusedShutdown() {}

quint64 bitOf(int signal)
{
    return quint64(1) << (signal - 1);
}

const quint64 kRequestsToEnd = bitOf(SIGTERM) | bitOf(SIGINT) | bitOf(SIGHUP);


// The ids of this process's threads now.
QStringList threadIds()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The signals that the thread whose status file is `status` blocks, one bit
// per signal (bit n - 1 for signal n); all ones when the file cannot be read.
quint64 blockedSignals(const QString& status)
{
    QFile file(status);
    if (!file.open(QIODevice::ReadOnly))
        return ~quint64(0);
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("SigBlk:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return ~quint64(0);
}

// The signal mask of the calling thread, set to a given one for as long as
// it lives and put back as it was after.
class ThreadSignalMask {
public:
    explicit ThreadSignalMask(const sigset_t& mask) { ::pthread_sigmask(SIG_SETMASK, &mask, &m_before); }
    ~ThreadSignalMask() { ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    ThreadSignalMask(const ThreadSignalMask&) = delete;
    ThreadSignalMask& operator=(const ThreadSignalMask&) = delete;

private:
    sigset_t m_before;
};

sigset_t maskOf(std::initializer_list<int> blocked)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : blocked)
        sigaddset(&set, signal);
    return set;
}

// The signals whose state in the calling thread's mask differs from `expected`
// ("+N" blocked since, "-N" let go since), empty when the mask is exactly it.
std::string maskChanges(const sigset_t& expected)
{
    sigset_t now;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &now);
    std::string changes;
    for (int signal = 1; signal < NSIG; ++signal) {
        const int was = sigismember(&expected, signal);
        const int is = sigismember(&now, signal);
        if (was != is)
            changes += (is ? " +" : " -") + std::to_string(signal);
    }
    return changes;
}

// Runs the one disabled test `filter` of this program as a child, the
// database `database` handed in the variable `variable`; killed after
// `waitMs`.
ChildResult runChild(const char* variable, const QString& database, const QString& filter, int waitMs)
{
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QString::fromLatin1(variable), database);
    return runChildTest(filter, env, {}, waitMs);
}

// The client library's call `call`, made through the program's table, failed
// when it was expected to succeed; its status is told.
std::string failure(const char* call, const ISC_STATUS* status)
{
    return std::string(call) + " failed: " + FbError::fromStatus(status).message().toStdString();
}

} // namespace

// Each call into the client library that holds the requests to end back
// (attaching, creating and dropping a database, a transaction's start, commit
// and rollback, a statement's preparation and executions, cancelling, and a
// detachment), one that fails among them, gives the calling thread its signal
// mask back exactly as it was: none blocked, some of SIGTERM, SIGINT and
// SIGHUP blocked already, or other signals blocked.
TEST_F(FbTest, EachHeldCallGivesTheCallingThreadItsSignalMaskBack)
{
    conn.close();
    const ClientApi& api = ClientLibrary::api();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name));
    dpb.append(char(6));
    dpb.append("SYSDBA");
    const QByteArray database = QFile::encodeName(params.database);
    const QByteArray missing = QFile::encodeName(m_dir.filePath(QStringLiteral("NONE.FDB")));
    const QByteArray created = QFile::encodeName(m_dir.filePath(QStringLiteral("NEW.FDB")));
    const char select[] = "SELECT RDB$RELATION_ID FROM RDB$DATABASE";
    const char update[] = "UPDATE RDB$DATABASE SET RDB$DESCRIPTION = NULL WHERE 1 = 0";
    const struct {
        const char* name;
        sigset_t mask;
    } starts[] = {
        {"none blocked", maskOf({})},
        {"SIGTERM blocked", maskOf({SIGTERM})},
        {"SIGINT and SIGHUP blocked", maskOf({SIGINT, SIGHUP})},
        {"all three blocked", maskOf({SIGTERM, SIGINT, SIGHUP})},
        {"others blocked", maskOf({SIGUSR1, SIGPIPE, SIGALRM})},
        {"others and SIGHUP blocked", maskOf({SIGUSR2, SIGCHLD, SIGHUP})},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        const ThreadSignalMask mask(start.mask);
        ASSERT_EQ(maskChanges(start.mask), "");
        ISC_STATUS_ARRAY status{};
        const auto kept = [&](const char* call) { EXPECT_EQ(maskChanges(start.mask), "") << "after " << call; };

        isc_db_handle db = 0;
        EXPECT_NE(api.attach_database(status, short(missing.size()), missing.constData(), &db, short(dpb.size()),
                                      dpb.constData()),
                  0);
        kept("a failed attachment");
        db = 0;
        ASSERT_EQ(api.attach_database(status, short(database.size()), database.constData(), &db, short(dpb.size()),
                                      dpb.constData()),
                  0)
            << failure("isc_attach_database", status);
        kept("isc_attach_database");

        isc_tr_handle tr = 0;
        ASSERT_EQ(api.start_transaction(status, &tr, 1, &db, 0, nullptr), 0) << failure("isc_start_transaction", status);
        kept("isc_start_transaction");
        isc_stmt_handle st = 0;
        ASSERT_EQ(api.dsql_allocate_statement(status, &db, &st), 0) << failure("isc_dsql_allocate_statement", status);
        ASSERT_EQ(api.dsql_prepare(status, &tr, &st, 0, select, 3, nullptr), 0) << failure("isc_dsql_prepare", status);
        kept("isc_dsql_prepare");
        ASSERT_EQ(api.dsql_execute(status, &tr, &st, 3, nullptr), 0) << failure("isc_dsql_execute", status);
        kept("isc_dsql_execute");
        ASSERT_EQ(api.dsql_free_statement(status, &st, DSQL_close), 0) << failure("isc_dsql_free_statement", status);
        ASSERT_EQ(api.dsql_prepare(status, &tr, &st, 0, update, 3, nullptr), 0) << failure("isc_dsql_prepare", status);
        ASSERT_EQ(api.dsql_execute2(status, &tr, &st, 3, nullptr, nullptr), 0) << failure("isc_dsql_execute2", status);
        kept("isc_dsql_execute2");
        ASSERT_EQ(api.dsql_free_statement(status, &st, DSQL_drop), 0) << failure("isc_dsql_free_statement", status);
        ASSERT_EQ(api.dsql_execute_immediate(status, &db, &tr, 0, update, 3, nullptr), 0)
            << failure("isc_dsql_execute_immediate", status);
        kept("isc_dsql_execute_immediate");
        ASSERT_EQ(api.commit_transaction(status, &tr), 0) << failure("isc_commit_transaction", status);
        kept("isc_commit_transaction");
        ASSERT_EQ(api.start_transaction(status, &tr, 1, &db, 0, nullptr), 0) << failure("isc_start_transaction", status);
        ASSERT_EQ(api.rollback_transaction(status, &tr), 0) << failure("isc_rollback_transaction", status);
        kept("isc_rollback_transaction");
        if (api.cancel_operation) {
            api.cancel_operation(status, &db, fb_cancel_enable);
            kept("fb_cancel_operation");
        }
        ASSERT_EQ(api.detach_database(status, &db), 0) << failure("isc_detach_database", status);
        kept("isc_detach_database");

        isc_db_handle made = 0;
        ASSERT_EQ(api.create_database(status, short(created.size()), created.constData(), &made, short(dpb.size()),
                                      dpb.constData(), 0),
                  0)
            << failure("isc_create_database", status);
        kept("isc_create_database");
        ASSERT_EQ(api.drop_database(status, &made), 0) << failure("isc_drop_database", status);
        kept("isc_drop_database");
    }
}

TEST_F(FbTest, TheClientLibraryKeepsOutOfTheProgramsRequestsToEnd)
{
    conn.close();
    // The child attaches, detaches and ends in about a second; a detachment
    // that spins would hold it for ever.
    const ChildResult r = runChild(kDatabaseVariable, params.database,
                                QStringLiteral("FbClientSignalsChild.DISABLED_KeepsOutOfTheProgramsRequests"), 60000);
    ASSERT_TRUE(r.ended) << "the child never ended:\n" << r.output.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << r.output.toStdString();
}

// Run only as the child above.
TEST(FbClientSignalsChild, DISABLED_KeepsOutOfTheProgramsRequests)
{
    const QString database = qEnvironmentVariable(kDatabaseVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "run by FbTest.TheClientLibraryKeepsOutOfTheProgramsRequestsToEnd";
    ASSERT_FALSE(ClientLibrary::isLoaded());
    // The state checked below, whatever the child inherited from the thread
    // that started it: this thread takes the requests to end.
    const sigset_t requests = maskOf({SIGTERM, SIGINT, SIGHUP});
    ASSERT_EQ(::pthread_sigmask(SIG_UNBLOCK, &requests, nullptr), 0);
    ASSERT_EQ(blockedSignals(QStringLiteral("/proc/thread-self/status")) & kRequestsToEnd, 0u);
    struct sigaction own {};
    own.sa_handler = programsOwnHandler;
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGTERM, &own, nullptr);
    ::sigaction(SIGINT, &own, nullptr);
    const QStringList threadsBefore = threadIds();

    ClientLibrary::setSignalHandler(refusedShutdown);
    ASSERT_TRUE(ClientLibrary::load());
    Connection c;
    ConnectionParams p;
    p.user = QStringLiteral("SYSDBA");
    p.database = database;
    c.open(p);

    // The library's first entry is behind it, and the engine has started.
    for (const int request : {SIGTERM, SIGINT}) {
        struct sigaction now {};
        ::sigaction(request, nullptr, &now);
        EXPECT_EQ(now.sa_handler, &programsOwnHandler) << "the library's handler stands for signal " << request;
    }
    EXPECT_EQ(blockedSignals(QStringLiteral("/proc/thread-self/status")) & kRequestsToEnd, 0u)
        << "the calling thread was left without its signals";
    int started = 0;
    for (const QString& id : threadIds()) {
        if (threadsBefore.contains(id))
            continue;
        ++started;
        EXPECT_EQ(blockedSignals(QStringLiteral("/proc/self/task/%1/status").arg(id)) & kRequestsToEnd, kRequestsToEnd)
            << "thread " << id.toStdString() << " of the library takes requests to end";
    }
    EXPECT_GT(started, 0) << "the library started no thread";

    // A signal that ended a wait of this thread leaves errno at EINTR.
    errno = EINTR;
    c.close();
    EXPECT_FALSE(c.isOpen());
}

// The engine's shutdown, with an attachment still open (its detachment
// failed: a transaction the connection did not know of was open on it) and
// errno at EINTR, as a signal that ended the last wait leaves it, completes:
// it closes that attachment as the held calls do. Left to the library's exit
// handlers, with errno as it was, it spun for ever. Run in a child process
// that starts as the program does (its handlers of the requests to end, the
// library kept from them), killed at a bound far above the second it takes.
TEST_F(FbTest, TheEnginesShutdownClosesAnAttachmentLeftOpen)
{
    conn.close();
    const ChildResult r =
        runChild(kShutdownDatabaseVariable, params.database,
                 QStringLiteral("FbClientShutdownChild.DISABLED_ShutsDownWithAnAttachmentLeftOpen"), 60000);
    EXPECT_TRUE(r.output.contains(QLatin1String("DETACHMENT REFUSED"))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("THE PROGRAM'S HANDLERS STAND"))) << r.output.toStdString();
    ASSERT_TRUE(r.ended) << "the engine's shutdown never completed:\n" << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("SHUT DOWN"))) << r.output.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
}

// Run only as the child above. It starts as the program does: the system's
// requests to end taken over, then the client library loaded and kept from
// them through the program's own calls, so the engine's shutdown passes the
// program's callback, and the program's handlers must still stand when it
// comes. It ends the process itself, through its exit handlers, as a
// program's end does.
TEST(FbClientShutdownChild, DISABLED_ShutsDownWithAnAttachmentLeftOpen)
{
    const QString database = qEnvironmentVariable(kShutdownDatabaseVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "run by FbTest.TheEnginesShutdownClosesAnAttachmentLeftOpen";
    ASSERT_FALSE(ClientLibrary::isLoaded());
    qolt::app::takeOverSystemTermination();
    struct sigaction programs[2] {};
    ::sigaction(SIGTERM, nullptr, &programs[0]);
    ::sigaction(SIGINT, nullptr, &programs[1]);
    qolt::app::keepDatabaseLibraryFromSignals();
    ASSERT_TRUE(ClientLibrary::isLoaded());
    Connection c;
    ConnectionParams p;
    p.user = QStringLiteral("SYSDBA");
    p.database = database;
    c.open(p);
    isc_tr_handle stray = 0;
    ISC_STATUS_ARRAY status{};
    ASSERT_EQ(ClientLibrary::api().start_transaction(status, &stray, 1, c.dbHandle(), 0, nullptr), 0);
    try {
        c.close();
    } catch (const FbError& e) {
        std::cout << "DETACHMENT REFUSED: " << e.message().toStdString() << std::endl;
    }
    // The engine has run: its first entry, held at the library's load, left
    // the program's handlers in place (told in the output, as this test
    // ends the process without GoogleTest's summary).
    bool programsStand = true;
    for (const auto& [request, program] : {std::pair{SIGTERM, programs[0]}, std::pair{SIGINT, programs[1]}}) {
        struct sigaction now {};
        ::sigaction(request, nullptr, &now);
        if (now.sa_handler != program.sa_handler) {
            programsStand = false;
            std::cout << "THE LIBRARY'S HANDLER STANDS FOR SIGNAL " << request << std::endl;
        }
    }
    if (programsStand)
        std::cout << "THE PROGRAM'S HANDLERS STAND" << std::endl;
    errno = EINTR;
    ClientLibrary::shutDown();
    std::cout << "SHUT DOWN" << std::endl;
    errno = EINTR;
    std::exit(0);
}
