#include "app/controls/EDBDate.h"
#include "app/controls/EDateEd.h"
#include "platform/dataset/ClientDataSet.h"
#include "support/CalendarForms.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QToolButton>
#include <QWindow>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qolt;

namespace {
const QDate kToday(2026, 3, 30);
}

TEST(DateText, NormalisesValidatesAndCompletesTypedText)
{
    struct Case {
        const char* typed;
        int overCentury;
        const char* normalized;
        bool empty;
        bool valid;
        const char* completed;  // display of the completion ("" when empty)
    } cases[] = {
        {"12/12/16", 0, "12/12/2016", false, true, "12/12/2016"},
        {"1/2/6", 0, "01/02/2026", false, true, "01/02/2026"},
        {"12.12.2016", 0, "16/00/0000", false, false, "16/03/2026"},  // the key turns "." into "/", not the text
        {"60", 50, "60/00/0000", false, false, "31/03/2026"},
        {"01/01/60", 50, "01/01/1960", false, true, "01/01/1960"},
        {"01/01/40", 50, "01/01/2040", false, true, "01/01/2040"},
        {"31/04/2016", 0, "31/04/2016", false, false, "30/04/2016"},
        {"29/02/2016", 0, "29/02/2016", false, true, "29/02/2016"},
        {"29/02/2100", 0, "29/02/2100", false, false, "28/02/2100"},
        {"29/02/2000", 0, "29/02/2000", false, true, "29/02/2000"},
        {"00/02/2016", 0, "00/02/2016", false, false, "29/02/2016"},  // today's day, within February
        {"15/13/2016", 0, "15/13/2016", false, false, "15/12/2016"},
        {"00/00/0000", 0, "00/00/0000", true, false, ""},
        {"__/__/____", 0, "00/00/0000", true, false, ""},
        {"", 0, "00/00/0000", true, false, ""},
    };
    for (const Case& c : cases) {
        const QString n = datetext::normalize(QString::fromLatin1(c.typed), c.overCentury, kToday);
        EXPECT_EQ(n, c.normalized) << c.typed;
        EXPECT_EQ(datetext::isEmpty(n), c.empty) << c.typed;
        EXPECT_EQ(datetext::isValid(n), c.valid) << c.typed;
        EXPECT_EQ(datetext::dateOf(n).isNull(), c.empty || !c.valid) << c.typed;
        if (!c.empty) {
            EXPECT_EQ(datetext::display(datetext::complete(n, kToday)), c.completed) << c.typed;
        }
    }
}

// One row whose DT_LEI is 12/03/2009.
void lawDateRow(ClientDataSet& cds)
{
    cds.addField("DT_LEI", sql::FieldKind::Date);
    cds.createDataSet();
    cds.append();
    cds.fieldByName("DT_LEI").setAsDate(QDate(2009, 3, 12));
    cds.post();
}

class DateEditWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DateEditBase::setToday(kToday);
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        ASSERT_TRUE(test::activateAndWait(&window));
    }
    void TearDown() override { DateEditBase::setToday(QDate()); }
    test::CalendarFormsFreed calendars;

    // Types `text` into `edit` and moves the focus away; true when it left.
    bool typeAndLeave(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        other->setFocus();
        QApplication::processEvents();
        return !edit->hasFocus();
    }

    QWidget window;
    QVBoxLayout* layout;
    QLineEdit* other;
};

TEST_F(DateEditWidgetTest, TypedDigitsBecomeTheDateAndAnImpossibleDateIsRefusedOrCompleted)
{
    auto* edit = new TEvDateEdit(&window);
    layout->addWidget(edit);
    EXPECT_TRUE(edit->DateEmpty());
    EXPECT_EQ(edit->DateText(), "00/00/0000");

    EXPECT_TRUE(typeAndLeave(edit, "121216"));
    EXPECT_EQ(edit->DateValue(), QDate(2016, 12, 12));
    EXPECT_EQ(edit->text(), "12/12/2016");

    // Refused: the error event runs, the focus stays, the date is not taken.
    edit->setAssumeDefault(false);
    int errors = 0;
    edit->OnDateError = [&] { ++errors; };
    EXPECT_FALSE(typeAndLeave(edit, "31042016"));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->DateValue(), QDate(2016, 12, 12));

    // Completed when AssumeDefault is on.
    edit->setAssumeDefault(true);
    EXPECT_TRUE(typeAndLeave(edit, "31042016"));
    EXPECT_EQ(edit->DateValue(), QDate(2016, 4, 30));

    // An empty mask leaves no date.
    EXPECT_TRUE(typeAndLeave(edit, ""));
    EXPECT_TRUE(edit->DateEmpty());
    EXPECT_EQ(edit->DateText(), "00/00/0000");

    edit->setDateText("1/2/16");
    EXPECT_EQ(edit->DateValue(), QDate(2016, 2, 1));
}

