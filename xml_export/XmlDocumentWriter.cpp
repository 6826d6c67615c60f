#include "xml_export/XmlDocumentWriter.h"

#include "xml_export/SalvarXML.h"
#include "xml_export/XmlSubmission.h"

#include <algorithm>
#include <cstring>

namespace qolt::xmlexport {

XmlDocumentWriter::XmlDocumentWriter()
{
    line(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
}

// Tags are the schema's names: ASCII letters, nothing a line's adjustment
// touches, so their bytes go straight into the file.
void XmlDocumentWriter::markup(const char* before, const char* tag, const char* after)
{
    m_bytes.append(depth() * 2, ' ');
    m_bytes += before;
    m_bytes += tag;
    m_bytes += after;
}

void XmlDocumentWriter::open(const char* tag)
{
    markup("<", tag, ">\r\n");
    m_open.append(tag);
    // Its number among the elements of its tag its parent holds.
    // A parent's counts are made when its first child element opens: most
    // elements hold only leaves.
    std::shared_ptr<TagCounts>& siblings = m_frames.empty() ? m_top : m_frames.back().children;
    if (!siblings)
        siblings = std::make_shared<TagCounts>();
    auto it = std::find_if(siblings->begin(), siblings->end(),
                           [tag](const auto& count) { return std::strcmp(count.first, tag) == 0; });
    if (it == siblings->end()) {
        siblings->emplace_back(tag, 0);
        it = siblings->end() - 1;
    }
    const int index = ++it->second;
    m_frames.push_back({Step{tag, index, siblings}, nullptr});
}

void XmlDocumentWriter::close()
{
    m_frames.pop_back();
    const char* tag = m_open.takeLast();
    markup("</", tag, ">\r\n");
}

void XmlDocumentWriter::leaf(const char* tag, const QString& text)
{
    if (text.isEmpty()) {
        markup("<", tag, "/>\r\n");
        return;
    }
    const QString escaped = escapedText(text);
    if (escaped.contains(QLatin1Char('\n'))) {
        // A text of several lines: each piece is a line of the file.
        line(QString(depth() * 2, QLatin1Char(' ')) + QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>')
             + escaped + QStringLiteral("</") + QLatin1String(tag) + QLatin1Char('>'));
    } else {
        // One line: no adjustment spans the text and its tags, which start
        // and end with "<" and ">".
        markup("<", tag, ">");
        AcrescentarTextoXML(m_bytes, escaped);
        m_bytes += "</";
        m_bytes += tag;
        m_bytes += ">\r\n";
    }
    if (holdsForeignCharacter(text)) {
        std::vector<Step> place;
        for (const Frame& frame : m_frames)
            place.push_back(frame.self);
        place.push_back(Step{tag, 1, nullptr});
        m_foreign.push_back(std::move(place));
    }
}

QStringList XmlDocumentWriter::foreignPlaces() const
{
    QStringList places;
    for (const std::vector<Step>& place : m_foreign) {
        QString text;
        for (const Step& step : place) {
            if (!text.isEmpty())
                text += QLatin1Char('/');
            text += QLatin1String(step.tag);
            if (!step.namesakes)
                continue;
            const auto it = std::find_if(step.namesakes->begin(), step.namesakes->end(),
                                         [&step](const auto& count) { return std::strcmp(count.first, step.tag) == 0; });
            if (it != step.namesakes->end() && it->second > 1)
                text += QLatin1Char('[') + QString::number(step.index) + QLatin1Char(']');
        }
        places << text;
    }
    return places;
}

void XmlDocumentWriter::leaf(const char* tag, qint64 value)
{
    leaf(tag, QString::number(value));
}

QString XmlDocumentWriter::escapedText(const QString& text)
{
    // Most texts need nothing: they are written as they are.
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u != '<' && u != '&' && u != '>' && (u < 0x7F || u >= 0xA0) && u < 0xD800;
    };
    if (std::all_of(text.cbegin(), text.cend(), plain))
        return text;
    const QString value = submissionValue(text);
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '>':
            if (out.endsWith(QStringLiteral("]]")))
                out += QStringLiteral("&gt;");
            else
                out += c;
            break;
        case '\r':
            // Only a CR of a CR LF pair is left: kept as a reference.
            out += QStringLiteral("&#xd;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A text may hold line breaks: each piece is a line of the file, as the
// document's whole text is split into lines.
void XmlDocumentWriter::line(const QString& text)
{
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), from)) {
        AcrescentarLinhaXML(m_bytes, text.sliced(from, at - from));
        from = at + 1;
    }
    AcrescentarLinhaXML(m_bytes, from ? text.sliced(from) : text);
}

} // namespace qolt::xmlexport
