#pragma once
// Refusals of the system that say nothing of the file being opened, read or
// written, but of what the machine has left: room on the disk, files it can
// hold open. One table for every reader and writer, so that a refusal is told
// the same way wherever it happens.
#include <QString>

class QFileDevice;

namespace qolt {

// The reason, in Portuguese, for the errno value of a failed system call when
// it is a want of room or of open files: "disco cheio" for a full disk or an
// exhausted quota (ENOSPC, EDQUOT), too many open files in the program
// (EMFILE) or in the whole system (ENFILE). Empty for any other value.
QString resourceRefusalReason(int errorNumber);

// The same for the last failure of `device` (an open, a read, a write or a
// flush), told by the system's text Qt kept of its cause.
QString resourceRefusalReason(const QFileDevice& device);

// The errno value of that refusal of `device`; 0 for any other failure.
int resourceRefusal(const QFileDevice& device);

} // namespace qolt
