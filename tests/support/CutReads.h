#pragma once
// Reads the system cuts short, for the tests of the readers of whole files: a
// test runs itself again in a child process of its own program into which a
// small library is preloaded (tests/cut_reads) that cuts the reads of the
// files it names, each at a byte of its own, as a disk with a bad block there
// or a file shorter than its size cuts them. The child is given only the
// standard files, and checks that it holds none of the parent's. Only the
// programs built with QOLT_CUT_READS_LIBRARY (tests/CMakeLists.txt) include
// this header.
#include "support/ChildDescriptors.h"
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <type_traits>
#include <unistd.h>

namespace qolt::test {

// How the reads of a file end at its cut.
enum class CutEnd {
    ReadError, // EIO, as a bad block gives
    FileEnd,   // nothing more, as the end of a file shorter than its size
    Pause,     // nothing once, then the rest: every other read that starts there finds the end
};

// The reads of every file named `name` (in any folder) stop at byte `at`.
struct CutRead {
    QString name;
    qint64 at = 0;
    CutEnd end = CutEnd::ReadError;
};

// The variable that names, to the child, a file its parent holds open
// without close-on-exec, as the database engine holds its own.
inline constexpr char kParentHeldFileVariable[] = "QOLT_CUT_READS_PARENT_FILE";

// True in the child process rerunWithCutReads() starts: the library must be
// loaded there and cutting the reads it was given, and the child must hold
// none of its parent's files (a failure of the test otherwise). False in the
// test program as it was started.
inline bool inChildWithCutReads()
{
    if (qEnvironmentVariableIsEmpty("QOLT_CUT_READS"))
        return false;
    using Loaded = int (*)();
    const auto loaded = reinterpret_cast<Loaded>(::dlsym(RTLD_DEFAULT, "qolt_cut_reads_loaded"));
    EXPECT_TRUE(loaded && loaded() > 0) << "the library that cuts the reads is not loaded in the child, or holds "
                                           "no cut: " QOLT_CUT_READS_LIBRARY;
    const QString parentHeld = qEnvironmentVariable(kParentHeldFileVariable);
    EXPECT_FALSE(parentHeld.isEmpty());
    const QMap<int, QString> held = descriptorsOf(::getpid());
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        EXPECT_NE(it.value(), parentHeld) << "the child holds its parent's file as " << it.key();
    return true;
}

// What the child ran: whether its one test passed, and what it printed.
struct CutReadsRun {
    bool passed = false;
    QString output;
};

// Runs the running test again, alone, in a child process of this program with
// the library preloaded and cutting `cuts`; the test tells the child by
// inChildWithCutReads(). A child that does not end within two minutes is killed.
inline CutReadsRun rerunWithCutReads(const QList<CutRead>& cuts)
{
    QStringList lines;
    for (const CutRead& cut : cuts)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(cut.at)
                     .arg(cut.end == CutEnd::ReadError ? QStringLiteral("EIO")
                          : cut.end == CutEnd::FileEnd ? QStringLiteral("END")
                                                       : QStringLiteral("PAUSE"),
                          cut.name);
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QStringLiteral("QOLT_CUT_READS"), lines.join(u'\n'));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QOLT_CUT_READS_LIBRARY));
    // AddressSanitizer wants its own library first among those loaded.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    // A file held open here as the engine holds the databases: the child,
    // given only the standard files, must not have it.
    QTemporaryFile parentFile;
    if (!parentFile.open())
        return {false, QStringLiteral("no file to hold open for the child: ") + parentFile.errorString()};
    const QString parentHeld = QFileInfo(parentFile.fileName()).canonicalFilePath();
    const int fd = ::open(QFile::encodeName(parentHeld).constData(), O_RDONLY);
    if (fd < 0)
        return {false, QStringLiteral("the file to hold open for the child could not be opened")};
    struct Held {
        int fd;
        ~Held() { ::close(fd); }
    } inheritable{fd};
    env.insert(QString::fromLatin1(kParentHeldFileVariable), parentHeld);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    qolt::handOnlyStandardFiles(child);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                            QString::fromUtf8(test->name()))});
    CutReadsRun run;
    if (!child.waitForStarted(30000)) {
        run.output = QStringLiteral("the child did not start: ") + child.errorString();
        return run;
    }
    const bool ended = child.waitForFinished(120000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    if (!ended)
        run.output.prepend(QStringLiteral("(the child did not end within two minutes and was killed)\n"));
    run.passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
              && run.output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    return run;
}

// The running test's cuts, `cuts` (a list of CutRead, or rows each with a
// file's `name`, the byte `at` which its reads are cut and how they `end`):
// in the test program as started, runs the test again in the child process
// with those cuts, expects it to pass, and returns true: the test then ends.
// In that child, returns false: the test goes on to check what it reads there.
template <typename Rows>
bool handedToChildWithCutReads(const Rows& cuts)
{
    if (inChildWithCutReads())
        return false;
    QList<CutRead> list;
    for (const auto& c : cuts) {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, CutRead>)
            list.append(c);
        else
            list.append({QString::fromLatin1(c.name), c.at, c.end});
    }
    const CutReadsRun run = rerunWithCutReads(list);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    return true;
}

} // namespace qolt::test
