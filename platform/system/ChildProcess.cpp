#include "platform/system/ChildProcess.h"

#include <QProcess>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace qolt {

namespace {

constexpr int kFirstMarked = 3;

void markOne(int fd) noexcept
{
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC))
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// Fails where the kernel has no close_range (before 5.9: ENOSYS) or no
// CLOSE_RANGE_CLOEXEC for it (5.9 and 5.10: EINVAL).
bool byKernel() noexcept
{
#ifdef SYS_close_range
    return ::syscall(SYS_close_range, unsigned(kFirstMarked), ~0U, CLOSE_RANGE_CLOEXEC) == 0;
#else
    return false;
#endif
}

// The descriptor a name of /proc/self/fd stands for; -1 for "." and "..".
int descriptorNamed(const char* name) noexcept
{
    if (*name == '\0')
        return -1;
    int fd = 0;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9' || fd > (INT_MAX - 9) / 10)
            return -1;
        fd = fd * 10 + (*name - '0');
    }
    return fd;
}

// Fails where /proc is not mounted (or cannot be read to its end).
bool byProcFolder() noexcept
{
    const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    // getdents64 rather than readdir: opendir allocates. A small buffer (a
    // few entries of a number's name at a time): the child may run on the
    // little stack QProcess gives it (see handOnlyStandardFiles).
    alignas(struct dirent64) char entries[128];
    static_assert(sizeof entries >= offsetof(struct dirent64, d_name) + sizeof "2147483647",
                  "an entry named by the largest descriptor fits");
    bool read = true;
    for (;;) {
        const ssize_t got = ::getdents64(folder, entries, sizeof entries);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            read = false;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            at += entry->d_reclen;
            const int fd = descriptorNamed(entry->d_name);
            if (fd >= kFirstMarked && fd != folder)
                markOne(fd);
        }
    }
    ::close(folder);
    return read;
}

void byEveryNumber() noexcept
{
    struct rlimit limit {};
    rlim_t end = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0)
        end = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > rlim_t(INT_MAX) ? rlim_t(INT_MAX) : limit.rlim_cur;
    for (rlim_t fd = kFirstMarked; fd < end; ++fd)
        markOne(int(fd));
}

} // namespace

DescriptorSweep markDescriptorsCloseOnExec(DescriptorSweep first) noexcept
{
    if (first == DescriptorSweep::Kernel && byKernel())
        return DescriptorSweep::Kernel;
    if (first != DescriptorSweep::EveryNumber && byProcFolder())
        return DescriptorSweep::ProcFolder;
    byEveryNumber();
    return DescriptorSweep::EveryNumber;
}

void handOnlyStandardFiles(QProcess& process, std::function<void()> alsoInChild)
{
    process.setChildProcessModifier([alsoInChild = std::move(alsoInChild)] {
        if (alsoInChild)
            alsoInChild();
        markDescriptorsCloseOnExec();
    });
}

} // namespace qolt
