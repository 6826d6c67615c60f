#include "platform/ini/IniFile.h"

#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include "platform/files/FileRead.h"
#include "platform/files/FileWrite.h"
#include "platform/files/ResourceRefusal.h"
#include "platform/files/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>
#include <QHash>
#include <QMutex>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The value the text after "=" gives: without the blanks around it and without
// one pair of enclosing quotes (double or single), as Windows' profile functions read it.
QString valueOf(const QString& written)
{
    QString v = written.trimmed();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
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
    *value = valueOf(line.mid(eq + 1));
    return true;
}

// What is written after "=" for `value` so that it reads back whole: the value
// itself, or, when the reader would drop part of it (blanks at its ends, a
// pair of quotes around it), the value in one pair of double quotes, which
// the reader (ours and Windows' alike) takes away again.
QString writtenValue(const QString& value)
{
    return valueOf(value) == value ? value : u'"' + value + u'"';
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

// The index of the (first) line of `key` in `section`, or -1.
int keyLine(const QStringList& lines, const QString& section, const QString& key)
{
    auto [b, e] = sectionRange(lines, section);
    for (int i = b; b >= 0 && i < e; ++i) {
        QString k, v;
        if (splitEntry(lines[i], &k, &v) && same(k, key))
            return i;
    }
    return -1;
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

struct CachedContent {
    FileState state;
    qint64 readAtNs = 0; // system time when the lines were read
    IniFile::Content content;

    // File times tick in steps of some milliseconds: a file changed again in the
    // same step keeping its size looks unchanged. Lines read less than a second
    // after the file's last change are therefore never trusted.
    bool holds(const FileState& now) const { return now == state && state.modifiedNs + 1000000000 < readAtNs; }
};

QMutex g_cacheMutex;
QHash<QString, CachedContent> g_cache;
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

// False when the file does not exist; throws when it cannot be examined or is
// no regular file (a pipe or a device would block the reader, a folder is no file).
bool stateOf(const QString& path, FileState* state)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw IniFileError(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                               .arg(path, readFailureReason(QFile(path))));
    }
    if (!S_ISREG(st.st_mode))
        throw IniFileError(QStringLiteral("O arquivo de configuração \"%1\" não é um arquivo comum (é uma pasta, "
                                          "um dispositivo ou um canal); substitua-o pelo arquivo de configuração.")
                               .arg(path));
    *state = {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    return true;
}

// Throws when the folder of the missing file `path` cannot be looked into for
// want of open files: LocalPath finds a name written in another case by
// listing the folder, and a folder it could not list may hold the file
// ("Qolt.ini" for "QOLT.INI"); that is no missing file.
void throwWhenFolderUnlisted(const QString& path)
{
    DIR* folder = ::opendir(QFile::encodeName(QFileInfo(path).path()).constData());
    if (folder) {
        ::closedir(folder);
        return;
    }
    const int refusal = errno;
    const QString reason = resourceRefusalReason(refusal);
    if (!reason.isEmpty())
        throw IniFileError(
            QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2").arg(path, reason), refusal);
}

const QByteArray kUtf8Bom = "\xEF\xBB\xBF";

QString decodeLine(IniFile::Encoding encoding, const QByteArray& bytes)
{
    return encoding == IniFile::Encoding::Utf8 ? QString::fromUtf8(bytes) : cp1252::decode(bytes);
}

QByteArray encodeLine(IniFile::Encoding encoding, const QString& text)
{
    return encoding == IniFile::Encoding::Utf8 ? text.toUtf8() : cp1252::encode(text);
}

// How the bytes of one line fit UTF-8.
enum class Utf8Fit {
    Ascii,    // no byte beyond ASCII
    Valid,    // valid UTF-8 with at least one character beyond ASCII
    CutAtEnd, // valid but for its last character, cut short by the end of the bytes
    Invalid,  // a stray continuation byte, an overlong form, a surrogate, a cut character
};

Utf8Fit utf8Fit(const char* data, qsizetype size)
{
    const QByteArrayView bytes(data, size);
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char ch) { return uchar(ch) < 0x80; }))
        return Utf8Fit::Ascii;
    // Qt's decoder refuses what UTF-8 refuses (a stray continuation byte, an
    // overlong form, a surrogate); read whole, it also refuses a character
    // cut by the end, which a decoder waiting for more bytes keeps instead.
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = whole.decode(bytes);
    if (!whole.hasError())
        return Utf8Fit::Valid;
    QStringDecoder waiting(QStringDecoder::Utf8);
    [[maybe_unused]] const QString head = waiting.decode(bytes);
    return waiting.hasError() ? Utf8Fit::Invalid : Utf8Fit::CutAtEnd;
}

