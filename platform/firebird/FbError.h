#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

namespace qolt::fb {

class Codec;

// An error reported by the database engine (or by this layer before reaching it).
// gdsCode() is the first engine code of the status vector (e.g. 335544665 for a
// unique key violation, 335544569 for a dynamic SQL error); gdsCodes() holds every
// code of the vector (a "Table unknown" error carries 335544580 among them).
// message() is the engine's status text, one line per status entry, joined by "\n".
class FbError : public std::runtime_error {
public:
    explicit FbError(const QString& message, long gdsCode = 0, QList<long> gdsCodes = {}, int sqlCode = 0);

    // Builds the error from a failed call's status vector; the engine's texts are
    // decoded with the connection's character set when one is given.
    static FbError fromStatus(const intptr_t* status, const Codec* codec = nullptr);

    long gdsCode() const { return m_gdsCode; }
    const QList<long>& gdsCodes() const { return m_gdsCodes; }
    bool hasCode(long code) const { return m_gdsCodes.contains(code); }
    int sqlCode() const { return m_sqlCode; }
    const QString& message() const { return m_message; }
    // The text arguments the status vector gives `code`, in order (none when
    // it gives none): an I/O error's operation ("open", "read", "lock", ...)
    // and then its file; the kind of access refused ("read-write", ...).
    QStringList arguments(long code) const { return m_arguments.value(code); }
    QString firstArgument(long code) const { return arguments(code).value(0); }
    // The operating system's error number the status vector carries (0 when none).
    int osError() const { return m_osError; }
    void setDetail(const QHash<long, QStringList>& arguments, int osError)
    {
        m_arguments = arguments;
        m_osError = osError;
    }
    const QHash<long, QStringList>& allArguments() const { return m_arguments; }

private:
    QString m_message;
    QHash<long, QStringList> m_arguments;
    int m_osError = 0;
    long m_gdsCode = 0;
    QList<long> m_gdsCodes;
    int m_sqlCode = 0;
};

// The database server did not answer within the connection's time limit
// (a server that took the connection and said nothing, or a host that drops
// the connection packets).
class ServerNoAnswer : public FbError {
public:
    using FbError::FbError;
};

// An attachment to a database server that cancelOperation() cut short while
// it waited for the server.
class OpenCancelled : public FbError {
public:
    using FbError::FbError;
};

// The texts of this layer's own errors on a connection that is not open, which
// the error translation recognises.
namespace errtext {
inline constexpr const char* ConnectionNotOpen = "The database connection is not open";
inline constexpr const char* StatementConnectionClosed = "The statement's connection has been closed";
} // namespace errtext

// Engine codes this layer raises itself or that callers commonly test.
namespace gds {
constexpr long ArithmeticException = 335544321;  // numeric value out of range, string truncation
constexpr long Deadlock = 335544336;
constexpr long NotValid = 335544347;             // validation error (NOT NULL, CHECK)
constexpr long UpdateConflict = 335544451;
constexpr long ForeignKey = 335544466;
constexpr long DsqlError = 335544569;
constexpr long TransliterationFailed = 335544565;
constexpr long ColumnUnknown = 335544578;
constexpr long TableUnknown = 335544580;
constexpr long UniqueKey = 335544665;
constexpr long ConversionError = 335544334;
constexpr long LoginRefused = 335544472;        // user name and password not defined
constexpr long LoginError = 335545106;          // error occurred during login (no cause named)
constexpr long NetworkRequestFailed = 335544721; // unable to complete network request to host
constexpr long BadDbFormat = 335544323;         // file is not a valid database
constexpr long DbCorrupt = 335544335;           // database file appears corrupt
constexpr long IoError = 335544344;             // I/O error during an operation on the file
constexpr long NoPrivilege = 335544352;         // at attachment: no read-write access to the file
constexpr long WrongOds = 335544379;            // unsupported on-disk structure
constexpr long Corrupt = 335544404;             // database corrupted
constexpr long AlreadyOpened = 335545107;       // opened by another engine instance (another process)
constexpr long BugCheck = 335544333;           // internal consistency check (a damaged file)
constexpr long WrongPageType = 335544403;      // page is of the wrong type
constexpr long IoOpenError = 335544734;        // error while trying to open the file
} // namespace gds

} // namespace qolt::fb
