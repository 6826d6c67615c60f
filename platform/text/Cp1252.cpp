#include "platform/text/Cp1252.h"

#include <array>

namespace qolt::cp1252 {

namespace {

// Bytes 0x80..0x9F of CP1252; 0 where the code page leaves the byte undefined
// (such bytes decode to the C1 control of the same number, as Windows does).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c && c != 0)
            return 0x80 + i;
    return -1;
}

int storedByte(char16_t c)
{
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0)
        return c;
    return byteFor(c);
}

char byteOfWide(char16_t c)
{
    const int b = byteFor(c);
    return static_cast<char>(b < 0 ? '?' : b);
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    appendEncoded(out, text);
    return out;
}

void appendEncoded(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (QChar ch : text)
        *p++ = byteOf(ch.unicode());
}

QString decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char raw : bytes) {
        auto b = static_cast<unsigned char>(raw);
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

bool canEncode(const QString& text)
{
    for (QChar ch : text)
        if (byteFor(ch.unicode()) < 0)
            return false;
    return true;
}

unsigned faultsOf(QStringView text)
{
    unsigned faults = NoFault;
    for (QChar ch : text)
        faults |= faultOf(ch.unicode());
    return faults;
}

QString printable(const QString& text, QChar replacement, unsigned* faults)
{
    unsigned found = NoFault;
    QString out;
    const qsizetype n = text.size();
    const QChar* in = text.constData();
    qsizetype i = 0;
    while (i < n && faultOf(in[i].unicode()) == NoFault)
        ++i;
    if (i == n) {
        out = text;
    } else {
        out.reserve(n);
        out.append(in, i);
        for (; i < n; ++i) {
            const char16_t c = in[i].unicode();
            const unsigned f = faultOf(c);
            if (f == NoFault) {
                out.append(in[i]);
                continue;
            }
            found |= f;
            out.append(replacement);
            if (QChar::isHighSurrogate(c) && i + 1 < n && in[i + 1].isLowSurrogate())
                ++i; // one character beyond U+FFFF, one replacement
        }
    }
    if (faults)
        *faults = found;
    return out;
}

} // namespace qolt::cp1252
