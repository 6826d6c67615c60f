#pragma once
// Reads that say why they failed, in Portuguese: the system's own text
// ("Permission denied") is English on the users' machines.
#include <QString>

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

// The message for the file `pathText` (a path text as LocalPath takes it)
// that cannot be read for `reason`, naming the file and its folder.
QString unreadableFileMessage(const QString& pathText, const QString& reason);

} // namespace qolt
