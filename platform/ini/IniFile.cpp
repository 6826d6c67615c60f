#include "platform/ini/IniFile.h"

#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace qolt {

namespace {

// "[name]" -> name, or a null string when the line is no section header.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith('[')) {
        const qsizetype close = t.indexOf(']');
        if (close > 0)
            return t.mid(1, close - 1).trimmed();
    }
    return QString();
}

bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(';') || t.isEmpty();
}

// Splits "key=value"; false for lines without '='.
bool splitEntry(const QString& line, QString* key, QString* value)
{
    if (isComment(line))
        return false;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    *value = v;
    return true;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the section's body; begin = -1 when absent.
std::pair<int, int> sectionRange(const QStringList& lines, const QString& section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString s = sectionOf(lines[i]);
        if (!s.isNull() && same(s, section)) {
            int end = i + 1;
            while (end < lines.size() && sectionOf(lines[end]).isNull())
                ++end;
            return {i + 1, end};
        }
    }
    return {-1, -1};
}

} // namespace

IniFile::IniFile(const QString& pathText) : m_path(LocalPath::resolve(pathText)) {}

QStringList IniFile::readLines() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = cp1252::decode(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace('\r', '\n');
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

void IniFile::writeLines(const QStringList& lines)
{
    QSaveFile f(m_path);
    // A folder where no new file may be made still lets its existing file be rewritten.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("Cannot write " + m_path).toStdString());
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += cp1252::encode(l) + "\r\n";
    f.write(bytes);
    if (!f.commit())
        throw std::runtime_error(("Cannot write " + m_path).toStdString());
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QStringList lines = readLines();
    auto [b, e] = sectionRange(lines, section);
    for (int i = b; b >= 0 && i < e; ++i) {
        QString k, v;
        if (splitEntry(lines[i], &k, &v) && same(k, key))
            return v;
    }
    return defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return keys(section).contains(key, Qt::CaseInsensitive);
}

bool IniFile::sectionExists(const QString& section) const
{
    return sectionRange(readLines(), section).first >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const QString& l : readLines()) {
        const QString s = sectionOf(l);
        if (!s.isNull())
            out << s;
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    const QStringList lines = readLines();
    QStringList out;
    auto [b, e] = sectionRange(lines, section);
    for (int i = b; b >= 0 && i < e; ++i) {
        QString k, v;
        if (splitEntry(lines[i], &k, &v))
            out << k;
    }
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = readLines();
    auto [b, e] = sectionRange(lines, section);
    const QString entry = key + '=' + value;
    if (b < 0) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines << QString();
        lines << '[' + section + ']' << entry;
    } else {
        bool done = false;
        for (int i = b; i < e; ++i) {
            QString k, v;
            if (splitEntry(lines[i], &k, &v) && same(k, key)) {
                lines[i] = k + '=' + value;
                done = true;
                break;
            }
        }
        if (!done) {
            int at = e;
            while (at > b && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    writeLines(lines);
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    QStringList lines = readLines();
    auto [b, e] = sectionRange(lines, section);
    for (int i = b; b >= 0 && i < e; ++i) {
        QString k, v;
        if (splitEntry(lines[i], &k, &v) && same(k, key)) {
            lines.removeAt(i);
            writeLines(lines);
            return;
        }
    }
}

void IniFile::eraseSection(const QString& section)
{
    QStringList lines = readLines();
    auto [b, e] = sectionRange(lines, section);
    if (b < 0)
        return;
    lines.erase(lines.begin() + (b - 1), lines.begin() + e);
    writeLines(lines);
}

} // namespace qolt
