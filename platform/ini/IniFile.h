#pragma once
#include <QString>
#include <QStringList>

namespace qolt {

// An initialisation file with the semantics of Windows profile files: section
// and key names without regard to case, values taken raw (backslashes are plain
// characters; blanks around a value and one pair of enclosing quotes are
// dropped), section names that hold blanks, dots and '/', CP1252 text with
// CR LF lines. Every read goes to the file and every write rewrites the file at
// once, keeping all other lines as they were.
class IniFile {
public:
    // `pathText` may be written the Windows way; it is resolved through LocalPath.
    explicit IniFile(const QString& pathText);

    QString fileName() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Throws std::runtime_error when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    QStringList readLines() const;
    void writeLines(const QStringList& lines);
    QString m_path;
};

} // namespace qolt
