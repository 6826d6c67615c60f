#include "platform/dataset/PacketScanner.h"
#include "platform/dataset/DataErrors.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace qolt {

namespace {

constexpr qint64 kPiece = 1 << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A byte that ends a name.
bool endsName(char c)
{
    return isBlank(c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'' || c == '?';
}

// The control characters XML does not allow, as bytes.
bool isForbiddenControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && c != '\t' && c != '\r' && c != '\n';
}

// windows-1252 decoded byte by byte, once, by the same decoder the rest of the
// program uses.
const std::array<char16_t, 256>& windows1252Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            QStringDecoder dec("windows-1252");
            const char byte = char(b);
            const QString s = dec.decode(QByteArrayView(&byte, 1));
            t[size_t(b)] = s.isEmpty() ? char16_t(0xFFFD) : char16_t(s.at(0).unicode());
        }
        return t;
    }();
    return table;
}

// Length of the valid UTF-8 sequence at p (0: invalid; -1: cut short by `end`).
int utf8Sequence(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
    int n;
    unsigned min;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < n) {
        for (const unsigned char* q = p + 1; q < end; ++q)
            if ((*q & 0xC0) != 0x80)
                return 0;
        return -1;
    }
    unsigned cp = c & (0xFF >> (n + 1));
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

PacketScanner::PacketScanner(std::function<QByteArray(qint64)> read, Encoding encoding, bool strictUtf8)
    : m_read(std::move(read)), m_encoding(encoding), m_strictUtf8(strictUtf8 && encoding == Encoding::Utf8)
{
}

void PacketScanner::fail(const QString& what) const
{
    raiseDatabaseError(dberr::InvalidXml, QStringLiteral("%1 (byte %2)").arg(what).arg(m_consumed + m_pos + 1));
}

bool PacketScanner::fill()
{
    if (m_eof)
        return false;
    const QByteArray piece = m_read(kPiece);
    if (piece.isEmpty()) {
        m_eof = true;
        validateUtf8(true);
        return false;
    }
    m_buf += piece;
    validateUtf8(false);
    return true;
}

// Checks the UTF-8 of the bytes added; a sequence cut at the end of the piece
// is checked when the rest has come.
void PacketScanner::validateUtf8(bool atEnd)
{
    if (!m_strictUtf8)
        return;
    const auto* base = reinterpret_cast<const unsigned char*>(m_buf.constData());
    const unsigned char* p = base + m_validated;
    const unsigned char* end = base + m_buf.size();
    while (p < end) {
        // Eight ASCII bytes at a time.
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const int n = utf8Sequence(p, end);
        if (n == 0 || (n < 0 && atEnd))
            throw NotUtf8{};
        if (n < 0)
            break;
        p += n;
    }
    m_validated = p - base;
}

bool PacketScanner::need(qsizetype n)
{
    while (m_buf.size() - m_pos < n)
        if (!fill())
            return false;
    return true;
}

qsizetype PacketScanner::find(char c, qsizetype from)
{
    for (;;) {
        const qsizetype at = m_buf.indexOf(c, from);
        if (at >= 0)
            return at;
        from = m_buf.size();
        if (!fill())
            return -1;
    }
}

qsizetype PacketScanner::find(QByteArrayView what, qsizetype from)
{
    for (;;) {
        const qsizetype at = m_buf.indexOf(what, from);
        if (at >= 0)
            return at;
        from = qMax(from, m_buf.size() - what.size() + 1);
        if (!fill())
            return -1;
    }
}

void PacketScanner::skipBlanks()
{
    for (;;) {
        while (m_pos < m_buf.size() && isBlank(m_buf.at(m_pos)))
            ++m_pos;
        if (m_pos < m_buf.size() || !fill())
            return;
    }
}

void PacketScanner::skipUntil(QByteArrayView end, const char* what)
{
    const qsizetype at = find(end, m_pos);
    if (at < 0)
        fail(QStringLiteral("fim do pacote dentro de %1").arg(QLatin1String(what)));
    m_pos = at + end.size();
}

