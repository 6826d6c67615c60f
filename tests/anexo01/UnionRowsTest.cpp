// The rows of a list gathered in code from several reads: kept once and
// ordered as Firebird's UNION and ORDER BY keep and order them (WIN1252,
// binary collation, NULL first, trailing blanks not significant).
#include "annex_text/UnionRows.h"

#include <gtest/gtest.h>

using namespace qolt;

namespace {

SqlText t(const char* text)
{
    return SqlText{false, QString::fromUtf8(text)};
}
const SqlText kNull{};

QString show(const QList<UnionRows::Row>& rows)
{
    QStringList out;
    for (const UnionRows::Row& r : rows) {
        QStringList cols;
        for (const SqlText& v : r)
            cols << (v.isNull ? QStringLiteral("NULL") : QLatin1Char('\'') + v.text + QLatin1Char('\''));
        out << cols.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(UnionRows, TextsCompareAsFirebirdComparesThem)
{
    const struct {
        SqlText a, b;
        int sign;
    } cases[] = {
        {kNull, kNull, 0},
        {kNull, t(""), -1},
        {t(""), kNull, 1},
        {t("A"), t("A  "), 0},        // trailing blanks are padding
        {t(""), t("   "), 0},
        {t("A"), t("B"), -1},
        {t("a"), t("B"), 1},          // bytes, not letters: lower case after upper case
        {t("A\x01"), t("A"), -1},     // the shorter text is padded with blanks (0x20)
        {t("AB"), t("A"), 1},
        {t("Z"), t("\xc3\x87"), -1},  // "Ç" is 0xC7 in CP1252
        {t("\xe2\x82\xac"), t("\xc3\x87"), -1}, // "€" is 0x80
        {t("7003"), t("70030"), -1},
    };
    for (const auto& c : cases) {
        const int got = SqlText::compare(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.text.toStdString() << " / " << c.b.text.toStdString();
    }
}

TEST(UnionRows, RowsAreKeptOnceAndOrderedByTheOrderColumnsThenTheOthers)
{
    UnionRows rows({1});
    rows.add({t("x"), t("2")});
    rows.add({t("b"), t("1")});
    rows.add({t("a"), t("1")});
    rows.add({t("x "), t("2")}); // equal to the first row: the first stands for both
    rows.add({kNull, t("2")});
    rows.add({t(""), t("2")});  // an empty text is not NULL
    rows.add({t("a"), kNull});
    EXPECT_EQ(show(rows.ordered()), QStringLiteral("'a',NULL 'a','1' 'b','1' NULL,'2' '','2' 'x','2'"));
}
