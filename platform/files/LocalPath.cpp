/*
 * Turns Windows-style path texts into local paths. A drive letter is mapped through an environment
 * variable, then each component is matched against the disk ignoring case. Every file operation
 * here resolves its text first, so a name written in another case reaches the existing file.
 * fileName, folder and withTrailingSeparator work on the text alone and never touch the disk.
 */
#include "platform/files/LocalPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace qolt {

namespace {

QString mapDrive(QString p)
{
    // Compiled once; it matches a letter and a colon at the very start.
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):"));
    auto m = drive.match(p);
    if (!m.hasMatch())
        return p;
    QString letter = m.captured(1).toUpper();
    // The letter is uppercased, so "c:" and "C:" both read QOLT_DRIVE_C.
    QString root = qEnvironmentVariable(qPrintable(QStringLiteral("QOLT_DRIVE_") + letter));
    // The drive is dropped even with no variable set: "C:/x" becomes "/x", and "C:x" becomes the
    // relative "x".
    p = p.mid(2);
    if (!root.isEmpty()) {
        // Root slashes are trimmed so the join has one '/': root "/srv/qolt/" with "/QOLT_8" gives
        // "/srv/qolt/QOLT_8".
        while (root.endsWith('/'))
            root.chop(1);
        if (!p.startsWith('/'))
            p.prepend('/');
        p.prepend(root);
    }
    return p;
}

} // namespace

QString LocalPath::resolve(const QString& pathText)
{
    if (pathText.isEmpty())
        return pathText;
    QString p = pathText;
    p.replace('\\', '/');
    p = mapDrive(p);
    const bool trailing = p.endsWith('/');
    const bool absolute = p.startsWith('/');
    // Tested after backslashes became '/', so "\\server\share" starts with "//"; absolute is true
    // for it too.
    const bool unc = p.startsWith(QLatin1String("//"));
    // Empty parts are skipped, so doubled separators collapse: "a//b" gives "a" and "b".
    const QStringList parts = p.split('/', Qt::SkipEmptyParts);

    QString current = absolute ? (unc ? QStringLiteral("//") : QStringLiteral("/")) : QString();
    // Turns false at the first component found under no case; the components after it are kept as
    // written without listing folders.
    bool onDisk = true;
    for (const QString& part : parts) {
        QString next = part;
        // "." and ".." are kept as written, and lookups continue below them.
        if (onDisk && part != QLatin1String(".") && part != QLatin1String("..")) {
            QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            // An exact name is used as it is; the folder is listed only when it misses.
            if (!QFileInfo::exists(dir.filePath(part))) {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                bool found = false;
                for (const QString& e : entries) {
                    // When several entries match ignoring case, the first one the listing gives is
                    // used.
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        next = e;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    onDisk = false;
            }
        }
        // No separator is added after "/" or "//", so "//" then "server" gives "//server".
        if (!current.isEmpty() && !current.endsWith('/'))
            current += '/';
        current += next;
    }
    if (trailing && !current.endsWith('/'))
        current += '/';
    return current;
}

bool LocalPath::fileExists(const QString& pathText)
{
    QFileInfo fi(resolve(pathText));
    return fi.exists() && fi.isFile();
}

bool LocalPath::dirExists(const QString& pathText)
{
    QFileInfo fi(resolve(pathText));
    return fi.exists() && fi.isDir();
}

bool LocalPath::exists(const QString& pathText)
{
    return QFileInfo::exists(resolve(pathText));
}

bool LocalPath::removeFile(const QString& pathText)
{
    const QString local = resolve(pathText);
    // A file already missing counts as removed.
    if (!QFileInfo::exists(local))
        return true;
    return QFile::remove(local);
}

bool LocalPath::rename(const QString& fromText, const QString& toText)
{
    const QString to = resolve(toText);
    // The target is checked under its resolved name, so a name differing only in case is found.
    if (QFileInfo::exists(to))
        return false;
    return QFile::rename(resolve(fromText), to);
}

bool LocalPath::replaceFile(const QString& fromText, const QString& toText, QString* error)
{
    const QString from = resolve(fromText);
    const QString to = resolve(toText);
    // False for a missing source and for a folder.
    if (!QFileInfo(from).isFile()) {
        if (error)
            *error = QStringLiteral("o arquivo não existe");
        return false;
    }
    // The file system's rename replaces an existing file atomically (the
    // POSIX rename, MoveFileEx with REPLACE_EXISTING on Windows); QFile::rename
    // refuses an existing target and its fallback copies, which could leave
    // the new name half written.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            ec);
    // `error` is filled only when given; the result reflects `ec` either way.
    if (ec && error) {
        if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
            *error = QStringLiteral("sem permissão na pasta ou arquivo em uso");
        else if (ec == std::errc::is_a_directory)
            *error = QStringLiteral("o novo nome é o de uma pasta");
        else
            *error = QStringLiteral("erro %1 do sistema de arquivos").arg(ec.value());
    }
    return !ec;
}

bool LocalPath::makePath(const QString& pathText)
{
    // Existing parts keep their real case, so only the missing parts are created, as written.
    return QDir().mkpath(resolve(pathText));
}

QString LocalPath::fileName(const QString& pathText)
{
    QString p = pathText;
    p.replace('\\', '/');
    // The text after the last separator; a path ending in a separator gives an empty name.
    return p.section('/', -1);
}

QString LocalPath::folder(const QString& pathText)
{
    // The later of the two separators wins, so mixed texts work; with none, the folder is empty.
    const qsizetype i = std::max(pathText.lastIndexOf('\\'), pathText.lastIndexOf('/'));
    return i < 0 ? QString() : pathText.left(i + 1);
}

QString LocalPath::withTrailingSeparator(const QString& folderText)
{
    if (folderText.isEmpty() || folderText.endsWith('\\') || folderText.endsWith('/'))
        return folderText;
    // "/home/x" takes '/'; "C:\A" and texts mixing both separators take '\'.
    const bool slashesOnly = folderText.contains('/') && !folderText.contains('\\');
    return folderText + (slashesOnly ? '/' : '\\');
}

QString LocalPath::pickedFolder(const QString& dialogFolder)
{
    // An empty result, as from a dialog with nothing picked, stays empty instead of becoming a
    // lone separator.
    return dialogFolder.isEmpty() ? dialogFolder : withTrailingSeparator(QDir::toNativeSeparators(dialogFolder));
}

} // namespace qolt
