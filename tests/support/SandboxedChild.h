#pragma once
// Runs one disabled test of this same program as a child in namespaces made
// for it, as a sandboxed build or another machine would start it: a user
// namespace of its own (root in it standing for the caller's ids, as
// `unshare -r` makes), a network of its own (its loopback down, as
// `unshare -rn` makes), without the right to manage that network, as process
// 1 of a machine of its own (a pid namespace and a /proc of its own, in that
// network), or on a machine whose mounts propagate to their peers (a shared
// root, as systemd makes it). The child is started by a process of its own,
// the machine, which makes the namespaces and stays in them until the child
// has ended and the test has looked at them (machineMounts()); the test may
// read the child's output as it comes, and kill it. The child receives the
// machine's end of a pipe as its standard input (a child that waits for the
// end of its input is ended by kill()), its output and errors through another,
// and none of this program's other descriptors.
//
// The namespaces are made between fork and exec, with system calls only, as
// a child of a process with many threads must: whyNot() says what the system
// refused (a kernel without user namespaces, a sandbox that forbids them).
#include "platform/system/ChildProcess.h"
#include "support/ChildTest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct Sandbox {
    bool ownUser = false; // a user namespace of its own: root in it, the caller's ids outside
    bool ownNetwork = false; // a network namespace of its own: no interface up, no route
    bool withoutNetAdmin = false; // CAP_NET_ADMIN out of its bounding set: it may not manage its network
    bool processOne = false; // a pid namespace and a /proc of its own: the child is its process 1
    bool sharedMounts = false; // a mount namespace whose mounts propagate to their peers
};

class SandboxedChild {
public:
    // Starts the disabled test `filter` with the environment `env`
    // (childTestEnvironment() and what the test is handed).
    SandboxedChild(const QString& filter, const QProcessEnvironment& env, const Sandbox& sandbox)
    {
        // Everything the machine and the child use is made before the fork:
        // after it they may only make system calls.
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray arguments[] = {program, QByteArrayLiteral("--gtest_also_run_disabled_tests"),
                                        "--gtest_filter=" + filter.toLocal8Bit()};
        std::vector<char*> argv;
        for (const QByteArray& a : arguments)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        std::vector<QByteArray> variables;
        for (const QString& v : env.toStringList())
            variables.push_back(v.toLocal8Bit());
        std::vector<char*> envp;
        for (const QByteArray& v : variables)
            envp.push_back(const_cast<char*>(v.constData()));
        envp.push_back(nullptr);
        const QByteArray uidMap = "0 " + QByteArray::number(::geteuid()) + " 1\n";
        const QByteArray gidMap = "0 " + QByteArray::number(::getegid()) + " 1\n";

        int output[2] = {-1, -1};
        int report[2] = {-1, -1};
        int input[2] = {-1, -1};
        if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(input, O_CLOEXEC) != 0) {
            m_whyNot = QStringLiteral("no pipe for the child: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            for (int fd : {output[0], output[1], report[0], report[1], input[0], input[1]})
                if (fd >= 0)
                    ::close(fd);
            return;
        }
        m_machine = ::fork();
        if (m_machine == 0) {
            for (const int fd : {output[0], report[0], input[1]})
                ::close(fd);
            runMachine(sandbox, argv.data(), envp.data(), uidMap, gidMap, output[1], report[1], input[0]);
        }
        ::close(output[1]);
        ::close(report[1]);
        ::close(input[0]);
        m_output = output[0];
        m_report = report[0];
        m_input = input[1];
        if (m_machine < 0) {
            m_whyNot = QStringLiteral("no process for the machine: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        Started started{};
        if (!readWhole(m_report, &started, sizeof started, 20000))
            m_whyNot = QStringLiteral("the machine that starts the child did not answer");
        else if (started.step != Step::Started)
            m_whyNot = QStringLiteral("the child's namespaces cannot be made here (%1: %2)")
                           .arg(QLatin1String(stepName(started.step)),
                                QString::fromLocal8Bit(std::strerror(started.error)));
        else
            m_child = started.child;
    }
    ~SandboxedChild()
    {
        if (m_child > 0 && !m_ended)
            ::kill(m_child, SIGKILL);
        for (int* fd : {&m_input, &m_output, &m_report})
            if (*fd >= 0)
                ::close(*fd);
        if (m_machine > 0)
            ::waitpid(m_machine, nullptr, 0);
    }
    SandboxedChild(const SandboxedChild&) = delete;
    SandboxedChild& operator=(const SandboxedChild&) = delete;

    // Empty when the child was started.
    const QString& whyNot() const { return m_whyNot; }
    pid_t pid() const { return m_child; }

    // Waits, at most `waitMs`, until the child's output holds `text`.
    bool waitForOutput(const QString& text, int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!output().contains(text)) {
            const qint64 left = waitMs - clock.elapsed();
            if (left <= 0 || !readSome(int(left)))
                return output().contains(text);
        }
        return true;
    }
    // What the child wrote so far (standard output and error together).
    QString output() const { return QString::fromUtf8(m_written); }

    // The mounts of the machine the child was started on, as its
    // /proc/<pid>/mountinfo lists them.
    QByteArray machineMounts() const
    {
        QFile mounts(QStringLiteral("/proc/%1/mountinfo").arg(m_machine));
        return mounts.open(QIODevice::ReadOnly) ? mounts.readAll() : QByteArray();
    }

    void kill()
    {
        if (m_child > 0 && !m_ended)
            ::kill(m_child, SIGKILL);
    }

    // Waits for the child's end, killing it after `waitMs`; the machine stays
    // until this object is gone.
    ChildResult finish(int waitMs = 240000)
    {
        ChildResult r;
        if (m_child <= 0)
            return r;
        QElapsedTimer clock;
        clock.start();
        while (readSome(int(std::max<qint64>(waitMs - clock.elapsed(), 0)))) {
        }
        int status = 0;
        r.ended = readWhole(m_report, &status, sizeof status, int(std::max<qint64>(waitMs - clock.elapsed(), 0)));
        if (!r.ended) {
            ::kill(m_child, SIGKILL);
            readWhole(m_report, &status, sizeof status, 20000);
        }
        m_ended = true;
        r.status = WIFEXITED(status) ? QProcess::NormalExit : QProcess::CrashExit;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = output();
        return r;
    }

private:
    enum class Step : int { Started, UserNamespace, IdMaps, Namespaces, SharedMounts, SlaveMounts, BoundingSet, Fork };
    struct Started {
        Step step;
        int error;
        pid_t child;
    };
    // What each step makes, as a refusal names it.
    static const char* stepName(Step step)
    {
        static constexpr const char* kNames[] = {
            "started", "a user namespace", "the user namespace's ids", "the network, pid and mount namespaces",
            "mounts that propagate", "mounts kept apart", "CAP_NET_ADMIN taken away", "the child's process",
        };
        return kNames[int(step)];
    }

    static bool writeFile(const char* path, const char* text, size_t size)
    {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text, size) == ssize_t(size);
        ::close(fd);
        return written;
    }

