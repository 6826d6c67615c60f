#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

namespace qolt {

// Reads the markup of a datapacket straight from its bytes, piece by piece:
// the start and end of each element with its attributes, nothing of the text
// between them. The bytes are UTF-8 or windows-1252 (the markup is ASCII in
// both); a packet in another encoding is turned into UTF-8 before it gets here.
//
// It checks what makes the XML well formed as far as a datapacket needs it:
// names, quoting, references, nesting, one root, no stray content, no control
// characters; a document type declaration is refused. Any fault throws
// DatabaseError (InvalidXml) saying what and at which byte.
class PacketScanner {
public:
    enum class Encoding { Utf8, Windows1252 };
    // Thrown when bytes taken for UTF-8 are not (the packet is then read again
    // as windows-1252), only when `strictUtf8` was asked for.
    struct NotUtf8 {};

    // `read(max)` gives the next bytes (at most `max`), empty at the end.
    PacketScanner(std::function<QByteArray(qint64)> read, Encoding encoding, bool strictUtf8);

    enum class Token { Start, End, Eof };
    struct Attribute {
        QByteArrayView name;
        QByteArrayView raw;  // between the quotes, as written
        bool plain = true;   // no reference, no line break or tab: the bytes are the value
    };

    // The next start or end of an element (an empty element gives both).
    // Names and attributes stay valid until the next call.
    Token next();
    QByteArrayView name() const { return m_name; }
    const std::vector<Attribute>& attributes() const { return m_attrs; }
    // An attribute's value as text (references resolved, blanks normalised).
    QString text(const Attribute& a) const;
    Encoding encoding() const { return m_encoding; }
    // Text of bytes in the packet's encoding.
    QString decode(QByteArrayView bytes) const;

private:
    [[noreturn]] void fail(const QString& what) const;
    char32_t reference(QByteArrayView name) const;
    bool fill();
    bool need(qsizetype n);
    qsizetype find(char c, qsizetype from);
    qsizetype find(QByteArrayView what, qsizetype from);
    void validateUtf8(bool atEnd);
    void skipBlanks();
    QByteArrayView readName();
    void readStart();
    void readEnd();
    void skipUntil(QByteArrayView end, const char* what);

    std::function<QByteArray(qint64)> m_read;
    Encoding m_encoding;
    bool m_strictUtf8;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qsizetype m_validated = 0;  // bytes of m_buf known to be valid UTF-8
    qint64 m_consumed = 0;      // bytes dropped from the front of m_buf
    bool m_eof = false;

    std::vector<QByteArray> m_open;  // the names of the open elements
    bool m_sawRoot = false;
    bool m_pendingEnd = false;       // the end of an empty element, still to give
    QByteArrayView m_name;
    std::vector<Attribute> m_attrs;
};

} // namespace qolt
