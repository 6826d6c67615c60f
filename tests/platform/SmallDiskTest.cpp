// The tests' disks and immutable files (support/SmallDisk.h) keep to a mount
// namespace of the test thread's own: the machine never sees them, and a test
// killed while it holds them leaves nothing that `rm -rf` cannot remove.
#include "support/SandboxedChild.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <linux/nsfs.h>
#include <iostream>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace test = qolt::test;

namespace {

const char* const kChildVariable = "QOLT_TEST_SMALL_DISK_CHILD";

// The mount namespace of the calling thread (its number).
ino_t threadsMounts()
{
    struct stat mounts {};
    return ::stat("/proc/thread-self/ns/mnt", &mounts) == 0 ? mounts.st_ino : 0;
}

// True when the calling thread's user namespace owns its mounts, so that it
// may enter them again (not so under `unshare -rn`, whose user namespace
// made no mount namespace: the thread's mounts are the machine's).
bool threadOwnsItsMounts()
{
    const int mounts = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    const int owner = mounts < 0 ? -1 : ::ioctl(mounts, NS_GET_USERNS);
    struct stat owners {};
    struct stat own {};
    const bool owns = owner >= 0 && ::fstat(owner, &owners) == 0 && ::stat("/proc/thread-self/ns/user", &own) == 0
                      && owners.st_ino == own.st_ino;
    for (const int fd : {mounts, owner})
        if (fd >= 0)
            ::close(fd);
    return owns;
}

// The mount points of a mountinfo listing that lie in `folder` or under it.
QStringList mountedUnder(const QByteArray& mountinfo, const QString& folder)
{
    QStringList found;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QString point = QString::fromLocal8Bit(fields[4]);
        if (point == folder || point.startsWith(folder + QLatin1Char('/')))
            found << point;
    }
    return found;
}

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value the child wrote on its line "`name` <value>".
QString childSaid(const QString& output, const QString& name)
{
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^%1 (.*)$").arg(name), QRegularExpression::MultilineOption).match(output);
    return said.hasMatch() ? said.captured(1) : QString();
}

} // namespace

// The disk is seen by the thread that mounted it and by the threads it starts
// meanwhile; a thread started before sees the empty folder beneath. At the
// end the thread is back in the mounts it came from, in its working folder
// (where it may enter them: a user namespace that does not own them, as
// `unshare -rn` makes, leaves it in its copy, nothing of the disk in it).
TEST(SmallDisk, OnlyTheThreadThatMountsItAndTheThreadsItStartsSeeIt)
{
    const bool mayComeBack = threadOwnsItsMounts();
    const ino_t before = threadsMounts();
    ASSERT_NE(before, ino_t(0));
    const QString folder = QDir::currentPath();
    std::promise<QString> asked;
    std::promise<bool> seen;
    std::thread startedBefore([&] {
        const QString path = asked.get_future().get();
        seen.set_value(QFile::exists(path));
    });
    QString file;
    {
        test::SmallDisk disk(64);
        if (!disk.mounted()) {
            asked.set_value(QString());
            startedBefore.join();
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        }
        file = disk.path(QStringLiteral("QOLT.INI"));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        ASSERT_EQ(written.write("[QOLT]\r\n"), 8);
        written.close();
        EXPECT_NE(threadsMounts(), before);
        bool seenInside = false;
        std::thread startedInside([&] { seenInside = QFile::exists(file); });
        startedInside.join();
        EXPECT_TRUE(seenInside) << "a thread started while the disk lives does not see it";
        asked.set_value(file);
        EXPECT_FALSE(seen.get_future().get()) << "a thread started before the disk sees it";
    }
    startedBefore.join();
    if (mayComeBack) {
        EXPECT_EQ(threadsMounts(), before) << "the thread did not come back to its mounts";
    }
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath())) << "the disk's folder stays";
    if (!mayComeBack)
        GTEST_SKIP() << "the thread may not enter its mounts again here (its user namespace does not own them): "
                        "whether it comes back is not seen";
}

