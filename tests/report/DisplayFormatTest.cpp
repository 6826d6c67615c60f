#include "platform/report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include "ReportTestSupport.h"
#include <gtest/gtest.h>

using qolt::Decimal;
using namespace qolt::report;
using report_test::dec;
using report_test::kAmount;


TEST(DisplayFormat, AmountsInBrazilianForm)
{
    struct Case {
        const char* value;
        const char* format;
        const char* expected;
    } cases[] = {
        {"1234.56", "#,0.00;-#,0.00", "1.234,56"},
        {"-1234.56", "#,0.00;-#,0.00", "-1.234,56"},
        {"0", "#,0.00;-#,0.00", "0,00"},
        {"-0.004", "#,0.00;-#,0.00", "0,00"},           // no negative zero
        {"-0.005", "#,0.00;-#,0.00", "-0,01"},          // half away from zero
        {"1234567890.125", "#,0.00;-#,0.00", "1.234.567.890,13"},
        {"-99999999999999999.99", "#,0.00;-#,0.00", "-99.999.999.999.999.999,99"},
        {"999.999", "#,0.00;-#,0.00", "1.000,00"},
        {"0.5", "#,0.00", "0,50"},
        {"-1234.5", "#,0.00", "-1.234,50"},             // no negative section: minus in front
        {"1234.5", "#,0.00;(#,0.00)", "1.234,50"},
        {"-1234.5", "#,0.00;(#,0.00)", "(1.234,50)"},
        {"0", "#,0.00;-#,0.00;'zero'", "zero"},
        {"7", "000", "007"},
        {"1234567", "#,0", "1.234.567"},
        {"1.5", "0.##", "1,5"},
        {"2", "0.##", "2"},
        {"1234.5", "'R$ '#,0.00", "R$ 1.234,50"},
        {"12.345", "0.00 %", "12,35 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(Decimal::parse(c.value), c.format), c.expected) << c.value << " " << c.format;
}

TEST(DisplayFormat, FieldValuesOfEveryKind)
{
    struct Case {
        QVariant value;
        QString format;
        QString expected;
    } cases[] = {
        {QVariant::fromValue(Decimal::parse("-142795.70")), kAmount, "-142.795,70"},
        {QVariant(0.1 + 0.2), kAmount, "0,30"},             // float column: no binary noise
        {QVariant(1234.565), kAmount, "1.234,57"},          // 1234.56499.. in binary, 1234.565 as written
        {QVariant(-2.675), kAmount, "-2,68"},
        {QVariant(qlonglong(1234567)), kAmount, "1.234.567,00"},
        {QVariant(42), QString(), "42"},
        {QVariant::fromValue(Decimal::parse("1234.50")), QString(), "1234,5"},
        {QVariant(2.25), QString(), "2,25"},
        {QVariant(QString("0012")), QStringLiteral("000"), "0012"}, // text is never reformatted
        {QVariant(QDate(2016, 12, 31)), QString(), "31/12/2016"},
        {QVariant(QDate(2016, 3, 5)), QStringLiteral("dd/mm/yyyy"), "05/03/2016"},
        {QVariant(QDateTime(QDate(2016, 12, 31), QTime(0, 0))), QString(), "31/12/2016"},
        {QVariant(QDateTime(QDate(2016, 12, 31), QTime(14, 5, 9))), QString(), "31/12/2016 14:05:09"},
        {QVariant(QDateTime(QDate(2016, 12, 31), QTime(14, 5))), QStringLiteral("dd/mm/yy hh:nn"), "31/12/16 14:05"},
        {QVariant(QDate(2016, 1, 9)), QStringLiteral("d 'de' mmmm 'de' yyyy"), "9 de janeiro de 2016"},
        {QVariant(), kAmount, ""},
        {QVariant(QString("Credor S/A")), QString(), "Credor S/A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.value, c.format), c.expected) << c.value.toString().toStdString();
}

TEST(DisplayFormat, KeysCompareNumbersByValue)
{
    EXPECT_EQ(keyText(QVariant(5)), keyText(QVariant::fromValue(Decimal::parse("5.00"))));
    EXPECT_EQ(keyText(QVariant(5.0)), keyText(QVariant(qlonglong(5))));
    EXPECT_EQ(keyText(QVariant(QString(" 2016 "))), "2016");
    EXPECT_NE(keyText(QVariant(QString("05"))), keyText(QVariant(5))); // codes stay text
    EXPECT_EQ(toQtDateFormat("dd/mm/yyyy hh:nn:ss"), "dd/MM/yyyy hh:mm:ss");
}