// A name at m_pos; the view holds until the buffer grows.
QByteArrayView PacketScanner::readName()
{
    const qsizetype start = m_pos;
    for (;;) {
        while (m_pos < m_buf.size() && !endsName(m_buf.at(m_pos))) {
            if (isForbiddenControl(m_buf.at(m_pos)))
                fail(QStringLiteral("caractere de controle num nome"));
            ++m_pos;
        }
        if (m_pos < m_buf.size() || !fill())
            break;
    }
    if (m_pos == start)
        fail(QStringLiteral("nome esperado"));
    const char first = m_buf.at(start);
    if ((first >= '0' && first <= '9') || first == '-' || first == '.')
        fail(QStringLiteral("nome inválido"));
    return QByteArrayView(m_buf.constData() + start, m_pos - start);
}

PacketScanner::Token PacketScanner::next()
{
    m_attrs.clear();
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return Token::End;
    }
    // Bytes already read are dropped now and then; names and attributes of the
    // last token pointed into them.
    if (m_pos >= kPiece) {
        m_buf.remove(0, m_pos);
        m_consumed += m_pos;
        m_validated -= m_pos;
        m_pos = 0;
    }
    for (;;) {
        // Text up to the next markup: blanks outside the root, anything but
        // control characters inside it.
        for (;;) {
            while (m_pos < m_buf.size() && m_buf.at(m_pos) != '<') {
                const char c = m_buf.at(m_pos);
                if (isForbiddenControl(c))
                    fail(QStringLiteral("caractere de controle no texto"));
                if (m_open.empty() && !isBlank(c))
                    fail(m_sawRoot ? QStringLiteral("conteúdo depois do elemento raiz")
                                   : QStringLiteral("conteúdo antes do elemento raiz"));
                ++m_pos;
            }
            if (m_pos < m_buf.size() || !fill())
                break;
        }
        if (m_pos >= m_buf.size()) {
            if (!m_open.empty())
                fail(QStringLiteral("fim prematuro do pacote: elemento %1 não fechado")
                         .arg(QString::fromLatin1(m_open.back())));
            if (!m_sawRoot)
                fail(QStringLiteral("o pacote não tem elemento raiz"));
            return Token::Eof;
        }
        if (!need(2))
            fail(QStringLiteral("fim prematuro do pacote"));
        const char c = m_buf.at(m_pos + 1);
        if (c == '?') {
            m_pos += 2;
            skipUntil("?>", "uma instrução de processamento");
        } else if (c == '!') {
            need(9);
            const QByteArrayView rest = QByteArrayView(m_buf).sliced(m_pos);
            if (rest.startsWith("<!--")) {
                m_pos += 4;
                skipUntil("-->", "um comentário");
            } else if (rest.startsWith("<![CDATA[")) {
                if (m_open.empty())
                    fail(QStringLiteral("seção CDATA fora do elemento raiz"));
                m_pos += 9;
                skipUntil("]]>", "uma seção CDATA");
            } else {
                fail(QStringLiteral("declaração não aceita num pacote de dados"));
            }
        } else if (c == '/') {
            readEnd();
            return Token::End;
        } else {
            readStart();
            return Token::Start;
        }
    }
}

void PacketScanner::readEnd()
{
    m_pos += 2;
    const QByteArrayView name = readName();
    if (m_open.empty() || QByteArrayView(m_open.back()) != name)
        fail(QStringLiteral("fechamento de %1 sem abertura").arg(QString::fromLatin1(name)));
    const qsizetype nameAt = m_pos - name.size();
    skipBlanks();
    if (m_pos >= m_buf.size() || m_buf.at(m_pos) != '>')
        fail(QStringLiteral("'>' esperado"));
    ++m_pos;
    m_name = QByteArrayView(m_buf.constData() + nameAt, name.size());
    m_open.pop_back();
}

