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
