/*
 * Converts text between QString and a Firebird connection's character set. The constructor maps
 * the set's name to a Qt converter name. For any set but UTF-8 it fills, once, a 256-entry
 * byte-to-UTF-16 table and a reverse table for the high half sorted by code unit. decode() and
 * decodeInto() index the first table, encode() searches the second, and UTF-8 goes straight
 * through Qt's own conversions.
 */
#include "platform/firebird/FbCodec.h"
#include "platform/firebird/FbError.h"

#include <QStringDecoder>
#include <algorithm>

namespace qolt::fb {

QString Codec::qtCodecName(const QString& charset)
{
    const QString cs = charset.trimmed().toUpper();
    if (cs.isEmpty() || cs == QLatin1String("NONE") || cs == QLatin1String("WIN1252"))
        return QStringLiteral("windows-1252");
    if (cs == QLatin1String("UTF8") || cs == QLatin1String("UNICODE_FSS"))
        return QStringLiteral("UTF-8");
    // The digits after "WIN" are kept: "WIN1251" gives mid(3) = "1251", so "windows-1251";
    // likewise "ISO8859_5" becomes "ISO-8859-5".
    if (cs.startsWith(QLatin1String("WIN125")))
        return QStringLiteral("windows-") + cs.mid(3);
    if (cs.startsWith(QLatin1String("ISO8859_")))
        return QStringLiteral("ISO-8859-") + cs.mid(8);
    if (cs == QLatin1String("ASCII"))
        return QStringLiteral("ISO-8859-1");
    return {};
}

Codec::Codec(const QString& charset)
    : m_charset(charset.trimmed().toUpper())
{
    const QString name = qtCodecName(m_charset);
    if (name.isEmpty())
        throw FbError(QStringLiteral("Unsupported connection character set %1").arg(charset));
    // No tables are built for UTF-8: they stay zeroed, and each method tests m_utf8 before using
    // them.
    if (name == QLatin1String("UTF-8")) {
        m_utf8 = true;
        return;
    }
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        throw FbError(QStringLiteral("Unsupported connection character set %1").arg(charset));
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        // Each byte is decoded alone from a fresh state, so a byte that yields anything but
        // exactly one UTF-16 unit is stored as U+FFFD.
        decoder.resetState();
        const QString ch = decoder.decode(QByteArrayView(&byte, 1));
        m_toUnicode[b] = ch.size() == 1 ? ch.at(0).unicode() : char16_t(0xFFFD);
    }
    for (int b = 0x80; b < 0x100; ++b)
        m_fromUnicode[b - 0x80] = {m_toUnicode[b], static_cast<unsigned char>(b)};
    // Pairs sort by code unit and then by byte, so lower_bound with {u, 0} finds the lowest byte
    // for u.
    std::sort(m_fromUnicode.begin(), m_fromUnicode.end());
}

QString Codec::decode(const char* data, int size) const
{
    if (m_utf8)
        return QString::fromUtf8(data, size);
    // One character per byte, so the text has exactly `size` characters.
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (int i = 0; i < size; ++i)
        dst[i] = QChar(m_toUnicode[static_cast<unsigned char>(data[i])]);
    return out;
}

void Codec::decodeInto(const char* data, int size, QString& out) const
{
    if (m_utf8) {
        out = QString::fromUtf8(data, size);
        return;
    }
    // resize() keeps the memory of a text nothing else shares when the new size fits.
    out.resize(size);
    if (size == 0)
        return;
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (int i = 0; i < size; ++i)
        dst[i] = m_toUnicode[static_cast<unsigned char>(data[i])];
}

QByteArray Codec::encode(const QString& text) const
{
    if (m_utf8)
        return text.toUtf8();
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = src[i].unicode();
        // Characters below 0x80 are copied as they are only when the table maps that byte to
        // itself.
        if (u < 0x80 && m_toUnicode[u] == u) {
            dst[i] = static_cast<char>(u);
            continue;
        }
        auto it = std::lower_bound(m_fromUnicode.begin(), m_fromUnicode.end(),
                                   std::pair<char16_t, unsigned char>{u, 0});
        // U+FFFD is refused even when found, because it only marks bytes that decoded to no single
        // character.
        if (it == m_fromUnicode.end() || it->first != u || u == 0xFFFD)
            throw FbError(QStringLiteral("Cannot transliterate character between character sets\n"
                                         "The text \"%1\" holds a character that %2 cannot store")
                              .arg(text, m_charset),
                          gds::TransliterationFailed);
        dst[i] = static_cast<char>(it->second);
    }
    return out;
}

} // namespace qolt::fb
