#pragma once
// Typed data binding over an XML document.
//
// A document (TXMLDocument) owns a DOM tree and the options that govern it.
// Binding types are light handles (TXMLNode and the classes derived from it
// per schema type): a handle refers to one element of the document and keeps
// no data of its own, so every accessor looks its child up again. With the
// option doNodeAutoCreate a child that is missing is created and appended as
// the element's last child, so an element holds at most one child per tag and
// its children stand in the order in which they were first touched.
//
// The schema types themselves are declared as tables (see XmlBindingTable.h).
#include "platform/xml/XmlErrors.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <memory>

namespace qolt::xml {

enum TXMLDocOption : unsigned {
    doNodeAutoCreate = 0x1, // a missing child is created on first access
    doNodeAutoIndent = 0x2, // the text of the document is indented, one element per line
};
using TXMLDocOptions = unsigned;

// What the document and every handle on it share: the DOM tree and the options.
struct TXMLDocumentData
{
    QDomDocument dom;
    QString version = QStringLiteral("1.0");
    QString encoding;
    TXMLDocOptions options = doNodeAutoCreate;
};
using TXMLDocRef = std::shared_ptr<TXMLDocumentData>;

class TXMLNode;

class TXMLDocument
{
public:
    TXMLDocument();

    const QString& Version() const { return m_data->version; }
    void SetVersion(const QString& version) { m_data->version = version; }
    const QString& Encoding() const { return m_data->encoding; }
    void SetEncoding(const QString& encoding) { m_data->encoding = encoding; }
    TXMLDocOptions Options() const { return m_data->options; }
    void SetOptions(TXMLDocOptions options) { m_data->options = options; }

    // The root element bound to the binding type T: created with the tag when the
    // document has no root yet. An existing root with another tag is an error.
    template<class T>
    T GetDocBinding(const QString& tag, const QString& namespaceUri = {})
    {
        return T(bindRoot(tag, namespaceUri), m_data);
    }

    TXMLNode DocumentElement() const;
    bool IsEmpty() const;

    // Replaces the whole tree by the parsed text; raises EXMLDocError when it is not XML.
    void LoadFromXML(const QString& text);

    // The document as text: the declaration (version, and the encoding when one is
    // set) and the tree, one element per line when doNodeAutoIndent is set.
    QString XMLText() const;
    QStringList XML() const;

    const QDomDocument& DOMDocument() const { return m_data->dom; }

private:
    QDomElement bindRoot(const QString& tag, const QString& namespaceUri);

    TXMLDocRef m_data;
};

// Handle of one element. The base of every binding type.
class TXMLNode
{
public:
    TXMLNode() = default;
    TXMLNode(QDomElement element, TXMLDocRef document)
        : m_element(std::move(element)), m_document(std::move(document)) {}

    bool IsNull() const { return m_element.isNull(); }
    const QDomElement& DOMElement() const { return m_element; }
    QString NodeName() const { return m_element.tagName(); }

    // The concatenated text of the element; setting it replaces all its content.
    QString Text() const { return m_element.text(); }
    void SetText(const QString& text) const;

    // Whether a child element with the tag exists (never creates it).
    bool HasChildNode(const QString& tag) const;
    int ChildElementCount() const;

    bool HasAttribute(const QString& name) const { return m_element.hasAttribute(name); }
    QString Attribute(const QString& name) const { return m_element.attribute(name); }
    void SetAttribute(const QString& name, const QString& value) const;

    bool operator==(const TXMLNode& other) const { return m_element == other.m_element; }

protected:
    // First child element with the tag; created and appended when missing and the
    // document creates nodes on demand, else EXMLNodeNotFound.
    QDomElement ChildElement(const char* tag) const;

    template<class T>
    T ChildNode(const char* tag) const
    {
        return T(ChildElement(tag), m_document);
    }

    QString ChildText(const char* tag) const;
    void SetChildText(const char* tag, const QString& value) const;
    quint32 ChildUInt32(const char* tag) const;
    void SetChildUInt32(const char* tag, quint32 value) const;
    qint64 ChildInt64(const char* tag) const;
    void SetChildInt64(const char* tag, qint64 value) const;

    // Attribute read as an unsigned 32-bit number (created empty when missing and the
    // document creates nodes on demand; an empty text raises EXMLConvertError).
    quint32 AttributeUInt32(const char* name) const;
    void SetAttributeUInt32(const char* name, quint32 value) const;

    const TXMLDocRef& DocumentRef() const { return m_document; }
    bool AutoCreate() const;

private:
    QDomElement m_element;
    TXMLDocRef m_document;
};

// Handle of an element that holds repeated items of one tag. The items are the
// child elements bearing the item tag, in document order. The same handle also
// serves items that repeat directly under their parent (the parent is then the
// collection element).
class TXMLNodeCollection : public TXMLNode
{
public:
    TXMLNodeCollection() = default;
    TXMLNodeCollection(QDomElement element, TXMLDocRef document, const char* itemTag)
        : TXMLNode(std::move(element), std::move(document)), m_itemTag(itemTag) {}

    QString ItemTag() const { return QString::fromUtf8(m_itemTag); }
    int Count() const;
    TXMLNode Nodes(int index) const { return TXMLNode(ItemElement(index), DocumentRef()); }
    void Clear() const;
    void Delete(int index) const;
    // Removes the given item; returns the index it had, or -1 when it is not an item.
    int Remove(const TXMLNode& node) const;

protected:
    QDomElement ItemElement(int index) const;   // EXMLListIndexError outside 0..Count()-1
    QDomElement AddItemElement() const;         // appended after the last child
    QDomElement InsertItemElement(int index) const;

private:
    const char* m_itemTag = "";
};

template<class Item>
class TXMLNodeCollectionOf : public TXMLNodeCollection
{
public:
    using ItemType = Item;
    using TXMLNodeCollection::TXMLNodeCollection;

    Item Items(int index) const { return Item(ItemElement(index), DocumentRef()); }
    Item operator[](int index) const { return Items(index); }
    Item Add() const { return Item(AddItemElement(), DocumentRef()); }
    // Inserts before the child node at that position; at or past the end it appends.
    Item Insert(int index) const { return Item(InsertItemElement(index), DocumentRef()); }
};

using IXMLNode = TXMLNode;
using IXMLNodeCollection = TXMLNodeCollection;

} // namespace qolt::xml