// A start tag with its attributes. Positions are kept as offsets while the
// tag is read (reading may move the buffer), and made views at the end.
void PacketScanner::readStart()
{
    if (m_open.empty() && m_sawRoot)
        fail(QStringLiteral("conteúdo depois do elemento raiz"));
    ++m_pos;
    const qsizetype nameAt = m_pos;
    const qsizetype nameLength = readName().size();
    struct Offsets {
        qsizetype name, nameLength, value, valueLength;
        bool plain;
    };
    std::vector<Offsets> found;
    bool empty = false;
    for (;;) {
        const qsizetype before = m_pos;
        skipBlanks();
        if (m_pos >= m_buf.size())
            fail(QStringLiteral("fim prematuro do pacote"));
        const char c = m_buf.at(m_pos);
        if (c == '>') {
            ++m_pos;
            break;
        }
        if (c == '/') {
            if (!need(2) || m_buf.at(m_pos + 1) != '>')
                fail(QStringLiteral("'/>' esperado"));
            m_pos += 2;
            empty = true;
            break;
        }
        if (m_pos == before)
            fail(QStringLiteral("espaço esperado antes do atributo"));
        Offsets o{};
        o.name = m_pos;
        o.nameLength = readName().size();
        skipBlanks();
        if (m_pos >= m_buf.size() || m_buf.at(m_pos) != '=')
            fail(QStringLiteral("'=' esperado depois do atributo"));
        ++m_pos;
        skipBlanks();
        if (m_pos >= m_buf.size() || (m_buf.at(m_pos) != '"' && m_buf.at(m_pos) != '\''))
            fail(QStringLiteral("valor de atributo sem aspas"));
        const char quote = m_buf.at(m_pos);
        o.value = ++m_pos;
        const qsizetype close = find(quote, m_pos);
        if (close < 0)
            fail(QStringLiteral("fim prematuro do pacote dentro de um atributo"));
        o.plain = true;
        for (qsizetype i = o.value; i < close; ++i) {
            const char b = m_buf.at(i);
            if (b == '<')
                fail(QStringLiteral("'<' dentro de um atributo"));
            if (isForbiddenControl(b))
                fail(QStringLiteral("caractere de controle num atributo"));
            if (b == '&' || b == '\t' || b == '\r' || b == '\n')
                o.plain = false;
        }
        o.valueLength = close - o.value;
        m_pos = close + 1;
        for (const Offsets& other : found)
            if (other.nameLength == o.nameLength
                && std::memcmp(m_buf.constData() + other.name, m_buf.constData() + o.name, size_t(o.nameLength)) == 0)
                fail(QStringLiteral("atributo repetido"));
        found.push_back(o);
    }
    m_name = QByteArrayView(m_buf.constData() + nameAt, nameLength);
    for (const Offsets& o : found) {
        Attribute a;
        a.name = QByteArrayView(m_buf.constData() + o.name, o.nameLength);
        a.raw = QByteArrayView(m_buf.constData() + o.value, o.valueLength);
        a.plain = o.plain;
        if (!a.plain)
            text(a);  // a faulty reference is the packet's fault, found here
        m_attrs.push_back(a);
    }
    m_sawRoot = true;
    if (empty)
        m_pendingEnd = true;
    else
        m_open.emplace_back(m_name.toByteArray());
}

QString PacketScanner::decode(QByteArrayView b) const
{
    if (m_encoding == Encoding::Utf8)
        return QString::fromUtf8(b);
    const auto& table = windows1252Table();
    QString s(b.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < b.size(); ++i)
        out[i] = QChar(table[static_cast<unsigned char>(b.at(i))]);
    return s;
}

// The character a reference ("lt", "#233", "#xE9") names.
char32_t PacketScanner::reference(QByteArrayView name) const
{
    if (name == "lt")
        return U'<';
    if (name == "gt")
        return U'>';
    if (name == "amp")
        return U'&';
    if (name == "quot")
        return U'"';
    if (name == "apos")
        return U'\'';
    if (!name.startsWith('#'))
        fail(QStringLiteral("entidade desconhecida &%1;").arg(QString::fromLatin1(name)));
    bool ok = false;
    const uint code = name.startsWith("#x") ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        fail(QStringLiteral("referência de caractere inválida &%1;").arg(QString::fromLatin1(name)));
    return char32_t(code);
}

QString PacketScanner::text(const Attribute& a) const
{
    if (a.plain)
        return decode(a.raw);
    // Runs of bytes between references, each decoded whole; a line end (CR LF,
    // or a CR alone), a line feed or a tab is one blank, as XML reads it.
    QString out;
    QByteArray run;
    const QByteArrayView raw = a.raw;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\r') {
            if (i + 1 < raw.size() && raw.at(i + 1) == '\n')
                ++i;
            run += ' ';
        } else if (c == '\n' || c == '\t') {
            run += ' ';
        } else if (c != '&') {
            run += c;
        } else {
            const qsizetype semi = raw.indexOf(';', i);
            if (semi < 0)
                fail(QStringLiteral("referência sem ';' num atributo"));
            const char32_t cp = reference(raw.sliced(i + 1, semi - i - 1));
            out += decode(run);
            run.clear();
            out += QString::fromUcs4(&cp, 1);
            i = semi;
        }
    }
    out += decode(run);
    return out;
}

} // namespace qolt
