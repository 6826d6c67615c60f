#pragma once
// A mount namespace of the calling thread's own, for as long as the object
// lives: what the thread mounts meanwhile is seen by it and by the threads it
// starts meanwhile, never by the machine nor by the process's other threads,
// and it goes with the namespace when the process ends, however it ends (a
// test killed, or ended by ctest for its time): nothing of it is left mounted
// on the machine. The thread starts in a copy of the mounts it was in, whose
// root is made a slave of theirs: the copy keeps following them, and nothing
// mounted in it reaches them, even where they propagate to their peers (a
// shared root, as systemd makes). At the end the thread goes back to the
// mounts it came from, its working folder as it was.
//
// Unsharing its mount namespace gives the thread file-system data of its own
// (working folder, root, umask). Going back needs them to be the thread's
// alone, and the right to enter the mounts of before: a thread it started
// meanwhile that still runs, or a user namespace that does not own those
// mounts (`unshare -rn` makes one without mounts of its own), keeps it in its
// copy, which follows the mounts of before, nothing of the test's mounted in
// it once the caller unmounted. Needs the right to make namespaces (root, as
// the tests run here and in CI); whyNot() says what stood in the way.
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qolt::test {

class OwnMounts {
public:
    OwnMounts()
    {
        m_home = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        m_folder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_home < 0 || m_folder < 0) {
            m_whyNot = QStringLiteral("the thread's mounts cannot be noted to come back to: %1").arg(systemError());
            closeNotes();
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            m_whyNot = QStringLiteral("no mount namespace can be made here (unshare: %1)").arg(systemError());
            closeNotes();
            return;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) {
            m_whyNot = QStringLiteral("the thread's mounts cannot be kept apart (%1)").arg(systemError());
            goBack();
            return;
        }
        m_entered = true;
    }
    ~OwnMounts()
    {
        if (m_entered)
            goBack();
    }
    OwnMounts(const OwnMounts&) = delete;
    OwnMounts& operator=(const OwnMounts&) = delete;

    bool entered() const { return m_entered; }
    const QString& whyNot() const { return m_whyNot; }

private:
    static QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

    void goBack()
    {
        // Entering a mount namespace puts the thread at its root: the
        // working folder noted before comes back after.
        if (::setns(m_home, CLONE_NEWNS) == 0)
            (void)::fchdir(m_folder);
        closeNotes();
    }
    void closeNotes()
    {
        for (int* fd : {&m_home, &m_folder})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    int m_home = -1; // the mount namespace the thread came from
    int m_folder = -1; // its working folder there
    bool m_entered = false;
    QString m_whyNot;
};

} // namespace qolt::test