// UTF-16 without a byte-order mark: in text of Latin letters every other byte
// is NUL (the odd ones little-endian, the even ones big-endian) and the others
// are not. A stray NUL, or a file of NULs alone, is no such text.
bool looksLikeUtf16(const QByteArray& bytes)
{
    const qsizetype pairs = bytes.size() / 2;
    if (pairs == 0)
        return false;
    qsizetype nulAt[2] = {0, 0};
    for (qsizetype i = 0; i < pairs * 2; ++i)
        if (bytes[i] == '\0')
            ++nulAt[i % 2];
    const auto most = [pairs](qsizetype n) { return n * 2 > pairs; };
    return most(nulAt[0]) != most(nulAt[1]);
}

// One line of the file: where its text ends and where the next line begins.
struct LineSpan {
    qsizetype begin, end, next;
};

// The file's lines, each with its own bytes and line end (CR LF, LF or a lone CR).
// Without a byte-order mark the file is UTF-8 when one of its lines is valid
// UTF-8 holding a character beyond ASCII (as Linux editors save it: Windows-1252
// text with accents is almost never valid UTF-8), else Windows-1252. A line of
// a UTF-8 file that is not UTF-8 is read as Windows-1252 (a line typed in a
// Windows-1252 editor, a stray byte in a comment), or, when the end of the file
// cuts its last character short, as UTF-8 with U+FFFD for that character. Each
// line keeps its bytes and the encoding it was read in, the one a write of it
// uses again (an ASCII line: the file's).
IniFile::Content decodeContent(const QString& path, const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || looksLikeUtf16(bytes))
        throw IniFileError(QStringLiteral("O arquivo de configuração \"%1\" está gravado em UTF-16; "
                                          "grave-o em ANSI (Windows-1252) ou UTF-8.")
                               .arg(path));
    IniFile::Content c;
    qsizetype at = 0;
    if (bytes.startsWith(kUtf8Bom)) {
        c.encoding = IniFile::Encoding::Utf8;
        c.head = kUtf8Bom;
        at = kUtf8Bom.size();
    }
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    QList<LineSpan> spans;
    QList<Utf8Fit> fits;
    while (at < size) {
        const qsizetype end = std::find_if(data + at, data + size, [](char ch) { return ch == '\r' || ch == '\n'; })
                            - data;
        qsizetype next = end;
        if (next < size)
            next += (data[next] == '\r' && next + 1 < size && data[next + 1] == '\n') ? 2 : 1;
        Utf8Fit fit = utf8Fit(data + at, end - at);
        // Only the file's end cuts a character: one cut by a line end is no UTF-8.
        if (fit == Utf8Fit::CutAtEnd && end < size)
            fit = Utf8Fit::Invalid;
        spans.append({at, end, next});
        fits.append(fit);
        if (spans.size() == 1 && next > end) // new lines take the first line's end
            c.lineEnd = bytes.mid(end, next - end);
        at = next;
    }
    if (fits.contains(Utf8Fit::Valid))
        c.encoding = IniFile::Encoding::Utf8;
    c.lines.reserve(spans.size());
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const LineSpan& s = spans[i];
        IniFile::Line line;
        line.bytes = bytes.mid(s.begin, s.next - s.begin);
        line.encoding = c.encoding == IniFile::Encoding::Utf8 && fits[i] == Utf8Fit::Invalid ? IniFile::Encoding::Cp1252
                                                                                            : c.encoding;
        line.text = decodeLine(line.encoding, bytes.mid(s.begin, s.end - s.begin));
        c.lines.append(line);
    }
    return c;
}

QStringList linesOf(const IniFile::Content& content)
{
    QStringList lines;
    lines.reserve(content.lines.size());
    for (const IniFile::Line& l : content.lines)
        lines << l.text;
    return lines;
}

bool holdsLineBreak(const QString& text)
{
    return text.contains('\r') || text.contains('\n');
}

// A name the file gives back as written: not blank, no blanks around it (they
// are dropped when read), and without the character that ends it in its line.
bool readsBackAs(const QString& name, QChar terminator)
{
    return !name.trimmed().isEmpty() && name.trimmed() == name && !name.contains(terminator);
}

// The file's bytes: what precedes the lines and every line's bytes, a last
// line without its line end given one when lines follow it.
QByteArray composed(const IniFile::Content& content)
{
    QByteArray bytes = content.head;
    for (qsizetype i = 0; i < content.lines.size(); ++i) {
        const QByteArray& l = content.lines[i].bytes;
        bytes += l;
        if (i + 1 < content.lines.size() && !l.endsWith('\n') && !l.endsWith('\r'))
            bytes += content.lineEnd;
    }
    return bytes;
}

