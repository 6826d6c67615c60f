#include "annex_text/TextFormatters.h"

#include <gtest/gtest.h>

using namespace qolt;

namespace {

struct Case {
    const char* what;
    QString actual;
    QString expected;
};

} // namespace

TEST(TextFormatters, FieldFormattersTable)
{
    const Case cases[] = {
        {"TamString empty gives blanks", TamString("", 5), "     "},
        {"TamString cuts to width", TamString("ABCDEFG", 4), "ABCD"},
        {"TamString pads on the right after trim", TamString("  AB \t", 5), "AB   "},
        {"TamString apostrophe becomes blank", TamString(QStringLiteral("D'ÁVILA"), 8), QStringLiteral("D ÁVILA ")},
        {"TamString line break becomes blanks, width kept", TamString("RUA A\r\nCASA", 12), "RUA A  CASA "},
        {"TamString lone LF inside a cut value", TamString("AB\nCD", 3), "AB "},
        {"TamString control chars trimmed", TamString(QString("\x01X\x1f"), 2), "X "},
        {"TamStringEsquerda pads on the left", TamStringEsquerda("12", 5), "   12"},
        {"TamStringEsquerda keeps apostrophes", TamStringEsquerda("D'A", 4), " D'A"},
        {"TamStringEsquerda line break", TamStringEsquerda("A\nB", 4), " A B"},
        {"TamStringEsquerda cuts", TamStringEsquerda("123456", 3), "123"},
        {"TamValor empty gives zeros", TamValor("", 14), "00000000000000"},
        {"TamValor Brazilian amount", TamValor("1.234,56", 14), "00000000123456"},
        {"TamValor negative", TamValor("-10,00", 14), "-0000000001000"},
        {"TamValor negative half", TamValor("-0,50", 14), "-0000000000050"},
        {"TamValor fixed notation", TamValor("1234.56", 10), "0000123456"},
        {"TamValor wider keeps last", TamValor("1234567", 5), "34567"},
        {"TamValor exact width keeps sign", TamValor("-1234", 5), "-1234"},
        {"TamValor Decimal", TamValor(Decimal::parse("-1234.5"), 14), "-0000000123450"},
        {"TamValor Decimal rounds to centavos", TamValor(Decimal::parse("0.005"), 6), "000001"},
        {"TamValor Decimal zero", TamValor(Decimal(0), 4), "0000"},
        {"TextoValor", TextoValor(Decimal::parse("1234,5")), "1234.50"},
        {"zero 3", zero(3, "7"), "0007"},
        {"zero negative count", zero(-2, "7"), "7"},
        {"Vazio 0", Vazio(0), ""},
        {"Vazio 3", Vazio(3), "   "},
        {"PEGANUMERO mixed", PEGANUMERO("12.345-6"), "123456"},
        {"PEGANUMERO no digits", PEGANUMERO("abc"), ""},
        {"Tira_Char39", Tira_Char39(5, " O'BRIEN SA "), "O BRI"},
        {"Tira_Char39 no padding", Tira_Char39(10, "AB"), "AB"},
        {"NumeroLinha 1", NumeroLinha(1), "0000000001"},
        {"NumeroLinha 12345", NumeroLinha(12345), "0000012345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(TextFormatters, TamValorReportsOverflow)
{
    bool overflow = false;
    EXPECT_EQ(TamValor("1234567", 5, &overflow), "34567");
    EXPECT_TRUE(overflow);
    EXPECT_EQ(TamValor("-1234", 5, &overflow), "-1234");
    EXPECT_FALSE(overflow);
    // A negative amount one digit too wide loses its sign: the caller must know.
    EXPECT_EQ(TamValor(Decimal::parse("-123456789012.34"), 14, &overflow), "12345678901234");
    EXPECT_TRUE(overflow);
    EXPECT_EQ(TamValor(Decimal::parse("999999999999.99"), 14, &overflow), "99999999999999");
    EXPECT_FALSE(overflow);
}

TEST(TextFormatters, PredicatesTable)
{
    struct B {
        const char* what;
        bool actual;
        bool expected;
    } cases[] = {
        {"alnum only", Verif_AlfaNum(" AbC123 "), false},
        {"blank inside", Verif_AlfaNum("AB C"), true},
        {"accent", Verif_AlfaNum(QStringLiteral("AÇ")), true},
        {"punctuation", Verif_AlfaNum("A-1"), true},
        {"empty", Verif_AlfaNum(""), false},
        {"2016 leap", AnoBiSexto(2016), true},
        {"2015 not", AnoBiSexto(2015), false},
        {"1900 not", AnoBiSexto(1900), false},
        {"2000 leap", AnoBiSexto(2000), true},
    };
    for (const B& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}
