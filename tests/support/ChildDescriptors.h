#pragma once
// What another process holds open, read from outside it (/proc/<pid>/fd), so
// that the reading adds no descriptor of its own to the list.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

#include <unistd.h>


namespace qolt::test {

// The descriptors process `pid` holds, each with what it stands for (a file's
// path, "pipe:[…]", "socket:[…]").
inline QMap<int, QString> descriptorsOf(qint64 pid)
{
    QMap<int, QString> held;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(name)).constData(), target, sizeof target);
        held.insert(name.toInt(), length < 0 ? QStringLiteral("?") : QFile::decodeName(QByteArray(target, length)));
    }
    return held;
}

// How many descriptors this process holds, without the one its listing of
// them takes while it lists.
inline int descriptorsOfThisProcess()
{
    return int(descriptorsOf(::getpid()).size()) - 1;
}

// The descriptors as "3 -> /path" lines, for a failure's message.
inline QString describe(const QMap<int, QString>& descriptors)
{
    QStringList lines;
    for (auto it = descriptors.cbegin(); it != descriptors.cend(); ++it)
        lines << QStringLiteral("%1 -> %2").arg(it.key()).arg(it.value());
    return lines.join(QLatin1Char('\n'));
}

// Waits until process `pid` runs `program` (its executable, a path), as it
// does once a script has executed it, and sleeps there (state S): a program
// such as sleep(1) reaches that state only in its sleep, once the loader has
// closed the libraries it opened. Bounded for a busy machine; false when the
// process ended or ran something else until then.
inline bool awaitAsleepIn(qint64 pid, const QString& program, int waitMs = 60000)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    const QString exe = QStringLiteral("/proc/%1/exe").arg(pid);
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    return QTest::qWaitFor(
        [&] {
            if (QFileInfo(exe).canonicalFilePath() != wanted)
                return false;
            QFile f(stat);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            // "pid (name) S ...": the name may hold blanks and parentheses.
            const QByteArray line = f.readAll();
            const qsizetype close = line.lastIndexOf(") ");
            return close >= 0 && line.mid(close + 2, 1) == "S";
        },
        waitMs);
}

} // namespace qolt::test