// A test killed while it holds a disk and an immutable file leaves nothing
// mounted on the machine it ran on, not even while it lived, and nothing that
// `rm -rf` cannot remove: in the program's own mounts, and on a machine whose
// mounts propagate to their peers (a shared root, as systemd makes it), where a
// mount made in a copy of them would reach them unless kept apart.
TEST(SmallDisk, AKilledTestLeavesNothingMountedNorImmutableBehind)
{
    if (!test::SmallDisk(4).mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const struct {
        const char* what;
        Sandbox sandbox;
    } rows[] = {
        {"the program's own mounts", {}},
        {"a machine whose mounts propagate to their peers", {.sharedMounts = true}},
    };
    QStringList skipped;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir made;
        ASSERT_TRUE(made.isValid());
        const QString base = QDir(made.path()).canonicalPath();
        QProcessEnvironment env = childTestEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("TMPDIR"), base);
        SandboxedChild child(QStringLiteral("SmallDisk.DISABLED_HoldsADiskAndAnImmutableFile"), env, row.sandbox);
        if (!child.whyNot().isEmpty()) {
            skipped << QStringLiteral("%1: %2").arg(QLatin1String(row.what), child.whyNot());
            continue;
        }
        const auto machineMounts = [&] {
            return row.sandbox.sharedMounts ? child.machineMounts() : contentsOf(QStringLiteral("/proc/self/mountinfo"));
        };
        ASSERT_TRUE(child.waitForOutput(QStringLiteral("\nholding\n"), 60000)) << child.output().toStdString();
        const QString disk = childSaid(child.output(), QStringLiteral("disk"));
        const QString immutable = childSaid(child.output(), QStringLiteral("immutable"));
        ASSERT_TRUE(disk.startsWith(base + QLatin1Char('/'))) << child.output().toStdString();
        QStringList held{disk};
        if (immutable.isEmpty())
            skipped << QStringLiteral("%1, an immutable file: %2")
                           .arg(QLatin1String(row.what), childSaid(child.output(), QStringLiteral("no immutable file:")));
        else {
            ASSERT_TRUE(immutable.startsWith(base + QLatin1Char('/'))) << child.output().toStdString();
            EXPECT_FALSE(QFileInfo::exists(immutable));
            held << QFileInfo(immutable).absolutePath();
        }
        // The child holds them where the machine does not see them.
        EXPECT_EQ(mountedUnder(contentsOf(QStringLiteral("/proc/%1/mountinfo").arg(child.pid())), base), held);
        EXPECT_EQ(mountedUnder(machineMounts(), base), QStringList());

        child.kill();
        const ChildResult r = child.finish(60000);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.status, QProcess::CrashExit) << r.output.toStdString();
        EXPECT_EQ(mountedUnder(machineMounts(), base), QStringList());
        QProcess rm;
        rm.start(QStringLiteral("rm"), {QStringLiteral("-rf"), base});
        ASSERT_TRUE(rm.waitForFinished(60000));
        EXPECT_EQ(rm.exitCode(), 0) << rm.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(base));
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

// Run only as the child above: holds a small disk and, where one can be
// made, an immutable file (which refuses root a change), says where, and
// waits for the end of its input, or to be killed.
TEST(SmallDisk, DISABLED_HoldsADiskAndAnImmutableFile)
{
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "run by SmallDisk.AKilledTestLeavesNothingMountedNorImmutableBehind";
    test::SmallDisk disk(64);
    ASSERT_TRUE(disk.mounted()) << "a small tmpfs cannot be mounted here";
    std::cout << "disk " << QFileInfo(disk.path(QStringLiteral("x"))).absolutePath().toStdString() << std::endl;
    std::optional<test::ImmutableFile> immutable(std::in_place, QStringLiteral("QOLT.INI"), "[QOLT]\r\nAno=2016\r\n");
    if (immutable->active()) {
        QFile changed(immutable->path());
        ASSERT_FALSE(changed.open(QIODevice::Append)) << "root may change the immutable file";
        std::cout << "immutable " << immutable->path().toStdString() << std::endl;
    } else {
        std::cout << "no immutable file: " << immutable->whyNot().toStdString() << std::endl;
        immutable.reset();
    }
    std::cout << "holding" << std::endl;
    char ignored = 0;
    while (::read(0, &ignored, 1) > 0) {
    }
}
