// The own controls at the edges of what they accept: check digits whose
// remainder is 10 (digit 0) or 0, digit counts one short and one over, the
// characters just inside and outside the allowed class; dates on the last day
// of each month and the day after; the gauge's ranges at their ends; the hint
// balloon whose last pixel is on the desktop's edge, and one pixel beyond; the
// focus colour's SkipTag at 0 and around the tag it skips.
#include "app/controls/EChkCNPJ.h"
#include "app/controls/EChkCPF.h"
#include "app/controls/EDateEd.h"
#include "app/controls/EFocCol.h"
#include "app/controls/EGauge.h"
#include "app/controls/EHintBal.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qolt;

TEST(CheckDigitBoundary, RemaindersOfTenAndZeroDigitCountsAndCharacterClass)
{
    const struct {
        const char* what;
        const char* text;
        bool cpf;
        bool cnpj;
    } cases[] = {
        // CPF: a remainder of 10 gives the check digit 0, on either digit.
        {"CPF first remainder 10", "962.913.702-04", true, false},
        {"CPF first remainder 10, digit 1 instead of 0", "962.913.702-14", false, false},
        {"CPF second remainder 10", "736.625.851-20", true, false},
        {"CPF second remainder 10, digit 1 instead of 0", "736.625.851-21", false, false},
        {"CPF both remainders 10", "30329907000", true, false},
        {"CPF plain", "29141777638", true, false},
        // CNPJ: remainders 10 and 0 both give 0.
        {"CNPJ first remainder 10", "19.237.554/2267-02", false, true},
        {"CNPJ first remainder 10, digit 1", "19.237.554/2267-12", false, false},
        {"CNPJ second remainder 10", "86.834.497/8690-50", false, true},
        {"CNPJ second remainder 10, digit 1", "86.834.497/8690-51", false, false},
        {"CNPJ both remainders 10", "56620659933100", false, true},
        {"CNPJ both remainders 0", "76154240120000", false, true},
        {"CNPJ first remainder 0", "28576139634104", false, true},
        // Digit counts: one short and one over of each.
        {"10 digits", "2914177763", false, false},
        {"12 digits", "291417776380", false, false},
        {"13 digits", "1922375542267", false, false},
        {"15 digits", "192375542267020", false, false},
        // Every allowed separator; the characters just outside the digits.
        {"CPF with every allowed separator", " 291_417/776.38- ", true, false},
        {"CNPJ with underscores", "19_237_554_2267_02", false, true},
        {"colon (after 9)", "291.417.776:38", false, false},
        {"comma (before -)", "19.237.554/2267,02", false, false},
        {"plus", "+29141777638", false, false},
        {"tab", "29141777638\t", false, false},
        {"only separators", " -./_", true, true},
    };
    TEvCheckCPF cpf;
    TEvCheckCNPJ cnpj;
    for (const auto& c : cases) {
        EXPECT_EQ(cpf.IsValid(QString::fromLatin1(c.text)), c.cpf) << c.what << ": " << c.text;
        EXPECT_EQ(cnpj.IsValid(QString::fromLatin1(c.text)), c.cnpj) << c.what << ": " << c.text;
    }
}

TEST(DateTextBoundary, TheLastDayOfEachMonthIsValidAndTheDayAfterIsNot)
{
    const struct {
        int month, year, lastDay;
    } months[] = {
        {1, 2016, 31}, {2, 2016, 29}, {2, 2015, 28}, {2, 1900, 28}, {2, 2000, 29}, {2, 2400, 29},
        {2, 2100, 28}, {3, 2016, 31},  {4, 2016, 30}, {5, 2016, 31}, {6, 2016, 30}, {7, 2016, 31},
        {8, 2016, 31}, {9, 2016, 30},  {10, 2016, 31}, {11, 2016, 30}, {12, 2016, 31},
    };
    const auto text = [](int d, int m, int y) {
        return QStringLiteral("%1/%2/%3")
            .arg(d, 2, 10, QLatin1Char('0'))
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(y, 4, 10, QLatin1Char('0'));
    };
    for (const auto& m : months) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(m.month).arg(m.year).toStdString());
        EXPECT_TRUE(datetext::isValid(text(1, m.month, m.year)));
        EXPECT_TRUE(datetext::isValid(text(m.lastDay, m.month, m.year)));
        EXPECT_FALSE(datetext::isValid(text(m.lastDay + 1, m.month, m.year)));
        EXPECT_EQ(datetext::dateOf(text(m.lastDay, m.month, m.year)), QDate(m.year, m.month, m.lastDay));
        EXPECT_TRUE(datetext::dateOf(text(m.lastDay + 1, m.month, m.year)).isNull());
    }
    // Day, month and year each at 0 (not valid) and the month past December.
    const struct {
        const char* text;
        bool valid;
    } parts[] = {
        {"00/05/2016", false}, {"01/00/2016", false}, {"01/05/0000", false}, {"01/05/0001", true},
        {"31/12/2016", true},  {"01/13/2016", false},
    };
    for (const auto& p : parts)
        EXPECT_EQ(datetext::isValid(QString::fromLatin1(p.text)), p.valid) << p.text;
}

