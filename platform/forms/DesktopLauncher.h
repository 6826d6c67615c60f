#pragma once
#include <QString>
#include <chrono>
#include <functional>

class QObject;

namespace qolt {

// Opens a local file with the desktop's program for its type and tells
// `done` whether a program took it; returns at once, the window's events and
// the user's input going on meanwhile.
//
// Where the desktop's launcher "xdg-open" is on the PATH it is run on the file
// and its exit status awaited: the launcher ends with a failure when the
// desktop has no program for the file's type, and the desktop's own open
// request (QDesktopServices) would call that a success as soon as the
// launcher started. A launcher still running after `patience` has started the
// program itself and waits for it (a desktop without a session service does
// so): the file is taken as opened and the launcher left to end on its own.
// Without "xdg-open" the desktop's own request decides, and `done` is called
// before this returns. `done` runs on `context`'s thread, and never once
// `context` is destroyed (the launcher then ends on its own, as does one
// still running when the application ends).
//
// The program started receives only standard input, output and error, none
// of this program's open files (the exercise databases the engine holds among
// them): a viewer left open does not keep the databases locked.
void startOpeningWithDesktop(const QString& localPath, QObject* context, std::function<void(bool opened)> done,
                             std::chrono::milliseconds patience = std::chrono::milliseconds(10000));

// The same, waiting for the answer: window events go on being handled
// meanwhile, user input waits.
bool openWithDesktop(const QString& localPath,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(10000));

} // namespace qolt
