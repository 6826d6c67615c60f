#pragma once
// Runs one disabled test of this same test program as a child process that
// starts the program (its start-up, its boxes answered by a scripted dialog
// service) on an installation named by an environment variable, and reads what
// the child reports back.
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <iostream>

struct ChildResult {
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString output;
};

// Runs the one disabled test `filter` of this program as a child on `root`
// (handed in the variable `variable`), offscreen, killed after `waitMs`;
// `inChild`, when given, runs in the child between its fork and its exec
// (e.g. to lower a limit, as a shell's ulimit does).
inline ChildResult runChild(const char* variable, const QString& root, const QString& filter,
                            const std::function<void()>& inChild = {}, int waitMs = 240000)
{
    QProcess child;
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QString::fromLatin1(variable), root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (inChild)
        child.setChildProcessModifier(inChild);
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

// Written by the child for each box it was shown: one "BOX: " line, its line
// breaks escaped.
inline void reportBox(const QString& text)
{
    QString line = text;
    std::cout << "BOX: " << line.replace('\r', QLatin1String("\\r")).replace('\n', QLatin1String("\\n")).toStdString()
              << std::endl;
}

// The boxes the child reported, in order.
inline QStringList boxesIn(const QString& output)
{
    QStringList boxes;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("BOX: ")))
            boxes << line.mid(5).replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
    return boxes;
}