TEST_F(DateEditWidgetTest, TheDataAwareEditWritesItsFieldOnlyWhileTheRowIsEdited)
{
    ClientDataSet cds;
    lawDateRow(cds);
    auto* edit = new TEvDBDateEdit(&window);
    layout->addWidget(edit);
    edit->setDataField(&cds, "DT_LEI");
    EXPECT_EQ(edit->text(), "12/03/2009");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->property("dataField").toString(), "DT_LEI");

    cds.edit();
    edit->refresh();
    EXPECT_FALSE(edit->isReadOnly());
    edit->setAssumeDefault(false);
    EXPECT_FALSE(typeAndLeave(edit, "30022016"));  // refused: nothing written
    EXPECT_EQ(cds.fieldByName("DT_LEI").asDate(), QDate(2009, 3, 12));
    EXPECT_TRUE(typeAndLeave(edit, "29022016"));
    EXPECT_EQ(cds.fieldByName("DT_LEI").asDate(), QDate(2016, 2, 29));
    EXPECT_TRUE(typeAndLeave(edit, ""));
    EXPECT_TRUE(cds.fieldByName("DT_LEI").isNull());
}

TEST_F(DateEditWidgetTest, TheDropButtonOpensTheCalendarWhosePickBecomesTheDate)
{
    auto* edit = new TEvDateEdit(&window);
    layout->addWidget(edit);
    QApplication::processEvents();
    // Hidden by default; shown, a square at the right edge that the text stops short of.
    EXPECT_FALSE(edit->ShowButton());
    EXPECT_FALSE(edit->button()->isVisible());
    edit->setShowButton(true);
    edit->setHintBtn(QStringLiteral("Calendário"));
    QApplication::processEvents();
    QToolButton* button = edit->button();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Calendário"));
    EXPECT_EQ(button->width(), button->height());
    EXPECT_NEAR(button->geometry().right(), edit->width() - 2, 1);
    EXPECT_GE(edit->textMargins().right(), button->width());
    EXPECT_FALSE(edit->Glyph().isNull());

    // The button opens the calendar at the edit's date; Enter takes the active day.
    edit->setDateValue(QDate(2016, 5, 10));
    QTest::mouseClick(button, Qt::LeftButton);
    TFrmDateEdCal* cal = edit->calendar();
    ASSERT_TRUE(cal);
    ASSERT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->activeDate(), QDate(2016, 5, 10));
    cal->setActiveDate(QDate(2016, 6, 21));
    QTest::keyClick(cal->StrGrid, Qt::Key_Return);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(edit->DateValue(), QDate(2016, 6, 21));
    EXPECT_TRUE(edit->hasFocus());

    // A disabled button opens nothing; OnBtnClick replaces the calendar.
    edit->setEnabledBtn(false);
    EXPECT_FALSE(button->isEnabled());
    edit->setEnabledBtn(true);
    int clicks = 0;
    edit->OnBtnClick = [&] { ++clicks; };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(cal->isVisible());

    // A glyph of one's own, and back to the calendar picture.
    QPixmap own(12, 12);
    own.fill(Qt::green);
    edit->setGlyph(own);
    EXPECT_EQ(edit->Glyph().cacheKey(), own.cacheKey());
    edit->setGlyph(QPixmap());
    EXPECT_NE(edit->Glyph().cacheKey(), own.cacheKey());
    EXPECT_FALSE(edit->Glyph().isNull());
}

