// The document written as it is made has the bytes the document tree gives on
// saving: layout, escaping, the line adjustments and the encoding.
#include "xml_export/SalvarXML.h"
#include "xml_export/XmlDocumentWriter.h"
#include "xml_export/XmlSubmission.h"

#include "platform/xml/XmlBinding.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace qolt::xmlexport;

namespace {

// The bytes the tree path writes for a root holding an empty list element,
// an element with the leaf `text` and an empty leaf.
QByteArray treeBytes(const QString& text)
{
    QDomDocument dom;
    QDomElement root = dom.createElement(QStringLiteral("remessa"));
    dom.appendChild(root);
    QDomElement list = dom.createElement(QStringLiteral("lista"));
    root.appendChild(list);
    QDomElement item = dom.createElement(QStringLiteral("item"));
    list.appendChild(item);
    QDomElement leaf = dom.createElement(QStringLiteral("nome"));
    item.appendChild(leaf);
    if (!text.isEmpty())
        leaf.appendChild(dom.createTextNode(text));
    item.appendChild(dom.createElement(QStringLiteral("vazio")));
    const QString whole = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") + dom.toString(2);
    return ConteudoArquivoXML(withXmlCharactersOnly(whole));
}

QByteArray writerBytes(const QString& text)
{
    XmlDocumentWriter doc;
    doc.open("remessa");
    doc.open("lista");
    doc.open("item");
    doc.leaf("nome", text);
    doc.leaf("vazio", QString());
    while (doc.depth() > 0)
        doc.close();
    return doc.bytes();
}

} // namespace

TEST(XmlDocumentWriter, WritesWhatTheTreeWrites)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa>\r\n  <lista>\r\n"
                            "    <item>\r\n";
    const QByteArray tail = "      <vazio/>\r\n    </item>\r\n  </lista>\r\n</remessa>\r\n";
    const struct {
        const char* text; // UTF-8
        const char* line; // the leaf's line(s) in the file
        bool lineFeed;    // holds a CR or LF not of a CR LF pair (the tree's saving blanks it)
    } cases[] = {
        {"PREFEITURA", "      <nome>PREFEITURA</nome>\r\n", false},
        {"", "      <nome/>\r\n", false},
        {"  ", "      <nome>  </nome>\r\n", false},
        {"a<b>c&d\"e'f", "      <nome>a&lt;b>c&amp;d\"e'f</nome>\r\n", false},
        // Each character to escape as the only one of its text, at its start,
        // its end or alone.
        {"ESPORTE & LAZER", "      <nome>ESPORTE &amp; LAZER</nome>\r\n", false},
        {"&", "      <nome>&amp;</nome>\r\n", false},
        {"P&D", "      <nome>P&amp;D</nome>\r\n", false},
        {"&amp;", "      <nome>&amp;amp;</nome>\r\n", false},
        {"A&", "      <nome>A&amp;</nome>\r\n", false},
        {"\xc3\x81GUA & ESGOTO", "      <nome>\xc1GUA &amp; ESGOTO</nome>\r\n", false},
        {"a<b", "      <nome>a&lt;b</nome>\r\n", false},
        {"<", "      <nome>&lt;</nome>\r\n", false},
        {"x]]>", "      <nome>x]]&gt;</nome>\r\n", false},
        {"a>b", "      <nome>a>b</nome>\r\n", false},
        {"\r\n", "      <nome>&#xd;\r\n</nome>\r\n", false},
        {"\x01", "      <nome> </nome>\r\n", false},
        {"x]]>y]>z", "      <nome>x]]&gt;y]>z</nome>\r\n", false},
        {"linha\r\noutra", "      <nome>linha&#xd;\r\noutra</nome>\r\n", false},
        {"linha\noutra", "      <nome>linha outra</nome>\r\n", true},
        {"sem\rpar", "      <nome>sem par</nome>\r\n", true},
        {"\n\r\r\n\r", "      <nome>  &#xd;\r\n </nome>\r\n", true},
        {"tab\tfeed\x0c" "fim", "      <nome>tab feed fim</nome>\r\n", false},
        // DEL and C1 controls (an undefined CP1252 byte, 0x81 or 0x9D, read back).
        {"a\x7f" "b\xc2\x81" "c\xc2\x9d", "      <nome>a b c </nome>\r\n", false},
        // Each as the only character of its text that is not written as it stands:
        // DEL, the first and the last C1 control; and the last of ISO-8859-1, kept.
        {"a\x7f" "b", "      <nome>a b</nome>\r\n", false},
        {"a\xc2\x80" "b", "      <nome>a b</nome>\r\n", false},
        {"a\xc2\x9f" "b", "      <nome>a b</nome>\r\n", false},
        {"a\xc3\xbf" "b", "      <nome>a\xff" "b</nome>\r\n", false},
        // The first character beyond ISO-8859-1, written as its reference.
        {"a\xc4\x80" "b", "      <nome>a&#256;b</nome>\r\n", false},
        {"1,5 e 2,a", "      <nome>1.5 e 2,a</nome>\r\n", false},
        {"a xmlns=\"\" b", "      <nome>a b</nome>\r\n", false},
        {"S\xc3\xa3o \xe2\x82\xac", "      <nome>S\xe3o &#8364;</nome>\r\n", false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(writerBytes(text), head + c.line + tail) << c.text;
        if (!c.lineFeed) {
            EXPECT_EQ(writerBytes(text), treeBytes(text)) << c.text;
        }
    }
}

