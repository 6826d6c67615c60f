#pragma once
#include <QString>
#include <chrono>

namespace qolt {

// Opens a local file with the desktop's program for its type and says whether
// a program took it.
//
// Where the desktop's launcher "xdg-open" is on the PATH it is run on the file
// and its exit status awaited: the launcher ends with a failure when the
// desktop has no program for the file's type, and the desktop's own open
// request (QDesktopServices) would call that a success as soon as the
// launcher started. Window events go on being handled meanwhile (user input
// waits). A launcher still running after `patience` has started the program
// itself and waits for it (a desktop without a session service does so): the
// file is taken as opened and the launcher left to end on its own. Without
// "xdg-open" the desktop's own request decides.
bool openWithDesktop(const QString& localPath,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(10000));

} // namespace qolt
