#pragma once
#include "platform/firebird/FbError.h"

#include <QString>

namespace qolt::fb {

// Why the engine would not attach a database file, where the user can mend it
// outside the program.
enum class DatabaseFileFault {
    None,
    InUseByAnotherCopy, // another process of this installation has it open (embedded engine)
    NotADatabase,       // the file is no database of the engine
    Damaged,            // the database cannot be read whole (cut short, corrupt pages)
    ReadOnly,           // the file or its disk takes no writes
    NoAccess,           // the system refuses to open the file at all
    // The engine could not open the file, or one of the shared files it keeps
    // beside it, for want of open files: the program's own limit (EMFILE) or
    // the whole system's (ENFILE).
    TooManyOpenFilesInProgram,
    TooManyOpenFilesInSystem,
};

// The fault an attachment error says, read from the engine's codes (and, for
// an I/O error, its operation, its file and the system's error number) for
// the database `database` (as the engine was given it; the embedded engine's
// login error, which names no cause, is a want of open files when this process
// can open no more files as it is read); None for any other error (a refused
// login, a server that did not answer, a missing file).
DatabaseFileFault databaseFileFault(const FbError& error, const QString& database);

// Whether `fault` is a want of open files: the other databases of the
// program would meet it as well.
bool isWantOfOpenFiles(DatabaseFileFault fault);

// The Portuguese text of a fault for the database at `path`: what happened,
// naming the file, and what to do. Empty for None.
QString databaseFileMessage(DatabaseFileFault fault, const QString& path);

// An attachment error the user can mend, told in Portuguese (message()); the
// engine's codes and text of the cause are kept (gdsCodes(), engineText()).
class DatabaseFileError : public FbError {
public:
    DatabaseFileError(const FbError& cause, DatabaseFileFault fault, const QString& path);
    // The same error told with what it means for the work that goes on
    // without the file: `consequence` follows the fault's text.
    DatabaseFileError(const DatabaseFileError& told, const QString& consequence);
    DatabaseFileFault fault() const { return m_fault; }
    const QString& path() const { return m_path; }
    const QString& engineText() const { return m_engineText; }

private:
    DatabaseFileFault m_fault;
    QString m_path;
    QString m_engineText;
};

} // namespace qolt::fb
