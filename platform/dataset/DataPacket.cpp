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
#include "platform/files/WholeFile.h"
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qolt {

using sql::FieldKind;

namespace {

const char* kWindows1252 = "windows-1252";

QString decodeWindows1252(const QByteArray& bytes)
{
    QStringDecoder dec(kWindows1252);
    return dec.decode(bytes);
}

bool decodeUtf8Strict(const QByteArray& bytes, QString* out)
{
    QStringDecoder dec(QStringDecoder::Utf8);
    *out = dec.decode(bytes);
    return !dec.hasError();
}

bool encodableIn1252(const QString& s)
{
    QStringEncoder enc(kWindows1252);
    const QByteArray b = enc.encode(s);
    return !enc.hasError() && decodeWindows1252(b) == s;
}

// Text of the packet, decoded as described at the top, without its XML declaration.
QString decodePacket(const QByteArray& raw)
{
    QString text;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        decodeUtf8Strict(raw.mid(3), &text);
    } else if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
        QStringDecoder dec(raw.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = dec.decode(raw.mid(2));
    } else {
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
        if (singleByte) {
            text = decodeWindows1252(raw);
        } else if (encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8") {
            // Undeclared (or wrongly declared) single-byte text is windows-1252.
            if (!decodeUtf8Strict(raw, &text))
                text = decodeWindows1252(raw);
        } else {
            QStringDecoder dec(encoding.constData());
            if (!dec.isValid())
                raiseDatabaseError(dberr::InvalidXml, QStringLiteral("unknown encoding ") + QString::fromLatin1(encoding));
            text = dec.decode(raw);
        }
    }
    // The text is decoded already: drop the declaration so that the XML
    // reader does not decode it a second time.
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    text.remove(decl);
    return text;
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
                               QStringLiteral("field '%1' of type fixed with WIDTH '%2' and DECIMALS '%3'")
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

// Value of one ROW attribute in the packet field's own kind.
QVariant valueFromPacket(const PacketField& pf, const QString& text)
{
    using namespace fieldvalue;
    const FieldDef& d = pf.def;
    auto bad = [&]() -> QVariant {
        raiseDatabaseError(dberr::InvalidXml, QStringLiteral("value '%1' of field '%2'").arg(text, d.name));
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
    static void load(ClientDataSet& ds, const QByteArray& bytes);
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

void DataPacketIO::load(ClientDataSet& ds, const QByteArray& bytes)
{
    using Row = ClientDataSet::Row;
    using RowState = ClientDataSet::RowState;

    QXmlStreamReader r(decodePacket(bytes));
    QList<PacketField> pfields;
    struct RawRow {
        QXmlStreamAttributes attrs;
        int rowState = 0;
    };
    QList<RawRow> raw;
    bool sawPacket = false;
    bool inFields = false;
    int fieldDepth = 0;  // nesting below a FIELD (nested datasets, PARAM) is skipped
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (!sawPacket) {
                if (name != QLatin1String("DATAPACKET"))
                    raiseDatabaseError(dberr::InvalidXml, QStringLiteral("root element is not DATAPACKET"));
                sawPacket = true;
            } else if (fieldDepth > 0) {
                ++fieldDepth;
            } else if (name == QLatin1String("FIELDS")) {
                inFields = true;
            } else if (inFields && name == QLatin1String("FIELD")) {
                PacketField pf;
                const QXmlStreamAttributes a = r.attributes();
                pf.attr = a.value(QLatin1String("attrname")).toString();
                if (!isXmlName(pf.attr))
                    raiseDatabaseError(dberr::InvalidXml, QStringLiteral("FIELD without a valid attrname ('%1')").arg(pf.attr));
                pf.type = a.value(QLatin1String("fieldtype")).toString();
                pf.subtype = a.value(QLatin1String("SUBTYPE")).toString();
                pf.def = defFromPacket(pf, a);
                pfields.append(pf);
                fieldDepth = 1;
            } else if (name == QLatin1String("ROW")) {
                RawRow row;
                row.attrs = r.attributes();
                row.rowState = row.attrs.value(QLatin1String("RowState")).toInt();
                raw.append(row);
            }
        } else if (r.isEndElement()) {
            if (fieldDepth > 0)
                --fieldDepth;
            else if (r.name() == QLatin1String("FIELDS"))
                inFields = false;
        }
    }
    if (r.hasError())
        raiseDatabaseError(dberr::InvalidXml, r.errorString());
    if (!sawPacket)
        raiseDatabaseError(dberr::InvalidXml, QStringLiteral("no DATAPACKET element"));

    // Declared fields take their values from the packet field of the same
    // name; otherwise the packet's fields become the definitions.
    const bool wasActive = ds.isActive();
    if (wasActive)
        ds.close();
    if (!ds.m_declared) {
        QList<FieldDef> defs;
        for (const PacketField& pf : pfields)
            defs.append(pf.def);
        ds.adoptDefs(defs, true);
    }
    std::vector<int> source(ds.m_defs.size(), -1);
    for (int i = 0; i < ds.m_defs.size(); ++i) {
        if (ds.m_defs[i].calculated)
            continue;
        for (int j = 0; j < pfields.size(); ++j)
            if (pfields[j].def.name.compare(ds.m_defs[i].name, Qt::CaseInsensitive) == 0) {
                source[i] = j;
                break;
            }
        if (source[i] < 0)
            ds.fieldNotFound(ds.m_defs[i].name);
    }

    ds.resetData();
    ds.m_indexFields = ds.m_indexNames.isEmpty() ? QList<int>() : ds.parseFieldList(ds.m_indexNames);
    ds.m_state = ClientDataSet::State::Browse;
    try {
        std::shared_ptr<Row> lastOriginal;  // row a following "modified" entry applies to
        for (const RawRow& rr : raw) {
            QVariantList values(ds.m_defs.size());
            QList<bool> present(ds.m_defs.size(), false);
            for (int i = 0; i < ds.m_defs.size(); ++i) {
                if (source[i] < 0)
                    continue;
                const PacketField& pf = pfields[source[i]];
                if (!rr.attrs.hasAttribute(pf.attr))
                    continue;
                present[i] = true;
                values[i] = fieldvalue::toKind(ds.m_defs[i], valueFromPacket(pf, rr.attrs.value(pf.attr).toString()));
            }
            const int st = rr.rowState;
            if ((st & 8) && !(st & 4) && !(st & 2) && lastOriginal) {
                // The changed fields of the row before it.
                Row& target = *lastOriginal;
                if (target.state == RowState::Unchanged) {
                    target.orig = target.values;
                    target.state = RowState::Modified;
                }
                for (int i = 0; i < values.size(); ++i)
                    if (present[i])
                        target.values[i] = values[i];
                target.changeSeq = ++ds.m_seq;
                ds.recalc(target);
                continue;
            }
            if ((st & 2) && (st & 4))
                continue;  // inserted and deleted again: nothing to keep
            auto row = std::make_shared<Row>();
            row->values = values;
            if (st & 2) {
                row->orig = values;
                row->state = RowState::Deleted;
                row->changeSeq = ++ds.m_seq;
            } else if (st & 4) {
                row->state = RowState::Inserted;
                row->changeSeq = ++ds.m_seq;
            }
            ds.recalc(*row);
            ds.m_rows.push_back(row);
            lastOriginal = row->state == RowState::Deleted ? nullptr : row;
        }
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

void ClientDataSet::loadFromBytes(const QByteArray& packet) { DataPacketIO::load(*this, packet); }

void ClientDataSet::saveToFile(const QString& path) const
{
    const QByteArray bytes = saveToBytes();
    // Written beside and renamed over: a failed save leaves the old file whole.
    QString reason;
    if (!WholeFile::save(path, bytes, &reason))
        raiseDatabaseError(dberr::CannotOpenFile, path, reason);
}

void ClientDataSet::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        raiseDatabaseError(dberr::CannotOpenFile, path, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        raiseDatabaseError(dberr::CannotOpenFile, path, f.errorString());
    loadFromBytes(bytes, path);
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
