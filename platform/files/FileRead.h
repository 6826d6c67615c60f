#pragma once
// Reads that say why they failed, in Portuguese: the system's own text
// ("Permission denied") is English on the users' machines.
#include <QString>

class QFileDevice;

namespace qolt {

// Why `file` could not be opened for reading, or read, as its state on disk
// says it: the file does not exist, is a folder, a folder of its path cannot
// be entered, the file may not be read by this user; a read the disk refused
// is a read error. The system's text only when none of these holds.
// Looks only; opens nothing.
QString readFailureReason(const QFileDevice& file);

} // namespace qolt
