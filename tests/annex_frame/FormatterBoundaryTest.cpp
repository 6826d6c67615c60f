// The field formatters at the edges of their rules: a text exactly as wide as
// its field and one character either side; the trim limit (code 32 goes, code
// 33 stays); the character classes of PEGANUMERO and Verif_AlfaNum at the ends
// of each range and just outside; the leap-year rule's centuries.
#include "annex_text/TextFormatters.h"

#include <gtest/gtest.h>

using namespace qolt;

TEST(FormatterBoundary, WidthsAtTheFieldAndOneEitherSide)
{
    const struct {
        const char* what;
        QString actual;
        QString expected;
    } cases[] = {
        {"TamString one short", TamString("ABCD", 5), "ABCD "},
        {"TamString exact", TamString("ABCDE", 5), "ABCDE"},
        {"TamString one over", TamString("ABCDEF", 5), "ABCDE"},
        {"TamStringEsquerda one short", TamStringEsquerda("ABCD", 5), " ABCD"},
        {"TamStringEsquerda exact", TamStringEsquerda("ABCDE", 5), "ABCDE"},
        {"TamStringEsquerda one over", TamStringEsquerda("ABCDEF", 5), "ABCDE"},
        {"TamValor one short", TamValor("1234", 5), "01234"},
        {"TamValor exact", TamValor("12345", 5), "12345"},
        {"TamValor one over keeps the last", TamValor("123456", 5), "23456"},
        {"TamValor negative one short", TamValor("-123", 5), "-0123"},
        {"TamValor negative exact", TamValor("-1234", 5), "-1234"},
        {"TamValor negative one over loses its sign", TamValor("-12345", 5), "12345"},
        {"TamValor separators do not count", TamValor("1.234,5", 5), "12345"},
        {"Tira_Char39 exact", Tira_Char39(3, "ABC"), "ABC"},
        {"Tira_Char39 one over", Tira_Char39(3, "ABCD"), "ABC"},
        {"zero 1", zero(1, "7"), "07"},
        {"zero 0", zero(0, "7"), "7"},
        {"zero -1", zero(-1, "7"), "7"},
        {"Vazio 1", Vazio(1), " "},
        {"Vazio -1", Vazio(-1), ""},
        {"NumeroLinha 999999999", NumeroLinha(999999999), "0999999999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(FormatterBoundary, TrimTakesCodesUpTo32AndKeeps33)
{
    const struct {
        const char* what;
        QString actual;
        QString expected;
    } cases[] = {
        {"code 32 both ends", TamString(QStringLiteral(" A "), 3), "A  "},
        {"code 31 both ends", TamString(QStringLiteral("\x1f" "A" "\x1f"), 3), "A  "},
        {"code 1 both ends", TamString(QStringLiteral("\x01" "A" "\x01"), 3), "A  "},
        {"code 33 both ends stays", TamString(QStringLiteral("!A!"), 3), "!A!"},
        {"Esquerda code 32", TamStringEsquerda(QStringLiteral(" A "), 3), "  A"},
        {"Esquerda code 33 stays", TamStringEsquerda(QStringLiteral("!A!"), 3), "!A!"},
        {"TamValor code 32", TamValor(QStringLiteral(" 12 "), 4), "0012"},
        {"Tira_Char39 code 32 and 33", Tira_Char39(5, QStringLiteral(" !A! ")), "!A!"},
        {"trimControl", trimControl(QStringLiteral("\x20\x1f!\x20!\x1f\x20")), "! !"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(FormatterBoundary, CharacterClassesAtTheEndsOfEachRange)
{
    // PEGANUMERO keeps 0 to 9: "/" is just below "0" and ":" just above "9".
    EXPECT_EQ(PEGANUMERO(QStringLiteral("/0:9/")), "09");
    EXPECT_EQ(PEGANUMERO(QString(QChar(0x0660))), "") << "an Arabic-Indic zero is not 0";

    // Verif_AlfaNum: true when a character other than 0-9, A-Z, a-z is held.
    const struct {
        const char* text;
        bool other;
    } cases[] = {
        {"0", false}, {"9", false}, {"A", false}, {"Z", false}, {"a", false}, {"z", false},
        {"/", true},  {":", true},  {"@", true},  {"[", true},  {"`", true},  {"{", true},
        {" 0Az ", false},  // the blanks of both ends are trimmed away
    };
    for (const auto& c : cases)
        EXPECT_EQ(Verif_AlfaNum(QString::fromLatin1(c.text)), c.other) << "'" << c.text << "'";
    EXPECT_TRUE(Verif_AlfaNum(QStringLiteral("\u00C0"))) << "a letter with an accent is not A-Z";
}

TEST(FormatterBoundary, LeapYearsAtTheirCenturies)
{
    const struct {
        int year;
        bool leap;
    } cases[] = {
        {2015, false}, {2016, true}, {2017, false}, {2100, false},
        {2400, true},  {1600, true}, {1700, false}, {2004, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnoBiSexto(c.year), c.leap) << c.year;
}
