#pragma once
#include <QProcessEnvironment>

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
