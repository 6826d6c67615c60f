#pragma once
#include <QByteArray>
#include <QString>

namespace qolt::cp1252 {

// Windows code page 1252, the single-byte text of the court's files and of the
// configuration file. The bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) decode to the C1 control of the same number, as Windows does, and no
// character encodes to them: a character without a byte becomes '?'.
QByteArray encode(const QString& text);
// Appends the bytes of `text` to `out`, growing it once by the text's length.
void appendEncoded(QByteArray& out, QStringView text);
QString decode(const QByteArray& bytes);
// The byte of `c`, or -1 where the code page has none.
int byteFor(char16_t c);
// The byte of one character ('?' where the code page has none).
char byteOfWide(char16_t c);
inline char byteOf(char16_t c)
{
    return c < 0x80 ? static_cast<char>(c) : byteOfWide(c);
}
// True when every character of `text` has a CP1252 byte.
bool canEncode(const QString& text);
// How the database orders a character of a WIN1252 column: by its byte, an
// undefined byte (read back as its C1 control) by its own number.
int storedByte(char16_t c);

// What keeps a character out of a text file the court reads.
enum Fault : unsigned {
    NoFault = 0,
    Control = 1,      // a control character (below 0x20, the tab included, and DEL)
    NotInCodePage = 2 // no byte of the code page (an undefined byte's C1 control, an emoji, a CJK letter)
};
// The fault of one UTF-16 unit (half of a surrogate pair is NotInCodePage).
inline unsigned faultOf(char16_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return NoFault;
    if (c < 0x20 || c == 0x7F)
        return Control;
    return byteFor(c) < 0 ? NotInCodePage : NoFault;
}
// The faults of the characters of `text`, or'ed (NoFault for a plain text: one scan).
unsigned faultsOf(QStringView text);
// `text` with every character that has a fault made `replacement` (a surrogate
// pair, one character, gives one); `faults`, when given, receives the faults found.
QString printable(const QString& text, QChar replacement = QLatin1Char(' '), unsigned* faults = nullptr);

} // namespace qolt::cp1252