// Why the file `path` could not be saved, when its folder and the file say it:
// the folder's state as folderRefusalReason() tells it, where a file that
// exists was refused only when it may not be written either (a folder that
// takes no new file still lets it be rewritten in place); a file this user may
// not write, in a folder that takes files (the writer does not replace a file
// this user may not write). Otherwise `writerReason`, the writer's own (a
// full disk).
QString saveRefusal(const QString& path, const QString& writerReason)
{
    const QString folderReason = folderRefusalReason(path, FolderKind::Configuration);
    if (!QFileInfo::exists(path))
        return folderReason.isEmpty() ? writerReason : folderReason;
    // Asked with the rights the program writes with (its effective ones).
    const int fileRefusal =
        ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
    const bool fileRefuses = fileRefusal == EACCES || fileRefusal == EPERM;
    if (folderReason.isEmpty())
        return fileRefuses ? QStringLiteral("não há permissão para gravar no arquivo: permita a este usuário gravar no "
                                            "arquivo e tente de novo.")
                           : writerReason;
    if (fileRefusal == 0)
        return writerReason;
    if (!fileRefuses)
        return folderReason;
    return QStringLiteral("não há permissão para gravar no arquivo nem na pasta \"%1\": permita a este usuário "
                          "gravar no arquivo e tente de novo.")
        .arg(QFileInfo(path).absolutePath());
}

} // namespace

IniFile::IniFile(const QString& pathText) : m_path(LocalPath::resolve(pathText)) {}

qint64 IniFile::decodeCount()
{
    return g_decodes.load();
}

bool IniFile::exists() const
{
    FileState state;
    return stateOf(m_path, &state);
}

IniFile::Content IniFile::readContent() const
{
    FileState state;
    if (!stateOf(m_path, &state)) {
        throwWhenFolderUnlisted(m_path);
        QMutexLocker lock(&g_cacheMutex);
        g_cache.remove(m_path);
        return {};
    }
    {
        QMutexLocker lock(&g_cacheMutex);
        const auto it = g_cache.constFind(m_path);
        if (it != g_cache.constEnd() && it->holds(state))
            return it->content;
    }
    const qint64 readAt = nowNs();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        throw IniFileError(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                               .arg(m_path, readFailureReason(f)),
                           resourceRefusal(f));
    // Only the whole file: a write starts from the lines read, and would
    // drop those a read cut short never gave.
    QByteArray bytes;
    QString unreadable;
    if (!readWhole(f, &bytes, &unreadable))
        throw IniFileError(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                               .arg(m_path, unreadable));
    const Content content = decodeContent(m_path, bytes);
    ++g_decodes;
    // Kept only when the file did not change while it was read.
    FileState after;
    if (stateOf(m_path, &after) && after == state) {
        QMutexLocker lock(&g_cacheMutex);
        g_cache.insert(m_path, {state, readAt, content});
    }
    return content;
}

QStringList IniFile::readLines() const
{
    return linesOf(readContent());
}

IniFile::Line IniFile::Content::newLine(const QString& text) const
{
    return {text, encodeLine(encoding, text) + lineEnd, encoding};
}

void IniFile::save(const QByteArray& bytes, const Content& asRead)
{
    QString reason;
    // A folder where no new file may be made still lets its existing file be rewritten.
    if (!WholeFile::save(m_path, bytes, &reason, WholeFile::InPlace::WhenNoNewFileFits))
        throw IniFileError(QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\": %2")
                               .arg(m_path, saveRefusal(m_path, reason)));
    FileState state;
    const qint64 writtenAt = nowNs();
    QMutexLocker lock(&g_cacheMutex);
    if (stateOf(m_path, &state))
        g_cache.insert(m_path, {state, writtenAt, asRead});
    else
        g_cache.remove(m_path);
}

