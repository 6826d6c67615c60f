#pragma once
// Test helpers for failures of the file system that a test cannot provoke with
// ordinary files: a full or read-only disk (a small tmpfs mounted for the test,
// in a mount namespace of the thread's own), a file that exists but cannot be
// read (file-permission override of root dropped for the calling thread, or
// the thread made an ordinary user) and a file no one may change (immutable,
// on a small disk of its own). They need root or a plain user respectively; a
// test that cannot set them up skips.
#include "support/OwnMounts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace qolt::test {

// A tmpfs of `kilobytes` mounted over a fresh temporary folder, unmounted at
// the end. It is mounted in a mount namespace of the calling thread's own
// (OwnMounts): the calling thread and the threads it starts while the disk
// lives see it; every other thread of the process (one started before, as a
// pool's or the engine's) sees the empty folder beneath, so a test hands the
// disk's files to such a thread only opened. A test killed while it holds the
// disk leaves only that empty folder behind, nothing mounted on the machine.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes)
    {
        if (!m_dir.isValid() || !m_mounts.entered())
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
    QTemporaryDir m_dir; // the folder the disk stands over, on the machine's disk
    OwnMounts m_mounts;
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

// A file no one may change (the attribute `chattr +i` sets), holding
// `contents`: the system refuses every change of it, root's included, with
// EPERM (no permission), as it refuses an ordinary user a file it does not
// own. It stands alone (mode 0644) on a small disk of its own (SmallDisk), in
// a folder only its owner, root, may write to (mode 0755), so that a test
// killed while it holds the file leaves no immutable file behind, which
// `rm -rf`, root's too, could not remove: the disk goes with the thread's
// mount namespace. Needs root (CAP_LINUX_IMMUTABLE) and a tmpfs that keeps
// the attribute (Linux 6.0 and later); whyNot() says what stood in the way.
class ImmutableFile {
public:
    ImmutableFile(const QString& name, const QByteArray& contents)
        : m_disk(64 + int(contents.size() / 1024) * 2)
        , m_path(m_disk.path(name))
    {
        if (!m_disk.mounted()) {
            m_whyNot = QStringLiteral("no small disk can be mounted here for it (needs root)");
            return;
        }
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.flush()
            || ::chmod(QFile::encodeName(m_path).constData(), 0644) != 0
            || ::chmod(QFile::encodeName(m_disk.path(QStringLiteral("."))).constData(), 0755) != 0) {
            m_whyNot = QStringLiteral("the file cannot be written on its disk: %1").arg(file.errorString());
            return;
        }
        file.close();
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            m_whyNot = QStringLiteral("the attributes of a file on a tmpfs cannot be read here (Linux 6.0 and later "
                                      "keep them): %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            flags |= FS_IMMUTABLE_FL;
            m_set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            if (!m_set)
                m_whyNot = QStringLiteral("a file on a tmpfs cannot be made immutable here (needs root, and Linux "
                                          "6.0 or later): %1")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (fd >= 0)
            ::close(fd);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    const QString& path() const { return m_path; }
    // True when the file is now immutable; otherwise whyNot() says why not.
    bool active() const { return m_set; }
    const QString& whyNot() const { return m_whyNot; }

private:
    SmallDisk m_disk; // unmounted at the end, the file with it
    QString m_path;
    bool m_set = false;
    QString m_whyNot;
};

} // namespace qolt::test
