// Amounts as users type and read them: thousands grouped by ".", decimals
// after ",". One routine reads the typed text and one writes the shown text.
#include "platform/money/Decimal.h"

#include <gtest/gtest.h>

using qolt::Decimal;

TEST(BrazilianAmount, TypedTextsReadAsTheUserMeansThem)
{
    struct Case {
        const char* typed;
        const char* value;  // nullptr: refused
    } cases[] = {
        {"1.500", "1500"},
        {"1.234,56", "1234.56"},
        {"1234,56", "1234.56"},
        {"1500", "1500"},
        {"45.000,00", "45000.00"},
        {"1.000.000", "1000000"},
        {"-1.234,5", "-1234.5"},
        {"+3", "3"},
        {" 7,25 ", "7.25"},
        {"0,01", "0.01"},
        {",5", "0.5"},
        {"12,", "12"},
        {"999.999.999.999,99", "999999999999.99"},
        // Not amounts in the Brazilian form: refused, never guessed.
        {"", nullptr},
        {"   ", nullptr},
        {"abc", nullptr},
        {"1.50", nullptr},
        {"1234.56", nullptr},
        {"12.34,5", nullptr},
        {"1.2345", nullptr},
        {"1..500", nullptr},
        {".500", nullptr},
        {"1.500.", nullptr},
        {"1,234,56", nullptr},
        {"1,2.3", nullptr},
        {"1 500", nullptr},
        {"R$ 10", nullptr},
        {"1,5e3", nullptr},
        {"-", nullptr},
        {",", nullptr},
        {"--1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Decimal d(-99);
        const bool ok = Decimal::tryParseBrazilian(QString::fromUtf8(c.typed), &d);
        EXPECT_EQ(ok, c.value != nullptr);
        if (ok && c.value) {
            EXPECT_EQ(d.toString(), QString::fromLatin1(c.value));
        }
    }
}

TEST(BrazilianAmount, ShownTextsReadBackToTheSameAmount)
{
    struct Case {
        const char* value;
        const char* shown;
    } cases[] = {
        {"45000", "45.000,00"},    {"1500", "1.500,00"},  {"1234.56", "1.234,56"},
        {"-1234567.8", "-1.234.567,80"}, {"0.5", "0,50"}, {"999", "999,00"},
        {"0", "0,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Decimal d = Decimal::parse(QString::fromLatin1(c.value));
        EXPECT_EQ(d.toBrazilian(2), QString::fromUtf8(c.shown));
        Decimal back;
        ASSERT_TRUE(Decimal::tryParseBrazilian(d.toBrazilian(2), &back));
        EXPECT_EQ(back, d);
    }
}
