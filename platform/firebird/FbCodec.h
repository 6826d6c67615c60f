#pragma once
#include <QByteArray>
#include <QString>
#include <array>

namespace qolt::fb {

// Text conversion between QString and the connection's character set.
// Single-byte sets (WIN1252 and relatives, ISO8859_x, NONE) use a byte table
// built once, so decoding thousands of rows costs no converter look-ups.
// Columns without a character set (NONE) are read with the connection's set.
class Codec {
public:
    // `charset` is the Firebird name ("WIN1252", "UTF8", "NONE", ...).
    explicit Codec(const QString& charset = QStringLiteral("WIN1252"));

    const QString& charset() const { return m_charset; }
    QString decode(const char* data, int size) const;
    QString decode(const QByteArray& bytes) const { return decode(bytes.constData(), int(bytes.size())); }
    // decode() into `out`, reusing its memory when nothing else shares it.
    void decodeInto(const char* data, int size, QString& out) const;
    // Throws FbError (transliteration failed) when `text` holds a character the
    // set cannot represent, instead of storing a substitute.
    QByteArray encode(const QString& text) const;
    // Bytes per character of the set (for column sizes).
    int maxBytesPerChar() const { return m_utf8 ? 4 : 1; }

    // The Qt converter name for a Firebird character set name; empty when unknown.
    static QString qtCodecName(const QString& charset);

private:
    QString m_charset;
    bool m_utf8 = false;
    std::array<char16_t, 256> m_toUnicode{};
    // Reverse table for the 0x80..0xFF range: unicode -> byte, sorted by unicode.
    std::array<std::pair<char16_t, unsigned char>, 128> m_fromUnicode{};
};

} // namespace qolt::fb
