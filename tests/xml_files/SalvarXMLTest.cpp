// The submission-file writer: line adjustments, ISO-8859-1 bytes, CR LF, and the
// file replaced only by a complete one.
#include "xml_export/SalvarXML.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& text)
{
    return ConteudoArquivoXML(text);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SalvarXML, LineAdjustments)
{
    struct Case
    {
        const char* in;   // UTF-8
        QByteArray out;   // the file's bytes
    };
    const Case cases[] = {
        {"<v>1234,56</v>", "<v>1234.56</v>\r\n"},
        {"<e>Rua A, 12</e>", "<e>Rua A, 12</e>\r\n"},
        {"<e>Lote 3,4</e>", "<e>Lote 3.4</e>\r\n"},
        {"<e>0,1,2,3,4,5,6,7,8,9,x</e>", "<e>0.1.2.3.4.5.6.7.8.9,x</e>\r\n"},
        {"<valor,1/>", "<valor.1/>\r\n"}, // wherever it stands
        {"<a xmlns=\"\"><b xmlns=\"urn:x\"/></a>", "<a><b xmlns=\"urn:x\"/></a>\r\n"},
        {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"},
        {"<n>Ação çé</n>", "<n>A\xE7\xE3o \xE7\xE9</n>\r\n"},
        {"<n>€ 5 — 𝄞</n>", "<n>&#8364; 5 &#8212; &#119070;</n>\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(QString::fromUtf8(c.in)), c.out) << c.in;
}

// A text is written one byte a character up to its first character beyond
// ISO-8859-1 (U+00FF the last one written as it stands, U+0100 the first
// one not); every character from there on as its byte or its reference.
TEST(SalvarXML, CharactersAtTheEndOfIso88591)
{
    struct Case
    {
        const char* name;
        QString in;
        QByteArray out; // the file's bytes
    };
    const Case cases[] = {
        {"the last one alone", QStringLiteral("\u00FF"), "\xFF\r\n"},
        {"the last one amid text", QStringLiteral("<n>a\u00FF" "b</n>"), "<n>a\xFF" "b</n>\r\n"},
        {"the first one beyond alone", QStringLiteral("\u0100"), "&#256;\r\n"},
        {"the first one beyond amid text", QStringLiteral("<n>a\u0100" "b</n>"), "<n>a&#256;b</n>\r\n"},
        {"the two side by side", QStringLiteral("<n>\u00FF\u0100\u00FF</n>"), "<n>\xFF&#256;\xFF</n>\r\n"},
        {"the first one beyond after another", QStringLiteral("<n>\u20AC\u0100</n>"), "<n>&#8364;&#256;</n>\r\n"},
        {"the next one beyond", QStringLiteral("<n>\u0101</n>"), "<n>&#257;</n>\r\n"},
        // Windows-1252 has these, ISO-8859-1 does not.
        {"a letter of Windows-1252", QStringLiteral("<n>\u0152\u0178</n>"), "<n>&#338;&#376;</n>\r\n"},
        {"a sign of Windows-1252", QStringLiteral("<n>\u20AC</n>"), "<n>&#8364;</n>\r\n"},
        {"the replacement character", QStringLiteral("<n>\uFFFD</n>"), "<n>&#65533;</n>\r\n"},
        {"beyond the basic plane", QString::fromUtf8("<n>\xF0\x9D\x84\x9E</n>"), "<n>&#119070;</n>\r\n"},
        {"a lone half of a pair", QStringLiteral("<n>") + QChar(0xD800) + QStringLiteral("</n>"),
         "<n>&#65533;</n>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written = bytesOf(c.in);
        EXPECT_EQ(written, c.out);
        EXPECT_FALSE(written.contains('\0'));
    }
}

TEST(SalvarXML, EveryLineEndsInCrLf)
{
    EXPECT_EQ(bytesOf("<a>\n  <b>1,5</b>\n</a>\n"), QByteArray("<a>\r\n  <b>1.5</b>\r\n</a>\r\n"));
    EXPECT_EQ(bytesOf("<a>\r\n</a>"), QByteArray("<a>\r\n</a>\r\n"));
    EXPECT_EQ(ConteudoArquivoXML(QStringList{"<?xml version=\"1.0\"?>", "<r/>"}),
              QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r/>\r\n"));
}

TEST(SalvarXML, WritesAndReplacesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Vodado_Anuais.XML");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer file that must disappear entirely");
    }
    SalvarXML(QStringLiteral("<?xml version=\"1.0\"?>\n<r>ç 2,5</r>\n"), path);
    EXPECT_EQ(readAll(path), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>\xE7 2.5</r>\r\n"));
    // Nothing but the file is left in the folder (no temporary file).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Vodado_Anuais.XML"});
}

TEST(SalvarXML, AFolderThatDoesNotExistRaises)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("falta/LOA.XML");
    EXPECT_THROW(SalvarXML(QStringList{"<r/>"}, path), ESalvarXMLError);
    EXPECT_FALSE(QFile::exists(path));
}
