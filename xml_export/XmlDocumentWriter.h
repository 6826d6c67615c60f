#pragma once
// A submission document written as it is made, for documents too large to
// hold as a tree: elements go straight into the file's bytes (ISO-8859-1, CR
// LF, every line adjusted as SalvarXML adjusts it), laid out exactly as the
// document tree writes itself (two blanks of indent per level, a leaf on one
// line, an empty leaf "<tag/>") and with its texts cleaned and escaped as the
// tree's text is on saving (a CR or LF not of a CR LF pair and the characters
// XML does not allow or the court cannot read blanks, see submissionValue;
// "&" "&amp;", "<" "&lt;", ">" after "]]" "&gt;", the CR of a pair "&#xd;").
// So a document made here has the bytes the tree would have had.
//
// Elements stand in the order they are written; the caller writes them in
// the order of its schema.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace qolt::xmlexport {

class XmlDocumentWriter {
public:
    // Starts the document: the declaration line.
    XmlDocumentWriter();

    // An element with children: its start tag now, its end tag at close().
    void open(const char* tag);
    void close();
    // A leaf: "<tag>text</tag>", or "<tag/>" for an empty text.
    void leaf(const char* tag, const QString& text);
    void leaf(const char* tag, qint64 value);

    // How many elements are open.
    int depth() const { return int(m_open.size()); }
    // The file's bytes so far (the whole document once every element is closed).
    const QByteArray& bytes() const { return m_bytes; }

    // `text` as the document tree writes a text node (see above).
    static QString escapedText(const QString& text);

    // The places of the leaves written whose text holds a character the
    // document cannot carry as it stands (see holdsForeignCharacter), in the
    // order written: "remessa/programas/programa[5]/nomePrograma", an element
    // with namesakes beside it numbered among them, as the tree's log names
    // them. Complete once the elements holding them are closed.
    QStringList foreignPlaces() const;

private:
    // How many elements of each tag an element holds (opened ones; leaves are
    // not counted), shared with the places that name them.
    using TagCounts = std::vector<std::pair<const char*, int>>;
    struct Step {
        const char* tag;
        int index;                                  // 1-based among its namesakes
        std::shared_ptr<const TagCounts> namesakes; // its parent's counts; null for a leaf
    };
    struct Frame {
        Step self;
        std::shared_ptr<TagCounts> children; // null until a child element opens
    };
    void line(const QString& text);
    // The indent of the current depth, `before`, the tag and `after`.
    void markup(const char* before, const char* tag, const char* after);

    QByteArray m_bytes;
    QList<const char*> m_open;
    std::shared_ptr<TagCounts> m_top = std::make_shared<TagCounts>();
    std::vector<Frame> m_frames;
    std::vector<std::vector<Step>> m_foreign;
};

// A list element of a written document, written only once it has an item
// (as the tree creates a list on its first item): item() opens the list
// before its first item, then the item; end() closes the list when it was opened.
class XmlList {
public:
    XmlList(XmlDocumentWriter& doc, const char* tag) : m_doc(doc), m_tag(tag) {}
    void item(const char* item)
    {
        if (!m_open)
            m_doc.open(m_tag);
        m_open = true;
        m_doc.open(item);
    }
    void end()
    {
        if (m_open)
            m_doc.close();
        m_open = false;
    }
    bool open() const { return m_open; }

private:
    XmlDocumentWriter& m_doc;
    const char* m_tag;
    bool m_open = false;
};

} // namespace qolt::xmlexport
