#pragma once
// Writes that say why they failed. A write the system cuts short (a full disk
// takes part of the bytes) leaves no error on the file, so its text would be
// "Unknown error"; here the rest is written again, which makes the system
// refuse it with its reason.
#include <QByteArray>
#include <QString>

class QFileDevice;

namespace qolt {

// Writes every byte of `bytes` to `device`; false when the system refused some.
bool writeWhole(QFileDevice& device, const QByteArray& bytes);

// Flushes the buffer of `device`; a flush cut short is tried again, so a
// failure carries the system's error.
bool flushWhole(QFileDevice& device);

// Why the last write or flush of `device` failed: a want of room or of open
// files as resourceRefusalReason() tells it ("disco cheio" for a full disk or
// an exhausted quota), the system's text otherwise.
QString writeFailureReason(const QFileDevice& device);

// The same for an errno value of a failed system call.
QString writeFailureReason(int errorNumber);

// The folder a file is written to, which decides what the user can do when it
// takes no file: an output folder is one the user chose for the files, so
// another one can be chosen and the files generated again; the data folder is
// the exercise's own, beside its database, so it must be mended in place; the
// configuration's is the program's own folder, which holds QOLT.INI.
enum class FolderKind { Output, Data, Configuration };

// Why no file can be created at `filePath` for the state of its folder, in
// Portuguese, naming the folder and what to do: the folder does not exist, is
// a file, is on a read-only disk, or takes no writes from this user. Empty
// when the folder shows none of these (the caller then gives the system's text).
// Looks only; creates nothing.
QString folderRefusalReason(const QString& filePath, FolderKind kind = FolderKind::Output);

// Why `device` (a file) could not be opened for writing: its folder's state as
// folderRefusalReason() says it, else a want of room or of open files as
// resourceRefusalReason() tells it, else the system's text.
QString openFailureReason(const QFileDevice& device, FolderKind kind = FolderKind::Output);

} // namespace qolt
