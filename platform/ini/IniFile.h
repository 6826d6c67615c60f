#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qolt {

// An initialisation file with the semantics of Windows profile files: section
// and key names without regard to case, values taken raw (backslashes are plain
// characters; blanks around a value and one pair of enclosing quotes are
// dropped), section names that hold blanks, dots and '/', CP1252 text with
// CR LF lines (a file that begins with the UTF-8 byte-order mark is read as
// UTF-8). The file is read and decoded once per state of the file on disk (the
// lines are kept, shared by every IniFile of that path, until the file changes);
// every write rewrites the whole file at once, keeping all other lines as they
// were, and only ever starts from the lines it could read.
//
// A file that exists but cannot be read (or is UTF-16) is an error for readers
// and writers alike (IniFileError); a missing file reads as empty.

// The configuration file could not be read or written; the message names it.
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class IniFile {
public:
    // `pathText` may be written the Windows way; it is resolved through LocalPath.
    explicit IniFile(const QString& pathText);

    QString fileName() const { return m_path; }

    // How many times, in this process, a file was read from disk and decoded
    // (every other read is served from the lines kept for its state).
    static qint64 decodeCount();

    QString readString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Throw IniFileError when the file cannot be read or written, and when a
    // section, key or value holds a line break (it would add lines to the file).
    void writeString(const QString& section, const QString& key, const QString& value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    QStringList readLines() const;
    void writeLines(const QStringList& lines);
    QString m_path;
};

} // namespace qolt
