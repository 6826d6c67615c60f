#include "app/controls/EFocCol.h"
#include "app/controls/EHintBal.h"
#include "app/controls/BgrColor.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qolt;

namespace {

class FocusColorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        original = a->palette().color(QPalette::Base);
        auto* lay = new QVBoxLayout(&form);
        for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(check)})
            lay->addWidget(w);
        form.show();
        ASSERT_TRUE(test::activateAndWait(&form));
        focus.setColor(colorFromBgr(bgr::MoneyGreen));
    }
    void focusOn(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
    }

    QWidget form;
    QLineEdit* a = new QLineEdit;
    QLineEdit* b = new QLineEdit;
    QCheckBox* check = new QCheckBox;
    TEvFocusColor focus{&form};
    QColor original;
};

} // namespace

TEST_F(FocusColorTest, FocusedEditIsRecolouredAndGivenBackOnLeaving)
{
    focusOn(a);
    EXPECT_EQ(a->palette().color(QPalette::Base), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(TEvFocusColor::recoloredControl(), a);
    focusOn(check); // not an input control: a gets its colour back, nothing else changes
    EXPECT_EQ(a->palette().color(QPalette::Base), original);
    EXPECT_FALSE(a->testAttribute(Qt::WA_SetPalette));
    EXPECT_EQ(TEvFocusColor::recoloredControl(), nullptr);
}

TEST_F(FocusColorTest, SkipTagAndVetoLeaveTheControlAlone)
{
    focus.setSkipTag(7);
    b->setProperty("Tag", 7);
    focusOn(b);
    EXPECT_EQ(b->palette().color(QPalette::Base), original);

    focus.OnChangeControl = [&](QObject*, QWidget* control, bool& change) { change = control != a; };
    focusOn(a);
    EXPECT_EQ(a->palette().color(QPalette::Base), original);
}

TEST_F(FocusColorTest, DestroyedControlIsForgotten)
{
    focusOn(b);
    ASSERT_EQ(TEvFocusColor::recoloredControl(), b);
    delete b;
    b = nullptr;
    EXPECT_EQ(TEvFocusColor::recoloredControl(), nullptr);
    focusOn(a); // nothing to give back to; must not crash
    EXPECT_EQ(TEvFocusColor::recoloredControl(), a);
}

TEST(HintBalloon, GeometryFlipsAtTheDesktopEdges)
{
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    const QRect desktop(0, 0, 1000, 800);
    const int h = fm.boundingRect("H").height();

    const auto middle = computeBalloonGeometry(QRect(300, 400, 1, 1), "Primeira&Segunda", '&', fm, desktop);
    EXPECT_EQ(middle.lines, (QStringList{"Primeira", "Segunda"}));
    EXPECT_EQ(middle.rect.height(), 2 * h + 42);
    EXPECT_EQ(middle.rect.width(), std::max({fm.horizontalAdvance("Primeira"), fm.horizontalAdvance("Segunda"), fm.horizontalAdvance("HHH")}) + 22);
    EXPECT_EQ(middle.rect.bottom() + 1, 400 - 18);
    EXPECT_EQ(middle.rect.left(), 300);
    EXPECT_EQ(middle.horizontal, 1);
    EXPECT_EQ(middle.vertical, 1);

    const auto right = computeBalloonGeometry(QRect(990, 400, 1, 1), "Dica", '&', fm, desktop);
    EXPECT_EQ(right.horizontal, -1);
    EXPECT_EQ(right.rect.left(), 990 - right.rect.width());

    const auto top = computeBalloonGeometry(QRect(300, 20, 1, 1), "Dica", '&', fm, desktop);
    EXPECT_EQ(top.vertical, -1);
    EXPECT_EQ(top.rect.top(), 20 - 18);
    EXPECT_EQ(top.rect.left(), 305);
}

TEST(HintBalloon, WindowDrawsTheBalloonWithTheCurrentSettings)
{
    TEvHintBalloon older;
    TEvHintBalloon balloon;
    EXPECT_EQ(TEvHintBalloon::current(), &balloon);
    balloon.setColor(QColor(255, 255, 200));
    balloon.window()->ActivateHint(QRect(300, 400, 1, 1), "Um&Dois");
    EXPECT_TRUE(balloon.window()->isShowing());
    EXPECT_EQ(balloon.window()->geometryShown().lines.size(), 2);
    const QImage img = balloon.window()->picture().toImage();
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0) << "outside the shape is cut away";
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, 4)), QColor(255, 255, 200));
    balloon.hideHint();
    EXPECT_FALSE(balloon.window()->isShowing());
}
