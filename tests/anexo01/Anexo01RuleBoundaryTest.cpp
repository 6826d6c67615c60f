// The rules of the Anexo 01 files at their edges: a source code of two
// characters is too short and one of three is not; the bimester's realisation
// exceeds the exercise's only when strictly greater, reversed for a deduction
// (a code whose first character is "9", not "8" or a later digit of the code);
// the source code joined with its zeros keeps its first ten characters.
#include "annex_text/GerarAnexo01Receita.h"

#include <gtest/gtest.h>

using namespace qolt;

TEST(Anexo01RuleBoundary, ASourceCodeOfFewerThanThreeCharactersIsTooShort)
{
    const struct {
        QString codigo;
        bool curto;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("1"), true},
        {QStringLiteral("01"), true},
        {QStringLiteral(" 01 "), true},   // blanks do not count
        {QStringLiteral("\x01" "01"), true},
        {QStringLiteral("001"), false},
        {QStringLiteral(" 001 "), false},
        {QStringLiteral("0001"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anexo01::codigoFonteCurto(c.codigo), c.curto) << "'" << c.codigo.toStdString() << "'";
}

TEST(Anexo01RuleBoundary, TheBimesterExceedsTheExerciseOnlyWhenStrictlyGreater)
{
    const struct {
        const char* codigo;
        const char* bimestre;
        const char* exercicio;
        bool excede;
    } cases[] = {
        {"17210102", "100.00", "100.00", false},   // equal
        {"17210102", "100.01", "100.00", true},    // one centavo more
        {"17210102", "99.99", "100.00", false},
        {"17210102", "-0.01", "0.00", false},
        {"17210102", "0.00", "-0.01", true},
        {"97210102", "-100.00", "-100.00", false}, // a deduction, equal
        {"97210102", "-100.01", "-100.00", true},  // its bimester one centavo deeper
        {"97210102", "-99.99", "-100.00", false},
        {"81210102", "-100.01", "-100.00", false}, // "8" is not a deduction
        {"81210102", "100.01", "100.00", true},
        {"19721010", "-100.01", "-100.00", false}, // a "9" further in does not count
        {"9", "0.00", "0.01", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anexo01::realizadoBimestreExcede(QString::fromLatin1(c.codigo), Decimal::parse(c.bimestre),
                                                   Decimal::parse(c.exercicio)),
                  c.excede)
            << c.codigo << " " << c.bimestre << " / " << c.exercicio;
}

TEST(Anexo01RuleBoundary, TheSourceCodeKeepsItsFirstTenCharacters)
{
    const struct {
        const char *induso, *grupo, *codigo, *fonte;
    } cases[] = {
        {"0", "1", "001", "0100100000"},   // five joined, five zeros: exactly ten
        {"0", "10", "001", "0100010000"},  // six joined: one zero less
        {"0", "1", "01", "010100000"},     // four joined: nine characters, the field pads them
        {"", "", "", "00000"},
        {"01", "0001", "00001", "0100010000"},  // eleven joined: their first ten
    };
    for (const auto& c : cases)
        EXPECT_EQ(anexo01::codigoFonte(QString::fromLatin1(c.induso), QString::fromLatin1(c.grupo),
                                       QString::fromLatin1(c.codigo)),
                  QString::fromLatin1(c.fonte))
            << c.induso << "|" << c.grupo << "|" << c.codigo;
}
