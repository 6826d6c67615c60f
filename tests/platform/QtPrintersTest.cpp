// Failure messages show Qt's strings, byte arrays and variants as text, in
// every test program (the printers come with GoogleTest's own header).
#include <QStringList>
#include <gtest/gtest.h>

TEST(QtPrinters, StringsBytesAndVariantsPrintAsText)
{
    using ::testing::PrintToString;
    EXPECT_EQ(PrintToString(QStringLiteral("São Tomé")), "\"São Tomé\"");
    EXPECT_EQ(PrintToString(QString()), "\"\"");
    EXPECT_EQ(PrintToString(QByteArray("A13\r\n")), "\"A13\\r\\n\"");
    EXPECT_EQ(PrintToString(QVariant(QStringLiteral("abc"))), "QVariant(QString, \"abc\")");
    EXPECT_EQ(PrintToString(QVariant(7)), "QVariant(int, 7)");
    EXPECT_EQ(PrintToString(QVariant()), "QVariant(Invalid)");
    // Inside containers too.
    EXPECT_EQ(PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b")}), "{ \"a\", \"b\" }");
}