TEST(XmlDocumentWriter, NumbersAndDepth)
{
    XmlDocumentWriter doc;
    EXPECT_EQ(doc.depth(), 0);
    doc.open("remessa");
    doc.leaf("ano", qint64(2016));
    doc.leaf("valor", qint64(-42));
    EXPECT_EQ(doc.depth(), 1);
    doc.close();
    EXPECT_EQ(doc.depth(), 0);
    EXPECT_EQ(doc.bytes(), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa>\r\n"
                                      "  <ano>2016</ano>\r\n  <valor>-42</valor>\r\n</remessa>\r\n"));
}

// The check reads a document in pieces and judges it as a read of the whole
// bytes at once judges it: the same verdict, the same line and complaint.
TEST(XmlWellFormedCheck, LargeDocumentsReadInPieces)
{
    QByteArray items;
    for (int i = 0; i < 20000; ++i)
        items += "  <item>" + QByteArray::number(i) + "</item>\r\n";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<remessa>\r\n";
    ASSERT_GT(items.size(), 4 * 64 * 1024);
    const struct {
        const char* what;
        QByteArray bytes;
        bool wellFormed;
    } cases[] = {
        {"whole", head + items + "</remessa>\r\n", true},
        {"whole, blanks after the root", head + items + "</remessa>\r\n \r\n\t", true},
        {"an unclosed item far in", head + items + "<item>\r\n</remessa>\r\n", false},
        {"cut before its end", head + items, false},
        {"a second root far after the first", head + "</remessa>\r\n" + QByteArray(200000, ' ') + "<remessa/>\r\n",
         false},
        {"a character reference of no character", head + items + "<b>&#12;</b></remessa>\r\n", false},
    };
    for (const auto& c : cases) {
        QXmlStreamReader whole(c.bytes);
        while (!whole.atEnd())
            whole.readNext();
        ASSERT_EQ(whole.hasError(), !c.wellFormed) << c.what;
        if (c.wellFormed) {
            EXPECT_NO_THROW(checkWellFormed(c.bytes, QStringLiteral("LOA.XML"))) << c.what;
            continue;
        }
        const QString expected = QStringLiteral("(linha %1, coluna %2): %3")
                                     .arg(whole.lineNumber())
                                     .arg(whole.columnNumber())
                                     .arg(whole.errorString());
        try {
            checkWellFormed(c.bytes, QStringLiteral("LOA.XML"));
            ADD_FAILURE() << c.what << ": no complaint";
        } catch (const ESalvarXMLError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).endsWith(expected))
                << c.what << ": " << e.what() << " / " << qPrintable(expected);
        }
    }
}