void IniFile::saveEdited(const Content& edited)
{
    const QByteArray bytes = composed(edited);
    save(bytes, decodeContent(m_path, bytes));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QStringList lines = readLines();
    QString k, v;
    const int at = keyLine(lines, section, key);
    return at >= 0 && splitEntry(lines[at], &k, &v) ? v : defaultValue;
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
    // Windows' profile functions, with which the other modules of the system
    // read the file, end a text at its first NUL.
    // (The message shows a NUL of a name as the symbol for it: a NUL would end the message too.)
    const QChar nul(u'\0');
    if (section.contains(nul) || key.contains(nul) || value.contains(nul))
        throw IniFileError(QStringLiteral("O valor de \"%1\" da seção [%2] contém um caractere nulo (byte 0) e não "
                                          "pode ser gravado em \"%3\": os outros módulos do sistema o leriam só até "
                                          "ali.")
                               .arg(QString(key).replace(nul, u'\u2400'), QString(section).replace(nul, u'\u2400'),
                                    m_path));
    // A section or key the file would give back under another name (or not at
    // all) would be added again at every write.
    if (!readsBackAs(section, QLatin1Char(']')))
        throw IniFileError(QStringLiteral("O nome de seção \"[%1]\" não pode ser gravado em \"%2\": um nome de "
                                          "seção não pode ser vazio, começar ou terminar em branco nem conter \"]\".")
                               .arg(section, m_path));
    if (!readsBackAs(key, QLatin1Char('=')))
        throw IniFileError(QStringLiteral("O nome de chave \"%1\" da seção [%2] não pode ser gravado em \"%3\": um "
                                          "nome de chave não pode ser vazio, começar ou terminar em branco nem "
                                          "conter \"=\".")
                               .arg(key, section, m_path));
    Content content = readContent();
    QList<Line>& lines = content.lines;
    const QStringList texts = linesOf(content);
    // Only the key's own line is written, in the encoding it was read in; a
    // new line is in the file's encoding.
    const auto refuseUnless = [&](Encoding encoding, const QString& text) {
        if (encoding == Encoding::Utf8 || cp1252::canEncode(text))
            return;
        const QString where = content.encoding == Encoding::Cp1252
                                ? QStringLiteral("o arquivo de configuração \"%1\", gravado em ANSI (Windows-1252),")
                                : QStringLiteral("a linha dessa chave no arquivo de configuração \"%1\", gravada em "
                                                 "ANSI (Windows-1252),");
        throw IniFileError(QStringLiteral("O valor de \"%1\" da seção [%2] contém caracteres que %3 não comporta: "
                                          "\"%4\". Nada foi gravado.")
                               .arg(key, section, where.arg(m_path), value));
    };
    const int at = keyLine(texts, section, key);
    if (at >= 0) {
        QString k, v;
        splitEntry(texts[at], &k, &v);
        const QString text = k + '=' + writtenValue(value);
        Line& line = lines[at];
        refuseUnless(line.encoding, text);
        // The line keeps its own line end (none when it is the last without one).
        const qsizetype ending = line.bytes.endsWith("\r\n")                               ? 2
                               : (line.bytes.endsWith('\n') || line.bytes.endsWith('\r')) ? 1
                                                                                         : 0;
        line = {text, encodeLine(line.encoding, text) + line.bytes.right(ending), line.encoding};
    } else {
        const QString text = key + '=' + writtenValue(value);
        auto [b, e] = sectionRange(texts, section);
        if (b < 0) {
            const QString header = '[' + section + ']';
            refuseUnless(content.encoding, header + text);
            if (!texts.isEmpty() && !texts.back().trimmed().isEmpty())
                lines << content.newLine(QString());
            lines << content.newLine(header) << content.newLine(text);
        } else {
            refuseUnless(content.encoding, text);
            int end = e;
            while (end > b && texts[end - 1].trimmed().isEmpty())
                --end;
            lines.insert(end, content.newLine(text));
        }
    }
    // What a reader of the new file would get: the value as given, or nothing is written.
    const QByteArray bytes = composed(content);
    const Content written = decodeContent(m_path, bytes);
    const QStringList back = linesOf(written);
    QString k, readBack;
    const int found = keyLine(back, section, key);
    if (found < 0 || !splitEntry(back[found], &k, &readBack))
        throw IniFileError(QStringLiteral("A chave \"%1\" da seção [%2] não pode ser gravada em \"%3\": o arquivo, "
                                          "lido de volta, não a traria. Nada foi gravado.")
                               .arg(key, section, m_path));
    if (readBack != value)
        throw IniFileError(QStringLiteral("O valor \"%1\" de \"%2\" da seção [%3] não pode ser gravado em \"%4\": "
                                          "seria lido de volta como \"%5\". Nada foi gravado.")
                               .arg(value, key, section, m_path, readBack));
    save(bytes, written);
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Content content = readContent();
    const int at = keyLine(linesOf(content), section, key);
    if (at < 0)
        return;
    content.lines.removeAt(at);
    saveEdited(content);
}

void IniFile::eraseSection(const QString& section)
{
    Content content = readContent();
    auto [b, e] = sectionRange(linesOf(content), section);
    if (b < 0)
        return;
    content.lines.erase(content.lines.begin() + (b - 1), content.lines.begin() + e);
    saveEdited(content);
}

} // namespace qolt
