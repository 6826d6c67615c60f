#pragma once
#include "platform/system/ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

// The environment of a child process that runs one test of this same program:
// the parent's shard variables are left out, so that the child runs the test
// it is given whichever shard of the suite the parent belongs to.
inline QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    return env;
}

// How a child that ran one test of this program ended, and what it wrote
// (standard output and error together).
struct ChildResult {
    bool ended = false; // false: it was killed after its time
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString output;
};

// Runs the one disabled test `filter` of this program as a child with the
// environment `env` (childTestEnvironment() and what the test is handed),
// killed after `waitMs`; the child receives standard input, output and error
// alone (handOnlyStandardFiles). `inChild`, when given, runs in the child
// before it executes the program (e.g. to lower a limit, as a shell's ulimit
// does), with handOnlyStandardFiles' limits: async-signal-safe, little stack.
inline ChildResult runChildTest(const QString& filter, const QProcessEnvironment& env,
                                const std::function<void()>& inChild = {}, int waitMs = 240000)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    qolt::handOnlyStandardFiles(child, inChild);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    ChildResult r;
    if (!child.waitForStarted(10000))
        return r;
    r.ended = child.waitForFinished(waitMs);
    if (!r.ended) {
        child.kill();
        child.waitForFinished();
    }
    r.status = child.exitStatus();
    r.code = child.exitCode();
    r.output = QString::fromUtf8(child.readAll());
    return r;
}