    // The machine: makes the namespaces, starts the child in them, reports
    // the child's pid, then its status once it ended, and stays until the
    // test closes its end of `input`. System calls only.
    [[noreturn]] static void runMachine(const Sandbox& sandbox, char* const* argv, char* const* envp,
                                        const QByteArray& uidMap, const QByteArray& gidMap, int output, int report,
                                        int input)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const auto fail = [report](Step step) {
            const Started failed{step, errno, -1};
            (void)::write(report, &failed, sizeof failed);
            ::_exit(1);
        };
        if (sandbox.ownUser) {
            if (::unshare(CLONE_NEWUSER) != 0)
                fail(Step::UserNamespace);
            if (!writeFile("/proc/self/setgroups", "deny", 4)
                || !writeFile("/proc/self/uid_map", uidMap.constData(), size_t(uidMap.size()))
                || !writeFile("/proc/self/gid_map", gidMap.constData(), size_t(gidMap.size())))
                fail(Step::IdMaps);
        }
        const bool ownMounts = sandbox.processOne || sandbox.sharedMounts;
        const int flags = (sandbox.ownNetwork ? CLONE_NEWNET : 0) | (sandbox.processOne ? CLONE_NEWPID : 0)
                          | (ownMounts ? CLONE_NEWNS : 0);
        if (flags != 0 && ::unshare(flags) != 0)
            fail(Step::Namespaces);
        if (sandbox.sharedMounts && ::mount(nullptr, "/", nullptr, MS_REC | MS_SHARED, nullptr) != 0)
            fail(Step::SharedMounts);
        if (sandbox.processOne && !sandbox.sharedMounts
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0)
            fail(Step::SlaveMounts);
        if (sandbox.withoutNetAdmin && ::prctl(PR_CAPBSET_DROP, CAP_NET_ADMIN, 0, 0, 0) != 0)
            fail(Step::BoundingSet);
        const pid_t child = ::fork();
        if (child < 0)
            fail(Step::Fork);
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Process 1 of its pid namespace: its own /proc shows it as 1.
            if (sandbox.processOne
                && ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
                static const char text[] = "the child's /proc could not be mounted\n";
                (void)::write(output, text, sizeof text - 1);
                ::_exit(126);
            }
            if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0)
                ::_exit(126);
            qolt::markDescriptorsCloseOnExec();
            ::execve(argv[0], argv, envp);
            ::_exit(127);
        }
        ::close(output);
        const Started started{Step::Started, 0, child};
        (void)::write(report, &started, sizeof started);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        (void)::write(report, &status, sizeof status);
        char ignored = 0;
        while (::read(input, &ignored, 1) > 0 || errno == EINTR) {
        }
        ::_exit(0);
    }

    // Reads what the child wrote, waiting at most `waitMs` for something:
    // false at its end (or when nothing came in time).
    bool readSome(int waitMs)
    {
        if (m_output < 0)
            return false;
        pollfd ready{m_output, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(m_output, buffer, sizeof buffer);
        if (got <= 0) {
            ::close(m_output);
            m_output = -1;
            return false;
        }
        m_written.append(buffer, int(got));
        return true;
    }

    static bool readWhole(int fd, void* into, size_t size, int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        size_t got = 0;
        while (got < size) {
            pollfd ready{fd, POLLIN, 0};
            const qint64 left = waitMs - clock.elapsed();
            if (left <= 0 || ::poll(&ready, 1, int(left)) <= 0)
                return false;
            const ssize_t n = ::read(fd, static_cast<char*>(into) + got, size - got);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }

    pid_t m_machine = -1;
    pid_t m_child = -1; // in this program's pid namespace
    int m_output = -1;
    int m_report = -1;
    int m_input = -1; // the child's standard input, and the machine's stay
    bool m_ended = false;
    QByteArray m_written;
    QString m_whyNot;
};
