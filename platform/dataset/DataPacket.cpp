// The client-dataset XML datapacket:
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD attrname="CODIGO" fieldtype="string" WIDTH="20" required="true"/>...
//   </FIELDS><PARAMS/></METADATA>
//   <ROWDATA><ROW CODIGO="..." .../>...</ROWDATA></DATAPACKET>
// A NULL value is an absent attribute; an empty text is an empty attribute.
// Values: integers and decimals with '.', dates yyyymmdd, date-times
// yyyymmddThh:nn:ssmmm, times hh:nn:ssmmm, booleans TRUE/FALSE, memos and
// blobs base64 ("bin.hex" with SUBTYPE "Text" for single-byte memo text,
// "WideText" for UTF-16LE, "Binary" for blobs).
//
// Written: UTF-8 with the declaration above, current rows only (the change
// log merged into the packet). Read: the declared encoding (ISO-8859-1 read
// as windows-1252, its superset on Windows); without a declaration UTF-8 when
// the bytes are valid UTF-8, else windows-1252. ROW attribute RowState (1
// original, 2 deleted, 4 inserted, 8 modified) rebuilds the change log.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/FieldValue.h"
#include "platform/dataset/PacketScanner.h"
#include "platform/files/FileRead.h"
#include "platform/files/WholeFile.h"
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <exception>
#include <memory>
#include <vector>

namespace qolt {

using sql::FieldKind;

namespace {

const char* kWindows1252 = "windows-1252";

QString decodeWindows1252(const QByteArray& bytes)
{
    QStringDecoder dec(kWindows1252);
    return dec.decode(bytes);
}

bool encodableIn1252(const QString& s)
{
    QStringEncoder enc(kWindows1252);
    const QByteArray b = enc.encode(s);
    return !enc.hasError() && decodeWindows1252(b) == s;
}

// The raw bytes of a packet, read in pieces: a packet file is never held
// whole in memory, nor its decoded text.
class PacketBytes {
public:
    virtual ~PacketBytes() = default;
    // The next bytes (at most `max`); empty at the end.
    virtual QByteArray read(qint64 max) = 0;
    virtual void rewind() = 0;
};

class BytesOfArray : public PacketBytes {
public:
    explicit BytesOfArray(const QByteArray& bytes) : m_bytes(bytes) {}
    QByteArray read(qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_bytes.size()) - m_pos);
        const QByteArray out = m_bytes.mid(m_pos, n);
        m_pos += n;
        return out;
    }
    void rewind() override { m_pos = 0; }

private:
    const QByteArray& m_bytes;
    qint64 m_pos = 0;
};

// A file's bytes, as many as its size says when it is opened (as readWhole()
// reads a whole file; to the end of its reads when the system tells no size):
// a read the disk refuses after any number of bytes, or reads that end before
// that size (the file cut while it was read), are the file that could not be
// read, never a packet cut short.
class BytesOfFile : public PacketBytes {
public:
    explicit BytesOfFile(QFile& file) : m_file(file), m_size(file.size()) {}
    QByteArray read(qint64 max) override
    {
        if (m_size > 0)
            max = qMin(max, m_size - m_pos);
        if (max <= 0)
            return {};
        const QByteArray out = m_file.read(max);
        if (out.isEmpty() && m_file.error() != QFileDevice::NoError)
            unreadable(readFailureReason(m_file));
        if (out.isEmpty() && m_pos < m_size)
            unreadable(endedEarlyReason(m_pos, m_size));
        m_pos += out.size();
        return out;
    }
    void rewind() override
    {
        if (!m_file.seek(0))
            unreadable(readFailureReason(m_file));
        m_pos = 0;
    }
    // True once the file could not be read (and said so).
    bool failed() const { return m_failed; }

private:
    [[noreturn]] void unreadable(const QString& reason)
    {
        m_failed = true;
        raiseDatabaseError(dberr::CannotOpenFile, m_file.fileName(), reason);
    }

