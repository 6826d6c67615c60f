#pragma once
// A table's case of a child that runs disabled tests of this same program
// (runChildTest of ChildTest.h): the tests it runs, whether it prints as ctest
// runs every program (--gtest_brief=1, where a failed test is named only as it
// ends) or as a developer does, the status it ends with and the lines its
// output holds and does not hold.
#include "support/ChildTest.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace qolt::test {

struct ChildCase {
    const char* name;
    QString filter;
    bool brief;
    int code;
    QStringList told;
    QStringList notTold;
};

// Runs the case's child with `env` (childTestEnvironment() and what the tests
// are handed) and checks that it ended by itself, without a crash, with the
// case's status and lines; the tests of a suite run in their order. Returns
// what the child wrote.
inline QString checkChildCase(const ChildCase& c, QProcessEnvironment env)
{
    SCOPED_TRACE(c.name);
    env.insert(QStringLiteral("GTEST_BRIEF"), QLatin1String(c.brief ? "1" : "0"));
    env.insert(QStringLiteral("GTEST_SHUFFLE"), QStringLiteral("0"));
    const ChildResult r = runChildTest(c.filter, env);
    const std::string output = r.output.toStdString();
    EXPECT_TRUE(r.ended) << output;
    EXPECT_EQ(r.status, QProcess::NormalExit) << output;
    EXPECT_EQ(r.code, c.code) << output;
    for (const QString& line : c.told)
        EXPECT_TRUE(r.output.contains(line)) << line.toStdString() << "\nin:\n" << output;
    for (const QString& line : c.notTold)
        EXPECT_FALSE(r.output.contains(line)) << line.toStdString() << "\nin:\n" << output;
    return r.output;
}

} // namespace qolt::test
