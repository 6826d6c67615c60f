// The programs this program starts receive standard input, output and error
// alone, whichever way the descriptors are reached: the kernel's close_range,
// /proc/self/fd where the kernel lacks it, every number where /proc is
// missing too or cannot be listed. A kernel without close_range and a system
// without /proc are made for the child alone by a seccomp filter refusing
// those calls.
#include "platform/system/ChildProcess.h"

#include "support/ChildDescriptors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <iostream>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace qolt;

namespace {

// What the child is refused, as a kernel or a system that lacks it refuses it.
struct Refusal {
    int closeRange = 0;            // close_range fails with this error (0: it works)
    bool folders = false;          // opening a folder fails with ENOENT, as without /proc
    int listing = 0;               // listing a folder fails with this error (0: it works)
    bool any() const { return closeRange != 0 || folders || listing != 0; }
};

// Installs in the calling process a seccomp filter refusing what `refusal`
// says; async-signal-safe (a child's modifier calls it). False where the
// filter cannot be installed (not an x86-64 machine, or seccomp refused).
bool refuse(const Refusal& refusal) noexcept
{
#if defined(__x86_64__) && defined(SYS_close_range)
    const auto error = [](int e) { return SECCOMP_RET_ERRNO | (unsigned(e) & SECCOMP_RET_DATA); };
    const unsigned closeRange = refusal.closeRange == 0 ? SECCOMP_RET_ALLOW : error(refusal.closeRange);
    const unsigned folders = refusal.folders ? error(ENOENT) : SECCOMP_RET_ALLOW;
    const unsigned listing = refusal.listing == 0 ? SECCOMP_RET_ALLOW : error(refusal.listing);
    const sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close_range, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, closeRange),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getdents64, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, listing),
        // An openat with O_DIRECTORY among its flags (the third argument's
        // low word): the opening of /proc/self/fd.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, folders),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]),
                            const_cast<sock_filter*>(program)};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
#else
    (void)refusal;
    return false;
#endif
}

// Whether this machine's kernel marks a range close-on-exec in one call.
bool kernelMarksARange()
{
#ifdef SYS_close_range
    // An empty range: only the flag is checked.
    return ::syscall(SYS_close_range, ~0U, ~0U, 1U << 2) == 0;
#else
    return false;
#endif
}

constexpr char kCannotRefuse = 'R';

// A way of starting a program: what the child is refused and the way its
// modifier tries first; the modifier reports the way that marked the
// descriptors (or kCannotRefuse where the refusal could not be installed).
struct Start {
    const char* name;
    Refusal refusal;
    DescriptorSweep first;
    // The way expected to mark them; "the kernel" stands for the kernel where
    // it can, else /proc/self/fd.
    DescriptorSweep expected;
};

const Start kStarts[] = {
    {"the kernel's close_range", {}, DescriptorSweep::Kernel, DescriptorSweep::Kernel},
    {"a kernel without close_range", {ENOSYS, false}, DescriptorSweep::Kernel, DescriptorSweep::ProcFolder},
    {"a kernel whose close_range cannot mark", {EINVAL, false}, DescriptorSweep::Kernel,
     DescriptorSweep::ProcFolder},
    {"neither close_range nor /proc", {ENOSYS, true}, DescriptorSweep::Kernel, DescriptorSweep::EveryNumber},
    // /proc/self/fd opens but its listing fails: the error is no end of the
    // list, and every number is tried.
    {"a kernel without close_range, /proc/self/fd that cannot be listed", {ENOSYS, false, ENOMEM},
     DescriptorSweep::Kernel, DescriptorSweep::EveryNumber},
    {"/proc/self/fd asked for", {}, DescriptorSweep::ProcFolder, DescriptorSweep::ProcFolder},
    {"/proc/self/fd asked for, without /proc", {0, true}, DescriptorSweep::ProcFolder,
     DescriptorSweep::EveryNumber},
    {"every number asked for", {}, DescriptorSweep::EveryNumber, DescriptorSweep::EveryNumber},
};

// Files held open by this process without close-on-exec, as the database
// engine holds its own: descriptor 3, the first the sweeps mark (what this
// process holds there made inheritable for the object's life), one at the
// lowest free number and one at the highest the limit of open files allows,
// and one marked close-on-exec already.
class HeldFiles {
public:
    HeldFiles()
    {
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("QOLT2016.FDB")));
        m_low = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        rlimit limit{};
        if (m_low >= 0 && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            && limit.rlim_cur <= rlim_t(INT_MAX))
            m_high = ::fcntl(m_low, F_DUPFD, int(limit.rlim_cur) - 1);
        m_marked = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        m_threeFlags = ::fcntl(3, F_GETFD);
        if (m_threeFlags >= 0)
            m_three = ::fcntl(3, F_SETFD, m_threeFlags & ~FD_CLOEXEC) == 0;
        else if (m_low >= 0)
            m_three = ::dup2(m_low, 3) == 3;
    }
    ~HeldFiles()
    {
        if (m_three && m_threeFlags >= 0)
            ::fcntl(3, F_SETFD, m_threeFlags);
        else if (m_three)
            ::close(3);
        for (const int fd : {m_low, m_high, m_marked})
            if (fd >= 0)
                ::close(fd);
    }
    HeldFiles(const HeldFiles&) = delete;
    HeldFiles& operator=(const HeldFiles&) = delete;

    bool held() const { return m_dir.isValid() && m_low >= 0 && m_high >= 0 && m_marked >= 0 && m_three; }
    QList<int> inheritable() const { return {3, m_low, m_high}; }