    QFile& m_file;
    const qint64 m_size;
    qint64 m_pos = 0;
    bool m_failed = false;
};

// How the packet's bytes are decoded, as described at the top.
struct PacketEncoding {
    enum class Kind { Utf8, Utf8Else1252, Windows1252, Utf16LE, Utf16BE, Named };
    Kind kind = Kind::Utf8Else1252;
    QByteArray name;   // Named
    int skip = 0;      // bytes of a byte-order mark
};

PacketEncoding packetEncoding(const QByteArray& raw)
{
    using Kind = PacketEncoding::Kind;
    if (raw.startsWith("\xEF\xBB\xBF"))
        return {Kind::Utf8, {}, 3};
    if (raw.startsWith("\xFF\xFE"))
        return {Kind::Utf16LE, {}, 2};
    if (raw.startsWith("\xFE\xFF"))
        return {Kind::Utf16BE, {}, 2};
    QByteArray encoding;
    const QByteArray head = raw.left(200).trimmed();
    if (head.startsWith("<?xml")) {
        const int end = int(head.indexOf("?>"));
        static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
        const auto m = re.match(QString::fromLatin1(head.left(end < 0 ? head.size() : end)));
        if (m.hasMatch())
            encoding = m.captured(1).trimmed().toLower().toLatin1();
    }
    const bool singleByte = encoding == "iso-8859-1" || encoding == "latin1" || encoding == "iso8859-1"
                            || encoding == "latin-1" || encoding == "windows-1252" || encoding == "cp1252";
    if (singleByte)
        return {Kind::Windows1252, {}, 0};
    // Undeclared (or wrongly declared) single-byte text is windows-1252.
    if (encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8")
        return {Kind::Utf8Else1252, {}, 0};
    return {Kind::Named, encoding, 0};
}

// The packet's bytes as the scanner reads them: UTF-8 and windows-1252 as they
// are; any other encoding decoded piece by piece and handed on as UTF-8.
struct ScannerInput {
    std::function<QByteArray(qint64)> read;
    PacketScanner::Encoding encoding;
    bool strictUtf8;
};

ScannerInput scannerInput(PacketBytes& bytes, const PacketEncoding& encoding)
{
    using Kind = PacketEncoding::Kind;
    bytes.rewind();
    if (encoding.skip > 0)
        bytes.read(encoding.skip);
    const auto raw = [&bytes](qint64 max) { return bytes.read(max); };
    switch (encoding.kind) {
    case Kind::Utf8: return {raw, PacketScanner::Encoding::Utf8, false};
    case Kind::Utf8Else1252: return {raw, PacketScanner::Encoding::Utf8, true};
    case Kind::Windows1252: return {raw, PacketScanner::Encoding::Windows1252, false};
    case Kind::Utf16LE:
    case Kind::Utf16BE:
    case Kind::Named: break;
    }
    auto decoder = std::make_shared<QStringDecoder>();
    if (encoding.kind == Kind::Utf16LE)
        *decoder = QStringDecoder(QStringDecoder::Utf16LE);
    else if (encoding.kind == Kind::Utf16BE)
        *decoder = QStringDecoder(QStringDecoder::Utf16BE);
    else
        *decoder = QStringDecoder(encoding.name.constData());
    if (!decoder->isValid())
        raiseDatabaseError(dberr::InvalidXml, QStringLiteral("codificação desconhecida ") + QString::fromLatin1(encoding.name));
    const auto transcoded = [&bytes, decoder](qint64 max) {
        QByteArray out;
        while (out.isEmpty()) {
            const QByteArray piece = bytes.read(max);
            if (piece.isEmpty())
                break;
            out = QString(decoder->decode(piece)).toUtf8();
        }
        return out;
    };
    return {transcoded, PacketScanner::Encoding::Utf8, false};
}

bool isXmlName(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (int i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return !s.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

struct PacketField {
    QString attr;       // attribute name in ROW
    QString type;       // fieldtype
    QString subtype;
    FieldDef def;
};

FieldDef defFromPacket(PacketField& pf, const QXmlStreamAttributes& a)
{
    FieldDef d;
    const QString fieldName = a.value(QLatin1String("fieldname")).toString();
    d.name = fieldName.isEmpty() ? pf.attr : fieldName;
    const QString t = pf.type.toLower();
    const QString sub = pf.subtype.toLower();
    const int width = a.value(QLatin1String("WIDTH")).toInt();
    if (t == QLatin1String("string") || t == QLatin1String("string.uni")) {
        d.kind = FieldKind::String;
        d.size = width;
    } else if (t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("i4")
               || t == QLatin1String("ui1") || t == QLatin1String("ui2") || t == QLatin1String("ui4")) {
        d.kind = FieldKind::Integer;
    } else if (t == QLatin1String("i8") || t == QLatin1String("ui8")) {
        d.kind = FieldKind::LargeInt;
    } else if (t == QLatin1String("fixed") || t == QLatin1String("fixedfmt")) {
        // Digits and decimals as an exact amount can hold them; a packet that
        // does not state them could not be saved and loaded again the same.
        bool widthOk = false, decimalsOk = true;
        const int digits = a.value(QLatin1String("WIDTH")).toInt(&widthOk);
        const QStringView decimalsText = a.value(QLatin1String("DECIMALS"));
        const int decimals = decimalsText.isEmpty() ? 0 : decimalsText.toInt(&decimalsOk);
        if (!widthOk || !decimalsOk || digits < 1 || decimals < 0 || decimals > Decimal::MaxScale)
            raiseDatabaseError(dberr::InvalidXml,
                               QStringLiteral("campo '%1' do tipo fixed com WIDTH '%2' e DECIMALS '%3'")
                                   .arg(d.name, a.value(QLatin1String("WIDTH")).toString(), decimalsText.toString()));
        d.kind = FieldKind::Decimal;
        d.precision = digits;
        d.scale = decimals;
    } else if (t == QLatin1String("r8") || t == QLatin1String("r4")) {
        d.kind = FieldKind::Float;
        d.currency = sub == QLatin1String("money");
    } else if (t == QLatin1String("date")) {
        d.kind = FieldKind::Date;
    } else if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime")) {
        d.kind = FieldKind::DateTime;
    } else if (t == QLatin1String("time")) {
        d.kind = FieldKind::Time;
    } else if (t == QLatin1String("boolean")) {
        d.kind = FieldKind::Boolean;
    } else if (t == QLatin1String("bin.hex")) {
        d.kind = (sub == QLatin1String("text") || sub == QLatin1String("widetext")) ? FieldKind::Memo : FieldKind::Blob;
    } else {
        d.kind = FieldKind::String;  // unknown types are kept as their text
    }
    d.required = a.value(QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return d;
}

// The common forms of a value read straight from the packet's bytes; each
// gives up (false, or an invalid date) on anything else, which is then read
// from its text as every value once was.
namespace fastpacket {

bool integer(QByteArrayView b, qint64* out)
{
    qsizetype i = 0;
    const bool negative = !b.isEmpty() && b.at(0) == '-';
    if (negative)
        ++i;
    if (i == b.size() || b.size() - i > 18)
        return false;
    qint64 n = 0;
    for (; i < b.size(); ++i) {
        const char c = b.at(i);
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    *out = negative ? -n : n;
    return true;
}

// "-1234.56": digits, at most one '.' with digits after it.
bool decimal(QByteArrayView b, Decimal* out)
{
    qsizetype i = 0;
    const bool negative = !b.isEmpty() && b.at(0) == '-';
    if (negative)
        ++i;
    Int128 mantissa = 0;
    int digits = 0, scale = -1;
    for (; i < b.size(); ++i) {
        const char c = b.at(i);
        if (c == '.' && scale < 0 && digits > 0) {
            scale = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        mantissa = mantissa * 10 + (c - '0');
        ++digits;
        if (scale >= 0)
            ++scale;
    }
    if (digits == 0 || scale == 0 || digits > 36 || scale > Decimal::MaxScale)
        return false;
    *out = Decimal::fromScaled(negative ? -mantissa : mantissa, scale < 0 ? 0 : scale);
    return true;
}

// "yyyymmdd".
QDate date(QByteArrayView b)
{
    if (b.size() != 8)
        return {};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (b.at(i) < '0' || b.at(i) > '9')
            return {};
        v[i] = b.at(i) - '0';
    }
    return QDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

} // namespace fastpacket

// Value of one ROW attribute in the packet field's own kind.
QVariant valueFromPacket(const PacketField& pf, const QString& text)
{
    using namespace fieldvalue;
    const FieldDef& d = pf.def;
    auto bad = [&]() -> QVariant {
        raiseDatabaseError(dberr::InvalidXml, QStringLiteral("valor '%1' do campo '%2'").arg(text, d.name));
    };
    switch (d.kind) {
    case FieldKind::String: return text;
    case FieldKind::Integer:
    case FieldKind::LargeInt: {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (!ok)
            return bad();
        return d.kind == FieldKind::Integer ? QVariant(int(n)) : QVariant(n);
    }
    case FieldKind::Decimal: {
        Decimal v;
        if (!Decimal::tryParse(text.trimmed(), &v))
            return bad();
        return QVariant::fromValue(v);
    }
    case FieldKind::Float: {
        double x = 0;
        if (!parseDouble(text, &x))
            return bad();
        return x;
    }
    case FieldKind::Date: {
        const QDate v = parseDate(text);
        return v.isValid() ? QVariant(v) : bad();
    }
    case FieldKind::DateTime: {
        const QDateTime v = parseDateTime(text);
        return v.isValid() ? QVariant(v) : bad();
    }
    case FieldKind::Time: {
        const QTime v = parseTime(text);
        return v.isValid() ? QVariant(v) : bad();
    }
    case FieldKind::Boolean: {
        bool b = false;
        if (!parseBool(text, &b))
            return bad();
        return b;
    }
    case FieldKind::Memo:
    case FieldKind::Blob: {
        const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1());
        if (!decoded)
            return bad();
        if (d.kind == FieldKind::Blob)
            return *decoded;
        if (pf.subtype.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0) {
            QStringDecoder dec(QStringDecoder::Utf16LE);
            return QString(dec.decode(*decoded));
        }
        return decodeWindows1252(*decoded);
    }
    }
    return text;
}

} // namespace

struct DataPacketIO {
    static QByteArray save(const ClientDataSet& ds);
    static void load(ClientDataSet& ds, PacketBytes& bytes);
    static void load(ClientDataSet& ds, PacketBytes& bytes, const PacketEncoding& encoding);
};

QByteArray DataPacketIO::save(const ClientDataSet& ds)
{
    ds.checkActive();
    QList<int> fields;
    for (int i = 0; i < ds.m_defs.size(); ++i)
        if (!ds.m_defs[i].calculated)
            fields.append(i);
    std::vector<const ClientDataSet::Row*> rows;
    for (const auto& r : ds.m_rows)
        if (r->state != ClientDataSet::RowState::Deleted)
            rows.push_back(r.get());
    // During an edit the packet holds what the edited row will hold when posted.
    const ClientDataSet::Row* editing = ds.m_state == ClientDataSet::State::Edit ? ds.currentRow() : nullptr;
    auto valuesOf = [&](const ClientDataSet::Row* r) -> const QVariantList& {
        return r == editing ? ds.m_buffer : r->values;
    };

    // A field whose name is no XML name is written under a made-up attribute
    // ("F<n>", the field's name kept in fieldname) that no other field uses.
    QSet<QString> taken;
    for (int i : fields)
        if (isXmlName(ds.m_defs[i].name))
            taken.insert(ds.m_defs[i].name.toLower());
    auto madeUpName = [&](int i) {
        QString name = QStringLiteral("F%1").arg(i + 1);
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = QStringLiteral("F%1_%2").arg(i + 1).arg(n);
        taken.insert(name.toLower());
        return name;
    };
    QStringList attrs;
    QList<bool> wide;
    for (int i : fields) {
        const FieldDef& d = ds.m_defs[i];
        attrs << (isXmlName(d.name) ? d.name : madeUpName(i));
        bool w = false;
        if (d.kind == FieldKind::Memo)
            for (const auto* r : rows) {
                const QVariant& v = valuesOf(r).value(i);
                if (v.isValid() && !encodableIn1252(v.toString())) {
                    w = true;
                    break;
                }
            }
        wide << w;
    }

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (int k = 0; k < fields.size(); ++k) {
        const FieldDef& d = ds.m_defs[fields[k]];
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), attrs[k]);
        if (attrs[k] != d.name)
            w.writeAttribute(QStringLiteral("fieldname"), d.name);
        switch (d.kind) {
        case FieldKind::String:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.size > 0 ? d.size : 255));
            break;
        case FieldKind::Integer: w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("i4")); break;
        case FieldKind::LargeInt: w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("i8")); break;
        case FieldKind::Decimal:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("fixed"));
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(d.scale));
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.precision > 0 ? d.precision : 18));
            break;
        case FieldKind::Float:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("r8"));
            if (d.currency)
                w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Money"));
            break;
        case FieldKind::Date: w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("date")); break;
        case FieldKind::DateTime: w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("dateTime")); break;
        case FieldKind::Time: w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("time")); break;
        case FieldKind::Boolean: w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("boolean")); break;
        case FieldKind::Memo:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("bin.hex"));
            w.writeAttribute(QStringLiteral("SUBTYPE"), wide[k] ? QStringLiteral("WideText") : QStringLiteral("Text"));
            break;
        case FieldKind::Blob:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("bin.hex"));
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Binary"));
            break;
        }
        if (d.required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
    }
    w.writeEndElement();  // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement();  // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const auto* r : rows) {
        const QVariantList& vals = valuesOf(r);
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (int k = 0; k < fields.size(); ++k) {
            const FieldDef& d = ds.m_defs[fields[k]];
            const QVariant& v = vals.value(fields[k]);
            if (!v.isValid() || v.isNull())
                continue;
            QString text;
            switch (d.kind) {
            case FieldKind::String: text = v.toString(); break;
            case FieldKind::Integer:
            case FieldKind::LargeInt: text = QString::number(v.toLongLong()); break;
            case FieldKind::Decimal: text = v.value<Decimal>().toString(); break;
            case FieldKind::Float: text = fieldvalue::doubleToText(v.toDouble()); break;
            case FieldKind::Date: text = v.toDate().toString(QStringLiteral("yyyyMMdd")); break;
            case FieldKind::DateTime:
                text = v.toDateTime().toString(QStringLiteral("yyyyMMdd'T'hh:mm:sszzz"));
                break;
            case FieldKind::Time: text = v.toTime().toString(QStringLiteral("hh:mm:sszzz")); break;
            case FieldKind::Boolean: text = v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
            case FieldKind::Memo: {
                QByteArray bytes;
                if (wide[k]) {
                    QStringEncoder enc(QStringEncoder::Utf16LE);
                    bytes = enc.encode(v.toString());
                } else {
                    QStringEncoder enc(kWindows1252);
                    bytes = enc.encode(v.toString());
                }
                text = QString::fromLatin1(bytes.toBase64());
                break;
            }
            case FieldKind::Blob: text = QString::fromLatin1(v.toByteArray().toBase64()); break;
            }
            w.writeAttribute(attrs[k], text);
        }
    }
    w.writeEndElement();  // ROWDATA
    w.writeEndElement();  // DATAPACKET
    w.writeEndDocument();
    return out;
}

