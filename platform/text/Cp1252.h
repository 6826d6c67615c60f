#pragma once
#include <QByteArray>
#include <QString>

namespace qolt::cp1252 {

// Windows code page 1252, the single-byte text of the court's files and of the
// configuration file. Characters it cannot hold become '?'.
QByteArray encode(const QString& text);
// Appends the bytes of `text` to `out`, growing it once by the text's length.
void appendEncoded(QByteArray& out, QStringView text);
QString decode(const QByteArray& bytes);
// The byte of one character ('?' where the code page has none).
char byteOfWide(char16_t c);
inline char byteOf(char16_t c)
{
    return c < 0x80 ? static_cast<char>(c) : byteOfWide(c);
}
// True when every character of `text` has a CP1252 byte.
bool canEncode(const QString& text);

} // namespace qolt::cp1252
