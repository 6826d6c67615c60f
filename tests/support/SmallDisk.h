#pragma once
// Test helpers for failures of the file system that a test cannot provoke with
// ordinary files: a full or read-only disk (a small tmpfs mounted for the test), a file
// that exists but cannot be read (file-permission override of root dropped for
// the calling thread, or the thread made an ordinary user) and a file no one
// may change (immutable). They need root or a plain user respectively; a test
// that cannot set them up skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace qolt::test {

// A tmpfs of `kilobytes` mounted over a fresh temporary folder, unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes)
    {
        if (!m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

    // Mounts the disk again read-only, its files as they are: every later
    // write into it is refused as on a read-only file system (root included).
    bool makeReadOnly()
    {
        return m_mounted
            && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       nullptr)
            == 0;
    }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Writes filler files until the disk refuses more, leaving it full.
    void fill()
    {
        const QByteArray block(1024, 'x');
        for (int n = 0;; ++n) {
            QFile f(path(QStringLiteral("filler%1").arg(n)));
            if (!f.open(QIODevice::WriteOnly))
                return;
            qint64 written = 0;
            while (f.write(block) == block.size() && f.flush())
                written += block.size();
            if (written == 0)
                return;
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// While alive, the calling thread reads and writes files under their permission
// bits even as root (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH out of its
// effective set), so a file with mode 0200 is one it may write but not read.
class HonouringFileModes {
public:
    HonouringFileModes()
    {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        reduced[0].effective &= ~mask;
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~HonouringFileModes()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    HonouringFileModes(const HonouringFileModes&) = delete;
    HonouringFileModes& operator=(const HonouringFileModes&) = delete;

    // True when file modes now apply to this thread.
    bool active() const { return ::geteuid() != 0 || m_dropped; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

// While alive, the calling thread is an ordinary user (nobody's ids, 65534,
// without supplementary groups) to every check of the system, those that ask
// with the real ids (access(), as Qt's QFileInfo::isWritable does) included,
// which HonouringFileModes leaves as root's. Root's ids and groups come back
// at its end (its saved id stays root's). What the thread creates meanwhile
// belongs to that user. Only this thread changes: the raw calls, not glibc's,
// which would change every thread of the process.
class AsAnOrdinaryUser {
public:
    static constexpr unsigned kId = 65534;

    AsAnOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        m_groupCount = ::getgroups(int(sizeof m_groups / sizeof m_groups[0]), m_groups);
        if (m_groupCount < 0)
            return;
        if (::syscall(SYS_setgroups, 0, nullptr) != 0)
            return;
        m_changed = ::syscall(SYS_setresgid, kId, kId, -1) == 0 && ::syscall(SYS_setresuid, kId, kId, 0) == 0;
        if (!m_changed)
            restore();
    }
    ~AsAnOrdinaryUser()
    {
        if (m_changed)
            restore();
    }
    AsAnOrdinaryUser(const AsAnOrdinaryUser&) = delete;
    AsAnOrdinaryUser& operator=(const AsAnOrdinaryUser&) = delete;

    // True when this thread now checks as an ordinary user.
    bool active() const { return ::geteuid() != 0; }

private:
    void restore()
    {
        ::syscall(SYS_setresuid, 0, 0, 0);
        ::syscall(SYS_setresgid, 0, 0, 0);
        ::syscall(SYS_setgroups, m_groupCount, m_groups);
    }

    gid_t m_groups[64]{};
    int m_groupCount = -1;
    bool m_changed = false;
};

// While alive, the file `path` is immutable (the attribute `chattr +i` sets):
// the system refuses every change of it, root's included, with EPERM (no
// permission), as it refuses an ordinary user a file it does not own. Needs
// root (CAP_LINUX_IMMUTABLE) and a file system that keeps the attribute.
class ImmutableFile {
public:
    explicit ImmutableFile(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        int flags = 0;
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
            return;
        m_flags = flags;
        flags |= FS_IMMUTABLE_FL;
        m_set = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~ImmutableFile()
    {
        if (m_set)
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    // True when the file is now immutable.
    bool active() const { return m_set; }

private:
    int m_fd = -1;
    int m_flags = 0; // the file's attributes before
    bool m_set = false;
};

} // namespace qolt::test