void DataPacketIO::load(ClientDataSet& ds, PacketBytes& bytes)
{
    bytes.rewind();
    const PacketEncoding encoding = packetEncoding(bytes.read(200));
    try {
        load(ds, bytes, encoding);
    } catch (const PacketScanner::NotUtf8&) {
        load(ds, bytes, {PacketEncoding::Kind::Windows1252, {}, 0});
    }
}

// The rows are made as the packet is read, each value in its field's kind:
// only the rows stay, never the packet's text or its attributes. The common
// forms of integers, amounts and dates are read straight from their bytes;
// repeated short texts of a field are held once. Nothing of the dataset
// changes before the whole packet has been read.
void DataPacketIO::load(ClientDataSet& ds, PacketBytes& bytes, const PacketEncoding& encoding)
{
    using Row = ClientDataSet::Row;
    using RowState = ClientDataSet::RowState;
    using RowPtr = ClientDataSet::RowPtr;
    using Token = PacketScanner::Token;

    const ScannerInput input = scannerInput(bytes, encoding);
    PacketScanner scanner(input.read, input.encoding, input.strictUtf8);

    QList<PacketField> pfields;
    std::vector<QByteArray> attrBytes;  // packet field -> its attribute name as the packet writes it
    bool sawPacket = false;
    bool inFields = false;
    int fieldDepth = 0;  // nesting below a FIELD (nested datasets, PARAM) is skipped

    // Declared fields take their values from the packet field of the same
    // name; otherwise the packet's fields become the definitions. Known at
    // the first row (the fields come before the rows).
    bool mapped = false;
    QList<FieldDef> defs;
    std::vector<int> source;    // dataset field -> packet field, -1: none
    std::vector<int> target;    // packet field -> dataset field, -1: none
    // Per packet field of text: its short values already met, bytes -> value.
    std::vector<QHash<QByteArray, QVariant>> seen;
    constexpr qsizetype kShortValue = 64;
    constexpr qsizetype kSeenPerField = 8192;
    const auto map = [&] {
        mapped = true;
        if (ds.m_declared) {
            defs = ds.m_defs;
        } else {
            for (const PacketField& pf : pfields)
                defs.append(pf.def);
        }
        source.assign(size_t(defs.size()), -1);
        target.assign(size_t(pfields.size()), -1);
        for (int i = 0; i < defs.size(); ++i) {
            if (defs[i].calculated)
                continue;
            for (int j = 0; j < pfields.size(); ++j)
                if (pfields[j].def.name.compare(defs[i].name, Qt::CaseInsensitive) == 0) {
                    source[size_t(i)] = j;
                    target[size_t(j)] = i;
                    break;
                }
        }
        seen.assign(size_t(pfields.size()), {});
        for (const PacketField& pf : pfields)
            attrBytes.push_back(scanner.encoding() == PacketScanner::Encoding::Utf8
                                    ? pf.attr.toUtf8()
                                    : QStringEncoder(kWindows1252).encode(pf.attr));
    };

    std::vector<RowPtr> rows;
    quint64 seq = 0;
    std::exception_ptr badValue;  // the first value that is no value of its field
    RowPtr lastOriginal;          // row a following "modified" entry applies to
    QVariantList values;
    std::vector<bool> present;
    // A value read from the packet's text, as any value was before.
    const auto fromText = [&](int j, int i, const QString& textValue) -> QVariant {
        try {
            return fieldvalue::toKind(defs[i], valueFromPacket(pfields[j], textValue));
        } catch (...) {
            if (!badValue)
                badValue = std::current_exception();
            return {};
        }
    };
    const auto valueOf = [&](int j, int i, const PacketScanner::Attribute& a) -> QVariant {
        const FieldKind kind = pfields[j].def.kind;
        if (a.plain) {
            QVariant direct;
            switch (kind) {
            case FieldKind::Integer:
            case FieldKind::LargeInt: {
                qint64 n = 0;
                if (fastpacket::integer(a.raw, &n))
                    direct = kind == FieldKind::Integer ? QVariant(int(n)) : QVariant(n);
                break;
            }
            case FieldKind::Decimal: {
                Decimal d;
                if (fastpacket::decimal(a.raw, &d)) {
                    if (defs[i].kind == FieldKind::Decimal)
                        return QVariant::fromValue(defs[i].precision > 0 ? d.rounded(defs[i].scale) : d);
                    direct = QVariant::fromValue(d);
                }
                break;
            }
            case FieldKind::Date: {
                const QDate d = fastpacket::date(a.raw);
                if (d.isValid())
                    direct = d;
                break;
            }
            case FieldKind::String: {
                if (a.raw.size() > kShortValue)
                    break;
                QHash<QByteArray, QVariant>& known = seen[size_t(j)];
                const auto it = known.constFind(QByteArray::fromRawData(a.raw.data(), a.raw.size()));
                if (it != known.cend())
                    return it.value();
                const QVariant v = fromText(j, i, scanner.decode(a.raw));
                if (known.size() < kSeenPerField)
                    known.insert(a.raw.toByteArray(), v);
                return v;
            }
            default: break;
            }
            if (direct.isValid()) {
                if (defs[i].kind == kind)
                    return direct;
                try {
                    return fieldvalue::toKind(defs[i], direct);
                } catch (...) {
                    if (!badValue)
                        badValue = std::current_exception();
                    return {};
                }
            }
        }
        return fromText(j, i, scanner.text(a));
    };
    const auto readRow = [&] {
        if (!mapped)
            map();
        values = QVariantList(defs.size());
        present.assign(size_t(defs.size()), false);
        int st = 0;
        size_t guess = 0;  // attributes usually come in the order of the fields
        for (const PacketScanner::Attribute& a : scanner.attributes()) {
            if (a.name == "RowState") {
                st = scanner.text(a).toInt();
                continue;
            }
            size_t j = guess;
            if (j >= attrBytes.size() || QByteArrayView(attrBytes[j]) != a.name) {
                j = 0;
                while (j < attrBytes.size() && QByteArrayView(attrBytes[j]) != a.name)
                    ++j;
                if (j == attrBytes.size())
                    continue;
            }
            guess = j + 1;
            const int i = target[j];
            if (i >= 0) {
                present[size_t(i)] = true;
                values[i] = valueOf(int(j), i, a);
            }
        }
        if ((st & 8) && !(st & 4) && !(st & 2) && lastOriginal) {
            // The changed fields of the row before it.
            Row& changed = *lastOriginal;
            if (changed.state == RowState::Unchanged) {
                changed.orig = changed.values;
                changed.state = RowState::Modified;
            }
            for (int i = 0; i < values.size(); ++i)
                if (present[size_t(i)])
                    changed.values[i] = values[i];
            changed.changeSeq = ++seq;
            return;
        }
        if ((st & 2) && (st & 4))
            return;  // inserted and deleted again: nothing to keep
        auto row = std::make_shared<Row>();
        row->values = std::move(values);
        if (st & 2) {
            row->orig = row->values;
            row->state = RowState::Deleted;
            row->changeSeq = ++seq;
        } else if (st & 4) {
            row->state = RowState::Inserted;
            row->changeSeq = ++seq;
        }
        rows.push_back(row);
        lastOriginal = row->state == RowState::Deleted ? nullptr : row;
    };

    for (Token t = scanner.next(); t != Token::Eof; t = scanner.next()) {
        const QByteArrayView name = scanner.name();
        if (t == Token::Start) {
            if (!sawPacket) {
                if (name != "DATAPACKET")
                    raiseDatabaseError(dberr::InvalidXml, QStringLiteral("o elemento raiz não é DATAPACKET"));
                sawPacket = true;
            } else if (fieldDepth > 0) {
                ++fieldDepth;
            } else if (name == "FIELDS") {
                inFields = true;
            } else if (inFields && name == "FIELD") {
                if (mapped)
                    raiseDatabaseError(dberr::InvalidXml, QStringLiteral("FIELD depois das linhas"));
                QXmlStreamAttributes a;
                for (const PacketScanner::Attribute& each : scanner.attributes())
                    a.append(scanner.decode(each.name), scanner.text(each));
                PacketField pf;
                pf.attr = a.value(QLatin1String("attrname")).toString();
                if (!isXmlName(pf.attr))
                    raiseDatabaseError(dberr::InvalidXml, QStringLiteral("FIELD sem um attrname válido ('%1')").arg(pf.attr));
                pf.type = a.value(QLatin1String("fieldtype")).toString();
                pf.subtype = a.value(QLatin1String("SUBTYPE")).toString();
                pf.def = defFromPacket(pf, a);
                pfields.append(pf);
                fieldDepth = 1;
            } else if (name == "ROW") {
                readRow();
            }
        } else {
            if (fieldDepth > 0)
                --fieldDepth;
            else if (name == "FIELDS")
                inFields = false;
        }
    }
    if (!sawPacket)
        raiseDatabaseError(dberr::InvalidXml, QStringLiteral("nenhum elemento DATAPACKET"));
    if (!mapped)
        map();
    seen.clear();

    const bool wasActive = ds.isActive();
    if (wasActive)
        ds.close();
    if (!ds.m_declared)
        ds.adoptDefs(defs, true);
    for (int i = 0; i < ds.m_defs.size(); ++i)
        if (!ds.m_defs[i].calculated && source[size_t(i)] < 0)
            ds.fieldNotFound(ds.m_defs[i].name);

    ds.resetData();
    ds.m_indexFields = ds.m_indexNames.isEmpty() ? QList<int>() : ds.parseFieldList(ds.m_indexNames);
    ds.m_state = ClientDataSet::State::Browse;
    try {
        if (badValue)
            std::rethrow_exception(badValue);
        const quint64 base = ds.m_seq;
        for (const RowPtr& row : rows) {
            if (row->changeSeq > 0)
                row->changeSeq += base;
            ds.recalc(*row);
        }
        ds.m_seq = base + seq;
        ds.m_rows = std::move(rows);
        ds.rebuildView();
    } catch (...) {
        ds.resetData();
        ds.m_state = ClientDataSet::State::Inactive;
        throw;
    }
    ds.setCurrent(0);
    ds.m_bof = true;
    ds.m_eof = ds.m_view.empty();
}

