#include "platform/money/Decimal.h"

#include <QString>
#include <gtest/gtest.h>

using qolt::Decimal;

TEST(Decimal, ParsesAndPrintsExactly)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {"-142795.70", "-142795.70"}, {"0.1", "0.1"}, {"1234,56", "1234.56"},
        {"  7 ", "7"}, {"-.5", "-0.5"}, {"99999999999999999.99", "99999999999999999.99"},
        // Mantissas beyond 64 bits, either sign.
        {"-18446744073709551616.01", "-18446744073709551616.01"},
        {"123456789012345678901234567.123456789", "123456789012345678901234567.123456789"},
        {"0.000000000000000001", "0.000000000000000001"}, {"-10", "-10"},
    };
    for (auto c : cases)
        EXPECT_EQ(Decimal::parse(c.in).toString(), c.out) << c.in;
    for (const char* bad : {"", "-", "1.2.3", "1e5", "abc", "1 2"})
        EXPECT_FALSE(Decimal::tryParse(bad, nullptr)) << bad;
}

TEST(Decimal, SumsWithoutBinaryError)
{
    Decimal sum;
    for (int i = 0; i < 10; ++i)
        sum += Decimal::parse("0.1");
    EXPECT_EQ(sum, Decimal(1));
    EXPECT_EQ((Decimal::parse("0.1") + Decimal::parse("0.2")).toString(), "0.3");
    EXPECT_EQ((Decimal::parse("1.10") * Decimal::parse("3")).toString(), "3.30");
}

TEST(Decimal, RoundsAsAsked)
{
    struct Case { const char* in; int scale; Decimal::Rounding mode; const char* out; } cases[] = {
        {"2.345", 2, Decimal::Rounding::HalfUp, "2.35"},
        {"-2.345", 2, Decimal::Rounding::HalfUp, "-2.35"},
        {"2.345", 2, Decimal::Rounding::HalfEven, "2.34"},
        {"2.355", 2, Decimal::Rounding::HalfEven, "2.36"},
        {"2.349", 2, Decimal::Rounding::TowardZero, "2.34"},
        {"5", 2, Decimal::Rounding::HalfUp, "5.00"},
    };
    for (auto c : cases)
        EXPECT_EQ(Decimal::parse(c.in).rounded(c.scale, c.mode).toString(), c.out) << c.in;
    EXPECT_EQ(Decimal(10).divided(Decimal(3), 2).toString(), "3.33");
    EXPECT_EQ(Decimal(-2).divided(Decimal(3), 2).toString(), "-0.67");
    EXPECT_THROW(Decimal(1).divided(Decimal(0), 2), std::domain_error);
}

TEST(Decimal, BrazilianDisplay)
{
    EXPECT_EQ(Decimal::parse("-1234567.891").toBrazilian(), "-1.234.567,89");
    EXPECT_EQ(Decimal::parse("0.5").toBrazilian(), "0,50");
    EXPECT_EQ(Decimal::parse("999.999").toBrazilian(), "1.000,00");
    // An amount that rounds to zero shows no sign, whichever side it comes
    // from; half a centavo below zero rounds away from it and keeps its sign.
    const struct {
        const char* value;
        int decimals;
        const char* shown;
    } nearZero[] = {
        {"-0.004", 2, "0,00"}, {"-0.0049999", 2, "0,00"}, {"-0.005", 2, "-0,01"}, {"0.004", 2, "0,00"},
        {"-0.4", 0, "0"},      {"-0.5", 0, "-1"},
    };
    for (const auto& c : nearZero)
        EXPECT_EQ(Decimal::parse(c.value).toBrazilian(c.decimals), QString::fromLatin1(c.shown)) << c.value;
}
