#pragma once
// Reads that say why they failed, in Portuguese: the system's own text
// ("Permission denied") is English on the users' machines.
#include <QByteArray>
#include <QString>

class QFile;
class QFileDevice;

namespace qolt {

// Why `file` could not be opened for reading, or read, as its state on disk
// says it: the file does not exist, is a symbolic link to nothing or in a
// cycle, is a folder or no regular file, a part of its path is a file, a
// folder of its path cannot be entered, the file may not be read by this
// user; else a want of open files as resourceRefusalReason() tells it; a read
// the disk refused is a read error. The system's text only when none of these
// holds. Looks only; opens nothing.
QString readFailureReason(const QFileDevice& file);

// Why no file can be read under the local path `path` when something other
// than a regular file stands there, or its place cannot be looked at: a
// folder, a symbolic link to nothing or in a cycle, a device or a channel, a
// part of the path that is a file, a folder of the path that cannot be
// entered; the reason as readFailureReason() gives it. Empty when a regular
// file stands there (readable or not) or nothing at all. Looks only.
QString notAFileReason(const QString& path);

// Reads the whole of `file` (open for reading, at its start) into `bytes`:
// as many bytes as its size says when the read begins, or, when the system
// tells no size (a file of /proc), up to the end its reads give. False, with
// `bytes` empty and the reason in `reason`, when a read fails after any
// number of bytes (a bad block further in, a network share that drops: the
// reason as readFailureReason() gives it), or when the reads end before that
// size (the file cut while it was read: endedEarlyReason()). Part of a file
// is never handed on as if it were the file.
bool readWhole(QFile& file, QByteArray* bytes, QString* reason);

// Why a file could not be read when its reads ended after `read` of the
// `size` bytes it has.
QString endedEarlyReason(qint64 read, qint64 size);

// The message for the file `pathText` (a path text as LocalPath takes it)
// that cannot be read for `reason`, naming the file and its folder.
QString unreadableFileMessage(const QString& pathText, const QString& reason);

} // namespace qolt