QByteArray ClientDataSet::saveToBytes() const { return DataPacketIO::save(*this); }

void ClientDataSet::loadFromBytes(const QByteArray& packet)
{
    BytesOfArray bytes(packet);
    DataPacketIO::load(*this, bytes);
}

void ClientDataSet::saveToFile(const QString& path, FolderKind folder) const
{
    const QByteArray bytes = saveToBytes();
    // Written beside and renamed over: a failed save leaves the old file whole.
    QString reason;
    if (!WholeFile::save(path, bytes, &reason, WholeFile::InPlace::Never, folder))
        raiseDatabaseError(dberr::CannotOpenFile, path, reason);
}

void ClientDataSet::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        raiseDatabaseError(dberr::CannotOpenFile, path, readFailureReason(f));
    BytesOfFile bytes(f);
    try {
        DataPacketIO::load(*this, bytes);
    } catch (const DatabaseError& e) {
        if (bytes.failed())
            throw;  // the file could not be read, said as such
        // The packet's own fault, told with the file it is in.
        raiseDatabaseError(dberr::InvalidPacketFile, path, e.message());
    }
}

void ClientDataSet::loadFromBytes(const QByteArray& packet, const QString& sourceName)
{
    try {
        loadFromBytes(packet);
    } catch (const DatabaseError& e) {
        // The packet's own fault, told with the file it is in.
        raiseDatabaseError(dberr::InvalidPacketFile, sourceName, e.message());
    }
}

} // namespace qolt