TEST_F(DateEditWidgetTest, TheCalendarHidesWhenItLosesActivationOnlyWhenAskedTo)
{
    auto* edit = new TEvDateEdit(&window);
    edit->setShowButton(true);
    layout->addWidget(edit);
    QWidget elsewhere;   // another window the user turns to
    elsewhere.resize(100, 50);
    elsewhere.show();
    // A window manager may give the new window the activation once it maps it:
    // that change is awaited before the edit's window takes the activation,
    // else it could come after the calendar opens and close it.
    ASSERT_TRUE(test::activateAndWait(&elsewhere));
    ASSERT_TRUE(test::activateAndWait(&window));
    ASSERT_TRUE(edit->AutoHideCalendar());
    auto openCalendar = [&] {
        edit->ShowCalendar();
        return edit->calendar() && edit->calendar()->isVisible() && test::activateAndWait(edit->calendar());
    };
    ASSERT_TRUE(openCalendar());
    TFrmDateEdCal* cal = edit->calendar();
    ASSERT_TRUE(test::activateAndWait(&elsewhere));
    EXPECT_FALSE(cal->isVisible());

    edit->setAutoHideCalendar(false);
    ASSERT_TRUE(test::activateAndWait(&window));
    ASSERT_TRUE(openCalendar());
    ASSERT_TRUE(test::activateAndWait(&elsewhere));
    EXPECT_TRUE(cal->isVisible());
    // Kept open without the activation: its month panel in the inactive colours.
    EXPECT_EQ(cal->PanMonth->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
    // Escape closes it without a change.
    const QDate before = edit->DateValue();
    ASSERT_TRUE(test::activateAndWait(cal));
    QTest::keyClick(cal->focusWidget() ? cal->focusWidget() : cal, Qt::Key_Escape);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(edit->DateValue(), before);
}

TEST_F(DateEditWidgetTest, CenturyBaseCharAndAlignmentShapeTheText)
{
    auto* edit = new TEvDateEdit(&window);
    layout->addWidget(edit);
    EXPECT_TRUE(edit->Century());
    EXPECT_EQ(edit->BaseChar(), QLatin1Char('_'));
    EXPECT_EQ(edit->Alignment(), Qt::AlignLeft | Qt::AlignVCenter);

    edit->setDateValue(QDate(2016, 12, 12));
    edit->setCentury(false);
    EXPECT_EQ(edit->text(), "12/12/16");
    EXPECT_EQ(edit->DateText(), "12/12/16");
    EXPECT_TRUE(typeAndLeave(edit, "050316"));
    EXPECT_EQ(edit->DateValue(), QDate(2016, 3, 5));
    EXPECT_EQ(edit->text(), "05/03/16");
    edit->setDateValue(QDate());
    EXPECT_EQ(edit->DateText(), "00/00/00");

    // The mask's blanks show the base character while typing; the null character is refused.
    edit->setCentury(true);
    edit->setBaseChar(QLatin1Char('#'));
    edit->setBaseChar(QChar());
    EXPECT_EQ(edit->BaseChar(), QLatin1Char('#'));
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->displayText(), "##/##/####");
    EXPECT_EQ(edit->inputMask(), "99/99/9999;#");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(edit->DateEmpty());

    edit->setAlignment(Qt::AlignRight);
    EXPECT_EQ(edit->Alignment(), Qt::AlignRight);

    // Emptied by the form: no date.
    edit->setDateValue(QDate(2016, 1, 2));
    edit->clear();
    EXPECT_TRUE(edit->DateEmpty());
    EXPECT_EQ(edit->DateText(), "00/00/0000");
}

TEST_F(DateEditWidgetTest, TheDataAwareEditStartsEditingAsTypedAndEscapeGivesTheFieldBack)
{
    ClientDataSet cds;
    lawDateRow(cds);
    auto* edit = new TEvDBDateEdit(&window);
    layout->addWidget(edit);
    // No field bound: the button cannot be pressed.
    edit->setShowButton(true);
    EXPECT_FALSE(edit->button()->isEnabled());
    edit->setDataField(&cds, "DT_LEI");
    EXPECT_TRUE(edit->button()->isEnabled());
    ASSERT_EQ(cds.state(), ClientDataSet::State::Browse);

    // Typing a digit while browsing puts the row into edit state and is taken.
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(edit, "01022016");
    EXPECT_EQ(cds.state(), ClientDataSet::State::Edit);
    EXPECT_EQ(edit->text(), "01/02/2016");

    // Escape gives the field's value back and keeps the focus.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "12/03/2009");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "12/03/2009");

    // Typed again and left: written to the field.
    edit->selectAll();
    QTest::keyClicks(edit, "01022016");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cds.fieldByName("DT_LEI").asDate(), QDate(2016, 2, 1));
    cds.post();

    // Without automatic edit, typing while browsing changes nothing.
    edit->setAutoEdit(false);
    edit->refresh();
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(edit, "05");
    EXPECT_EQ(cds.state(), ClientDataSet::State::Browse);
    EXPECT_EQ(edit->text(), "01/02/2016");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cds.fieldByName("DT_LEI").asDate(), QDate(2016, 2, 1));

    // The calendar's pick starts editing and is written on leaving.
    edit->setAutoEdit(true);
    edit->setFocus();
    QApplication::processEvents();
    edit->ShowCalendar();
    ASSERT_TRUE(edit->calendar() && edit->calendar()->isVisible());
    edit->calendar()->setActiveDate(QDate(2016, 7, 4));
    QTest::keyClick(edit->calendar()->StrGrid, Qt::Key_Return);
    EXPECT_EQ(cds.state(), ClientDataSet::State::Edit);
    EXPECT_EQ(edit->text(), "04/07/2016");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cds.fieldByName("DT_LEI").asDate(), QDate(2016, 7, 4));
}