TEST(GaugeBoundary, EveryRangeAcceptsItsEndsAndRefusesOneBeyond)
{
    const struct {
        const char* property;
        void (TEvGauge::*set)(int);
        int (TEvGauge::*get)() const;
        int lowest, highest;
    } ranges[] = {
        {"BoxNumber", &TEvGauge::setBoxNumber, &TEvGauge::BoxNumber, 2, 100},
        {"BoxSpace", &TEvGauge::setBoxSpace, &TEvGauge::BoxSpace, 1, 10},
        {"Margin", &TEvGauge::setMargin, &TEvGauge::Margin, 0, 9},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.property);
        TEvGauge g;
        g.setAutoSize(false);
        (g.*r.set)(r.lowest);
        EXPECT_EQ((g.*r.get)(), r.lowest);
        (g.*r.set)(r.lowest - 1);
        EXPECT_EQ((g.*r.get)(), r.lowest) << "one below is ignored";
        (g.*r.set)(r.highest);
        EXPECT_EQ((g.*r.get)(), r.highest);
        (g.*r.set)(r.highest + 1);
        EXPECT_EQ((g.*r.get)(), r.highest) << "one above is ignored";
    }

    // MinValue stays below MaxValue and MaxValue above MinValue: equal is refused.
    TEvGauge g;
    g.setMinValue(99);
    EXPECT_EQ(g.MinValue(), 99);
    g.setMinValue(100);
    EXPECT_EQ(g.MinValue(), 99);
    g.setMaxValue(99);
    EXPECT_EQ(g.MaxValue(), 100);
    g.setMaxValue(100);
    EXPECT_EQ(g.MaxValue(), 100);

    // Progress is kept within MinValue..MaxValue, both ends included.
    const struct {
        int set, kept;
    } progress[] = {{98, 99}, {99, 99}, {100, 100}, {101, 100}};
    for (const auto& p : progress) {
        g.setProgress(p.set);
        EXPECT_EQ(g.Progress(), p.kept) << p.set;
    }
}

TEST(HintBalloonBoundary, ABalloonEndingOnTheDesktopsEdgeStaysAndOnePixelMoreFlips)
{
    const QFontMetrics fm(QApplication::font());
    const QRect desktop(0, 0, 1000, 800);
    const BalloonGeometry middle = computeBalloonGeometry(QRect(300, 400, 1, 1), "Dica", '&', fm, desktop);
    const int W = middle.rect.width();
    const int H = middle.rect.height();

    // Right edge: the balloon's last column on the desktop's last column fits.
    const BalloonGeometry fits = computeBalloonGeometry(QRect(1000 - W, 400, 1, 1), "Dica", '&', fm, desktop);
    EXPECT_EQ(fits.horizontal, 1);
    EXPECT_EQ(fits.rect.right(), desktop.right());
    const BalloonGeometry over = computeBalloonGeometry(QRect(1001 - W, 400, 1, 1), "Dica", '&', fm, desktop);
    EXPECT_EQ(over.horizontal, -1);
    EXPECT_EQ(over.rect.left(), 1001 - 2 * W);

    // Top edge: a balloon whose top is the desktop's first row fits.
    const BalloonGeometry top = computeBalloonGeometry(QRect(300, 18 + H, 1, 1), "Dica", '&', fm, desktop);
    EXPECT_EQ(top.vertical, 1);
    EXPECT_EQ(top.rect.top(), 0);
    const BalloonGeometry above = computeBalloonGeometry(QRect(300, 17 + H, 1, 1), "Dica", '&', fm, desktop);
    EXPECT_EQ(above.vertical, -1);
    EXPECT_EQ(above.rect.left(), 305);
}

TEST(FocusColorBoundary, OnlyANonZeroSkipTagEqualToTheControlsTagLeavesItAlone)
{
    QWidget form;
    auto* other = new QLineEdit;
    auto* edit = new QLineEdit;
    auto* lay = new QVBoxLayout(&form);
    lay->addWidget(other);
    lay->addWidget(edit);
    form.show();
    ASSERT_TRUE(test::activateAndWait(&form));
    TEvFocusColor focus{&form};
    focus.setColor(QColor(0xC0, 0xDC, 0xC0));
    const QColor original = edit->palette().color(QPalette::Base);

    const struct {
        int skipTag, tag;
        bool recoloured;
    } cases[] = {{0, 0, true}, {7, 6, true}, {7, 7, false}, {7, 8, true}, {-1, -1, false}};
    for (const auto& c : cases) {
        focus.setSkipTag(c.skipTag);
        edit->setProperty("Tag", c.tag);
        other->setFocus();
        QApplication::processEvents();
        edit->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(edit->palette().color(QPalette::Base) != original, c.recoloured)
            << "SkipTag " << c.skipTag << ", Tag " << c.tag;
    }
}
