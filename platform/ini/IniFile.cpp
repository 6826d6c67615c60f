#include "platform/ini/IniFile.h"

#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include "platform/files/WholeFile.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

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

// What identifies one state of a file on disk: a rewrite (ours is a rename
// over the old file) or an edit changes at least one of these.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileState&) const = default;
};

struct CachedLines {
    FileState state;
    qint64 readAtNs = 0; // system time when the lines were read
    QStringList lines;

    // File times tick in steps of some milliseconds: a file changed again in the
    // same step keeping its size looks unchanged. Lines read less than a second
    // after the file's last change are therefore never trusted.
    bool holds(const FileState& now) const { return now == state && state.modifiedNs + 1000000000 < readAtNs; }
};

QMutex g_cacheMutex;
QHash<QString, CachedLines> g_cache;
std::atomic<qint64> g_decodes{0};

qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 nowNs()
{
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

// False when the file does not exist; throws when it cannot be examined.
bool stateOf(const QString& path, FileState* state)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw IniFileError(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                               .arg(path, QString::fromLocal8Bit(strerror(errno))));
    }
    *state = {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    return true;
}

QStringList decodeLines(const QString& path, const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throw IniFileError(QStringLiteral("O arquivo de configuração \"%1\" está gravado em UTF-16; "
                                          "grave-o em ANSI (Windows-1252) ou UTF-8.")
                               .arg(path));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = cp1252::decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace('\r', '\n');
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

bool holdsLineBreak(const QString& text)
{
    return text.contains('\r') || text.contains('\n');
}

} // namespace

IniFile::IniFile(const QString& pathText) : m_path(LocalPath::resolve(pathText)) {}

qint64 IniFile::decodeCount()
{
    return g_decodes.load();
}

QStringList IniFile::readLines() const
{
    FileState state;
    if (!stateOf(m_path, &state)) {
        QMutexLocker lock(&g_cacheMutex);
        g_cache.remove(m_path);
        return {};
    }
    {
        QMutexLocker lock(&g_cacheMutex);
        const auto it = g_cache.constFind(m_path);
        if (it != g_cache.constEnd() && it->holds(state))
            return it->lines;
    }
    const qint64 readAt = nowNs();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        throw IniFileError(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                               .arg(m_path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw IniFileError(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                               .arg(m_path, f.errorString()));
    const QStringList lines = decodeLines(m_path, bytes);
    ++g_decodes;
    // Kept only when the file did not change while it was read.
    FileState after;
    if (stateOf(m_path, &after) && after == state) {
        QMutexLocker lock(&g_cacheMutex);
        g_cache.insert(m_path, {state, readAt, lines});
    }
    return lines;
}

void IniFile::writeLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += cp1252::encode(l) + "\r\n";
    QString reason;
    // A folder where no new file may be made still lets its existing file be rewritten.
    if (!WholeFile::save(m_path, bytes, &reason, WholeFile::InPlace::WhenNoNewFileFits))
        throw IniFileError(QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\": %2")
                               .arg(m_path, reason));
    FileState state;
    const qint64 writtenAt = nowNs();
    QMutexLocker lock(&g_cacheMutex);
    if (stateOf(m_path, &state))
        g_cache.insert(m_path, {state, writtenAt, lines});
    else
        g_cache.remove(m_path);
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
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value))
        throw IniFileError(QStringLiteral("O valor de \"%1\" da seção [%2] contém uma quebra de linha e não pode "
                                          "ser gravado em \"%3\".")
                               .arg(key, section, m_path));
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