private:
    QTemporaryDir m_dir;
    int m_low = -1;
    int m_high = -1;
    int m_marked = -1;
    int m_threeFlags = -1; // what descriptor 3 had before (-1: it was not open)
    bool m_three = false;
};

// A pipe whose write end the child writes the way into.
class Report {
public:
    Report() { m_ok = ::pipe2(m_fds, O_CLOEXEC) == 0; }
    ~Report()
    {
        for (const int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    bool ok() const { return m_ok; }
    // Starts `program` in `process`, the child's modifier made as `start`
    // says and reporting here.
    void start(QProcess& process, const Start& start, const QString& program, const QStringList& arguments) const
    {
        const int out = m_fds[1];
        process.setChildProcessModifier([out, start] {
            char said = kCannotRefuse;
            if (!start.refusal.any() || refuse(start.refusal))
                said = char('0' + int(markDescriptorsCloseOnExec(start.first)));
            [[maybe_unused]] const ssize_t n = ::write(out, &said, 1);
        });
        process.start(program, arguments);
    }
    // What the child said; empty when it said nothing.
    QByteArray said()
    {
        ::close(m_fds[1]);
        m_fds[1] = -1;
        char c = 0;
        ssize_t n;
        while ((n = ::read(m_fds[0], &c, 1)) < 0 && errno == EINTR) {
        }
        return n == 1 ? QByteArray(1, c) : QByteArray();
    }

private:
    int m_fds[2] = {-1, -1};
    bool m_ok = false;
};

QByteArray wayText(DescriptorSweep way) { return QByteArray(1, char('0' + int(way))); }

QString sleepProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("sleep"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// Ends `program` (started by the test) and waits for its end.
void end(QProcess& program)
{
    program.kill();
    program.waitForFinished(60000);
}

} // namespace

// Each way leaves the started program only its standard files, the files this
// process holds (the lowest and the highest number it can hold) staying open
// and inheritable here.
TEST(ChildProcess, TheStartedProgramHoldsOnlyItsStandardFiles)
{
    const QString sleep = sleepProgram();
    ASSERT_FALSE(sleep.isEmpty());
    HeldFiles files;
    ASSERT_TRUE(files.held());
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.name);
        Report report;
        ASSERT_TRUE(report.ok());
        QProcess program;
        report.start(program, start, sleep, {QStringLiteral("600")});
        ASSERT_TRUE(program.waitForStarted(60000)) << program.errorString().toStdString();
        const QByteArray said = report.said();
        if (said == QByteArray(1, kCannotRefuse)) {
            end(program);
            std::cout << "[  SKIPPED ] " << start.name << ": seccomp cannot refuse calls here\n";
            continue;
        }
        const DescriptorSweep expected = start.expected == DescriptorSweep::Kernel && !kernelMarksARange()
                                             ? DescriptorSweep::ProcFolder
                                             : start.expected;
        EXPECT_EQ(said, wayText(expected));
        ASSERT_TRUE(test::awaitAsleepIn(program.processId(), sleep));
        const QMap<int, QString> held = test::descriptorsOf(program.processId());
        EXPECT_EQ(held.keys(), (QList<int>{0, 1, 2})) << test::describe(held).toStdString();
        end(program);
        for (const int fd : files.inheritable()) {
            const int flags = ::fcntl(fd, F_GETFD);
            EXPECT_GE(flags, 0) << fd;
            EXPECT_FALSE(flags & FD_CLOEXEC) << fd;
        }
    }
}

// The routine the program starts its children with: only the standard files
// given, and what the caller asks run in the child too (a signal ignored).
TEST(ChildProcess, TheProgramsChildrenGetOnlyTheirStandardFiles)
{
    const QString sleep = sleepProgram();
    ASSERT_FALSE(sleep.isEmpty());
    HeldFiles files;
    ASSERT_TRUE(files.held());
    QProcess program;
    handOnlyStandardFiles(program, [] { ::signal(SIGHUP, SIG_IGN); });
    program.start(sleep, {QStringLiteral("600")});
    ASSERT_TRUE(program.waitForStarted(60000)) << program.errorString().toStdString();
    ASSERT_TRUE(test::awaitAsleepIn(program.processId(), sleep));
    const QMap<int, QString> held = test::descriptorsOf(program.processId());
    EXPECT_EQ(held.keys(), (QList<int>{0, 1, 2})) << test::describe(held).toStdString();
    QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    bool hangupIgnored = false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            hangupIgnored = line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGHUP - 1));
    EXPECT_TRUE(hangupIgnored);
    end(program);
}

// QProcess tells a program that cannot be executed through a pipe of its own,
// open in the child until the execution: whichever way marks the
// descriptors, a missing program (or interpreter) is still told as not
// started.
TEST(ChildProcess, AProgramThatCannotBeStartedIsToldSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("no-viewer"));
    const QString script = QDir(dir.path()).filePath(QStringLiteral("viewer"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!" + QFile::encodeName(missing) + "\nexit 0\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    for (const QString& program : {missing, script}) {
        SCOPED_TRACE(program.toStdString());
        {
            SCOPED_TRACE("the program's routine");
            QProcess p;
            handOnlyStandardFiles(p);
            p.start(program, {});
            EXPECT_FALSE(p.waitForStarted(60000));
            EXPECT_EQ(p.error(), QProcess::FailedToStart);
        }
        for (const Start& start : kStarts) {
            SCOPED_TRACE(start.name);
            Report report;
            ASSERT_TRUE(report.ok());
            QProcess p;
            report.start(p, start, program, {});
            EXPECT_FALSE(p.waitForStarted(60000));
            EXPECT_EQ(p.error(), QProcess::FailedToStart);
        }
    }
}
