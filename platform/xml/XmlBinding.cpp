#include "platform/xml/XmlBinding.h"

#include <QDomNodeList>

namespace qolt::xml {

namespace {

// A whole number in decimal, possibly signed, of which the low 32 bits are kept.
quint32 toUInt32(const QString& name, const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok, 10);
    if (ok)
        return static_cast<quint32>(static_cast<qulonglong>(value) & 0xFFFFFFFFull);
    const qulonglong big = trimmed.toULongLong(&ok, 10);
    if (ok)
        return static_cast<quint32>(big & 0xFFFFFFFFull);
    throw EXMLConvertError(name, text);
}

qint64 toInt64(const QString& name, const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw EXMLConvertError(name, text);
    return value;
}

void replaceContent(QDomElement element, const QString& text)
{
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
    if (!text.isEmpty())
        element.appendChild(element.ownerDocument().createTextNode(text));
}

} // namespace

// ---------------------------------------------------------------- document

TXMLDocument::TXMLDocument() : m_data(std::make_shared<TXMLDocumentData>()) {}

QDomElement TXMLDocument::bindRoot(const QString& tag, const QString& namespaceUri)
{
    QDomElement root = m_data->dom.documentElement();
    if (root.isNull()) {
        root = namespaceUri.isEmpty() ? m_data->dom.createElement(tag)
                                      : m_data->dom.createElementNS(namespaceUri, tag);
        m_data->dom.appendChild(root);
    } else if (root.tagName() != tag) {
        throw EXMLDocError(QStringLiteral("O elemento raiz do documento é \"%1\", não \"%2\"")
                               .arg(root.tagName(), tag));
    }
    return root;
}

TXMLNode TXMLDocument::DocumentElement() const
{
    return TXMLNode(m_data->dom.documentElement(), m_data);
}

bool TXMLDocument::IsEmpty() const
{
    return m_data->dom.documentElement().isNull();
}

void TXMLDocument::LoadFromXML(const QString& text)
{
    QDomDocument dom;
    QString error;
    int line = 0;
    int column = 0;
    if (!dom.setContent(text, &error, &line, &column))
        throw EXMLDocError(QStringLiteral("XML inválido (linha %1, coluna %2): %3")
                               .arg(line).arg(column).arg(error));
    // The declaration is produced on output from Version and Encoding.
    const QDomNode first = dom.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml"))
        dom.removeChild(first);
    m_data->dom = dom;
}

QString TXMLDocument::XMLText() const
{
    QString declaration = QStringLiteral("<?xml version=\"%1\"").arg(m_data->version);
    if (!m_data->encoding.isEmpty())
        declaration += QStringLiteral(" encoding=\"%1\"").arg(m_data->encoding);
    declaration += QStringLiteral("?>\n");
    const int indent = (m_data->options & doNodeAutoIndent) ? 2 : -1;
    QString body = m_data->dom.toString(indent);
    if (!body.isEmpty() && !body.endsWith(QLatin1Char('\n')))
        body += QLatin1Char('\n');
    return declaration + body;
}

QStringList TXMLDocument::XML() const
{
    QStringList lines = XMLText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ---------------------------------------------------------------- element

bool TXMLNode::AutoCreate() const
{
    return m_document && (m_document->options & doNodeAutoCreate);
}

void TXMLNode::SetText(const QString& text) const
{
    replaceContent(m_element, text);
}

void TXMLNode::SetAttribute(const QString& name, const QString& value) const
{
    QDomElement element = m_element;
    element.setAttribute(name, value);
}

bool TXMLNode::HasChildNode(const QString& tag) const
{
    return !m_element.firstChildElement(tag).isNull();
}

int TXMLNode::ChildElementCount() const
{
    int count = 0;
    for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++count;
    return count;
}

QDomElement TXMLNode::ChildElement(const char* tag) const
{
    const QString name = QString::fromUtf8(tag);
    QDomElement child = m_element.firstChildElement(name);
    if (!child.isNull())
        return child;
    if (!AutoCreate())
        throw EXMLNodeNotFound(name);
    child = m_element.ownerDocument().createElement(name);
    QDomElement parent = m_element;
    parent.appendChild(child);
    return child;
}

QString TXMLNode::ChildText(const char* tag) const
{
    return ChildElement(tag).text();
}

void TXMLNode::SetChildText(const char* tag, const QString& value) const
{
    replaceContent(ChildElement(tag), value);
}

quint32 TXMLNode::ChildUInt32(const char* tag) const
{
    return toUInt32(QString::fromUtf8(tag), ChildElement(tag).text());
}

void TXMLNode::SetChildUInt32(const char* tag, quint32 value) const
{
    replaceContent(ChildElement(tag), QString::number(value));
}

qint64 TXMLNode::ChildInt64(const char* tag) const
{
    return toInt64(QString::fromUtf8(tag), ChildElement(tag).text());
}

void TXMLNode::SetChildInt64(const char* tag, qint64 value) const
{
    replaceContent(ChildElement(tag), QString::number(value));
}

quint32 TXMLNode::AttributeUInt32(const char* name) const
{
    const QString attribute = QString::fromUtf8(name);
    if (!m_element.hasAttribute(attribute) && AutoCreate())
        SetAttribute(attribute, QString());
    return toUInt32(attribute, m_element.attribute(attribute));
}

void TXMLNode::SetAttributeUInt32(const char* name, quint32 value) const
{
    SetAttribute(QString::fromUtf8(name), QString::number(value));
}

// ---------------------------------------------------------------- collection

int TXMLNodeCollection::Count() const
{
    int count = 0;
    const QString tag = ItemTag();
    for (QDomElement e = DOMElement().firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        ++count;
    return count;
}

QDomElement TXMLNodeCollection::ItemElement(int index) const
{
    const QString tag = ItemTag();
    int i = 0;
    if (index >= 0) {
        for (QDomElement e = DOMElement().firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag), ++i)
            if (i == index)
                return e;
    }
    throw EXMLListIndexError(tag, index, Count());
}

QDomElement TXMLNodeCollection::AddItemElement() const
{
    QDomElement parent = DOMElement();
    QDomElement item = parent.ownerDocument().createElement(ItemTag());
    parent.appendChild(item);
    return item;
}

QDomElement TXMLNodeCollection::InsertItemElement(int index) const
{
    if (index < 0)
        throw EXMLListIndexError(ItemTag(), index, Count());
    QDomElement parent = DOMElement();
    const QDomNodeList children = parent.childNodes();
    if (index >= children.count())
        return AddItemElement();
    QDomElement item = parent.ownerDocument().createElement(ItemTag());
    parent.insertBefore(item, children.at(index));
    return item;
}

void TXMLNodeCollection::Clear() const
{
    while (Count() > 0)
        Delete(0);
}

void TXMLNodeCollection::Delete(int index) const
{
    QDomElement parent = DOMElement();
    parent.removeChild(ItemElement(index));
}

int TXMLNodeCollection::Remove(const TXMLNode& node) const
{
    const QString tag = ItemTag();
    int i = 0;
    for (QDomElement e = DOMElement().firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag), ++i) {
        if (e == node.DOMElement()) {
            QDomElement parent = DOMElement();
            parent.removeChild(e);
            return i;
        }
    }
    return -1;
}

} // namespace qolt::xml
