#pragma once
// Runs one disabled test of this same test program as a child process that
// starts the program (its start-up, its boxes answered by a scripted dialog
// service) on an installation named by an environment variable, and reads what
// the child reports back.
#include "support/ChildTest.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <iostream>

// Runs the one disabled test `filter` of this program as a child on `root`
// (handed in the variable `variable`), offscreen, in the environment `env`;
// as runChildTest() does.
inline ChildResult runChild(const char* variable, const QString& root, const QString& filter,
                            const std::function<void()>& inChild = {}, int waitMs = 240000,
                            QProcessEnvironment env = childTestEnvironment())
{
    env.insert(QString::fromLatin1(variable), root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return runChildTest(filter, env, inChild, waitMs);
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
