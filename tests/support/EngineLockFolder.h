#pragma once
// The embedded engine's lock folder in a child process: the folder of the
// engine's shared files (its lock tables, its monitoring and trace files).
#include <QProcessEnvironment>
#include <QString>

namespace qolt::test {

// A lock folder a child test runs with: the engine's usual one, shared with
// other processes, or one of the test's own (FIREBIRD_LOCK), where the child
// is the first process and the engine makes its shared files itself.
struct EngineLockFolder {
    const char* name;
    bool own;

    // Gives `env` this lock folder: FIREBIRD_LOCK left out for the usual one,
    // else naming `ownFolder`.
    void setIn(QProcessEnvironment& env, const QString& ownFolder) const
    {
        if (own)
            env.insert(QStringLiteral("FIREBIRD_LOCK"), ownFolder);
        else
            env.remove(QStringLiteral("FIREBIRD_LOCK"));
    }
};

inline constexpr EngineLockFolder kEngineLockFolders[] = {
    {"the engine's usual lock folder", false},
    {"a lock folder of its own (FIREBIRD_LOCK)", true},
};

} // namespace qolt::test
