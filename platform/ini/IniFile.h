#pragma once
#include <QString>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <cerrno>
#include <stdexcept>

namespace qolt {

// An initialisation file with the semantics of Windows profile files: section
// and key names without regard to case, values taken raw (backslashes are plain
// characters; blanks around a value and one pair of enclosing quotes are
// dropped), section names that hold blanks, dots and '/', CP1252 text with
// CR LF lines (a file that begins with the UTF-8 byte-order mark is read as
// UTF-8, and so is one without the mark of which a line is valid UTF-8 with at
// least one character beyond ASCII, as Linux editors save it; a line of such a
// file that is no UTF-8 is read as CP1252, or as UTF-8 with U+FFFD for a
// character the end of the file cuts short). The file is read and decoded once per state of the file on disk (the
// lines are kept, shared by every IniFile of that path, until the file changes).
//
// Every write rewrites the whole file at once, only ever starting from the
// lines it could read, and changes only the lines it writes: the byte-order
// mark stays (and none is added to a UTF-8 file without one), every other line
// keeps its bytes and its line end (a last line without one gets one only when
// a line is added after it). The line of a key is written in the encoding it
// was read in (a Windows-1252 line of a UTF-8 file stays Windows-1252, as the
// other modules of the system read it), a new line in the file's. A value the
// line's encoding cannot hold is refused (IniFileError), as are a section or
// key name the file would not give back as written and a value that would read
// back different: a value with blanks at its ends or enclosed in quotes is
// written in one pair of double quotes, which the reader takes away again (as
// Windows' profile functions do); one that still would not read back whole (a
// NUL, a line break, Windows-1252 bytes that read as UTF-8) is refused.
//
// A file that exists but cannot be read whole (refused, a read that fails part
// of the way or reads that end before its size; or is UTF-16, with or without a
// byte-order mark, or is no regular file: a pipe would block the reader) is an
// error for readers and writers alike (IniFileError), and is never rewritten;
// a missing file reads as empty and is written in CP1252.

// The configuration file could not be read or written; the message names it.
class IniFileError : public std::runtime_error {
public:
    // `refusal`: the errno value when the system refused the file for want
    // of room or of open files (resourceRefusalReason), else 0.
    explicit IniFileError(const QString& message, int refusal = 0)
        : std::runtime_error(message.toStdString()), m_refusal(refusal)
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
    // Whether the file could not be opened for want of open files, the
    // program's (EMFILE) or the whole system's (ENFILE).
    bool wantOfOpenFiles() const { return m_refusal == EMFILE || m_refusal == ENFILE; }

private:
    int m_refusal = 0;
};

class IniFile {
public:
    // `pathText` may be written the Windows way; it is resolved through LocalPath.
    explicit IniFile(const QString& pathText);

    QString fileName() const { return m_path; }
    // True when the file exists (IniFileError when it is no regular file).
    bool exists() const;

    // How many times, in this process, a file was read from disk and decoded
    // (every other read is served from the lines kept for its state).
    static qint64 decodeCount();

    QString readString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Throw IniFileError when the file cannot be read or written (the reason
    // in Portuguese), when a section, key or value holds a line break (it would
    // add lines to the file) or a NUL, when the encoding of the line written
    // cannot hold them, when a section name is blank, has blanks around it or
    // holds "]" (a key: "="), and when the file would not give the value back
    // as given.
    void writeString(const QString& section, const QString& key, const QString& value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    enum class Encoding { Cp1252, Utf8 };
    // One line: its text, its bytes in the file (line end included) and the
    // encoding its text was read in and a write of it uses.
    struct Line {
        QString text;
        QByteArray bytes;
        Encoding encoding = Encoding::Cp1252;
    };
    // The file as read: what precedes the lines (a byte-order mark), the lines,
    // and the line end of new lines (the file's first one; CR LF when it has none).
    struct Content {
        Encoding encoding = Encoding::Cp1252;
        QByteArray head;
        QList<Line> lines;
        QByteArray lineEnd = "\r\n";
        Line newLine(const QString& text) const;
    };

private:
    Content readContent() const;
    QStringList readLines() const;
    // Writes `bytes` as the whole file; `asRead` is what they read as.
    void save(const QByteArray& bytes, const Content& asRead);
    // Writes the lines of `edited`.
    void saveEdited(const Content& edited);
    QString m_path;
};

} // namespace qolt
