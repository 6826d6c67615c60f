// The date edits' calendar pop-up, through the real form: its size and place,
// the month panel's caption and up-down, the grid of 42 days, and what Enter,
// a double click, Escape and the close button give the edit.
#include "app/controls/EDBDate.h"
#include "app/controls/EDateEd.h"
#include "app/controls/FrmDateEdCal.h"
#include "platform/dataset/ClientDataSet.h"
#include "support/CalendarForms.h"
#include "support/WindowFocus.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qolt;

namespace {

class DateCalendar : public ::testing::Test {
protected:
    void SetUp() override
    {
        DateEditBase::setToday(QDate(2026, 3, 30));
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        edit = new TEvDateEdit(&window);
        layout->addWidget(other);
        layout->addWidget(edit);
        window.move(100, 100);
        window.show();
        ASSERT_TRUE(test::activateAndWait(&window));
    }
    void TearDown() override
    {
        if (TFrmDateEdCal* cal = edit->calendar())
            cal->hide();
        DateEditBase::setToday(QDate());
    }

    // Opens the calendar of `edit` at `date`; the open form, or null.
    TFrmDateEdCal* openAt(DateEditBase* on, const QDate& date)
    {
        if (auto* plain = qobject_cast<TEvDateEdit*>(on))
            plain->setDateValue(date);
        on->setFocus();
        QApplication::processEvents();
        on->ShowCalendar();
        TFrmDateEdCal* cal = on->calendar();
        return cal && cal->isVisible() ? cal : nullptr;
    }

    // The centre of a grid cell.
    static QPoint cellCentre(int column, int row) { return CalendarGrid::cellRect(column, row).center(); }

    QWidget window;
    QLineEdit* other = nullptr;
    TEvDateEdit* edit = nullptr;
    test::CalendarFormsFreed calendars;
};

} // namespace

TEST_F(DateCalendar, TheUpDownMovesAMonthAYearOrTenYearsWithinTheNewMonthsLength)
{
    struct Case {
        QDate from;
        bool right;
        Qt::KeyboardModifiers keys;
        QDate to;
        const char* caption;
    } cases[] = {
        {QDate(2016, 2, 29), true, Qt::NoModifier, QDate(2016, 3, 29), "Março/2016"},
        {QDate(2016, 2, 29), true, Qt::ShiftModifier, QDate(2017, 2, 28), "Fevereiro/2017"},
        {QDate(2016, 2, 29), false, Qt::ShiftModifier, QDate(2015, 2, 28), "Fevereiro/2015"},
        {QDate(2016, 1, 31), true, Qt::NoModifier, QDate(2016, 2, 29), "Fevereiro/2016"},
        {QDate(2016, 3, 31), false, Qt::NoModifier, QDate(2016, 2, 29), "Fevereiro/2016"},
        {QDate(2016, 12, 15), true, Qt::NoModifier, QDate(2017, 1, 15), "Janeiro/2017"},
        {QDate(2017, 1, 15), false, Qt::NoModifier, QDate(2016, 12, 15), "Dezembro/2016"},
        {QDate(2016, 5, 10), false, Qt::ControlModifier, QDate(2006, 5, 10), "Maio/2006"},
        {QDate(2016, 5, 10), true, Qt::ControlModifier, QDate(2026, 5, 10), "Maio/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString("dd/MM/yyyy").toStdString() + (c.right ? " right" : " left"));
        TFrmDateEdCal* cal = openAt(edit, c.from);
        ASSERT_TRUE(cal);
        const QPoint arrow(c.right ? 22 : 7, 6);
        QTest::mouseClick(cal->UpDownMonth, Qt::LeftButton, c.keys, arrow);
        EXPECT_EQ(cal->activeDate(), c.to);
        EXPECT_EQ(cal->PanMonthCaption->text(), QString::fromUtf8(c.caption));
        // The grid is filled again at the new month: its selected cell holds the date.
        EXPECT_EQ(cal->cellDate(cal->selectedCell().x(), cal->selectedCell().y()), c.to);
        cal->cancel();
    }
}

TEST_F(DateCalendar, TheGridHoldsFortyTwoDaysFromTheSundayOnOrBeforeTheFirst)
{
    struct Case {
        QDate active;
        QDate first;        // the first cell (column 0, row 1)
        QPoint selected;    // column, row
        const char* caption;
    } cases[] = {
        {QDate(2016, 3, 30), QDate(2016, 2, 28), {3, 5}, "Março/2016"},    // the 1st a Tuesday
        {QDate(2016, 5, 1), QDate(2016, 5, 1), {0, 1}, "Maio/2016"},       // the 1st a Sunday
        {QDate(2016, 8, 20), QDate(2016, 7, 31), {6, 3}, "Agosto/2016"},   // the 1st a Monday
        {QDate(2026, 10, 31), QDate(2026, 9, 27), {6, 5}, "Outubro/2026"}, // the 1st a Thursday
    };
    const QStringList dayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active.toString("dd/MM/yyyy").toStdString());
        TFrmDateEdCal* cal = openAt(edit, c.active);
        ASSERT_TRUE(cal);
        EXPECT_EQ(cal->PanMonthCaption->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(cal->cellDate(0, 1), c.first);
        EXPECT_EQ(cal->cellText(0, 1), QString::number(c.first.day()));
        EXPECT_EQ(cal->cellDate(6, 6), c.first.addDays(41));
        EXPECT_EQ(cal->cellText(6, 6), QString::number(c.first.addDays(41).day()));
        EXPECT_EQ(cal->selectedCell(), c.selected);
        QStringList names;
        for (int column = 0; column < 7; ++column)
            names << cal->cellText(column, 0);
        EXPECT_EQ(names, dayNames);
        // Each name within its cell, a few pixels apart from its neighbours.
        const QFontMetrics metrics(cal->StrGrid->font());
        for (const QString& name : names)
            EXPECT_LE(metrics.horizontalAdvance(name), CalendarGrid::kCellWidth - 3) << name.toStdString();

        // Painted: the selected cell on the caption colour, a day of the month
        // in the window-text colour, a day of another month in grey.
        const QImage shot = cal->StrGrid->grab().toImage();
        const auto centreColour = [&](int column, int row) {
            const QRect r = CalendarGrid::cellRect(column, row);
            return QColor(shot.pixel(r.left() + 1, r.top() + 1));
        };
        EXPECT_EQ(centreColour(c.selected.x(), c.selected.y()), QColor(0x0A, 0x24, 0x6A));
        bool sawGrey = false;
        for (int row = 1; row < 7; ++row)
            for (int column = 0; column < 7; ++column) {
                if (QPoint(column, row) == c.selected)
                    continue;
                const bool inMonth = cal->cellDate(column, row).month() == c.active.month();
                // The darkest pixel of the day's digits: black, or the grey
                // (antialiasing only lightens it).
                const QImage cell = shot.copy(CalendarGrid::cellRect(column, row));
                int darkest = 255;
                for (int y = 0; y < cell.height(); ++y)
                    for (int x = 0; x < cell.width(); ++x)
                        darkest = qMin(darkest, qGray(cell.pixel(x, y)));
                const bool grey = darkest >= 0x70 && darkest < 0xC0;
                EXPECT_EQ(grey, !inMonth) << column << "," << row << " darkest " << darkest;
                EXPECT_LT(darkest, 0xC0) << column << "," << row;  // a day number is drawn
                sawGrey = sawGrey || grey;
            }
        EXPECT_TRUE(sawGrey);
        cal->cancel();
    }

    // A click on a day of the month before makes it the active date and fills
    // the grid at its month.
    TFrmDateEdCal* cal = openAt(edit, QDate(2016, 3, 30));
    ASSERT_TRUE(cal);
    QTest::mouseClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, cellCentre(1, 1));
    EXPECT_EQ(cal->activeDate(), QDate(2016, 2, 29));
    EXPECT_EQ(cal->PanMonthCaption->text(), QString::fromUtf8("Fevereiro/2016"));
    EXPECT_EQ(cal->cellDate(0, 1), QDate(2016, 1, 31));
    EXPECT_EQ(cal->selectedCell(), QPoint(1, 5));
    // A click within the month moves the selection only.
    QTest::mouseClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, cellCentre(3, 2));
    EXPECT_EQ(cal->activeDate(), QDate(2016, 2, 10));
    EXPECT_EQ(cal->cellDate(0, 1), QDate(2016, 1, 31));
    EXPECT_EQ(edit->DateValue(), QDate(2016, 3, 30));  // nothing given to the edit yet
}

TEST_F(DateCalendar, EnterOrADoubleClickGiveTheDateEscapeAndTheCloseButtonDoNot)
{
    enum class Action { Enter, DoubleClick, Escape, CloseButton };
    struct Case {
        Action action;
        const char* name;
        QDate result;
    } cases[] = {
        {Action::Enter, "Enter", QDate(2016, 6, 21)},
        {Action::DoubleClick, "double click", QDate(2016, 6, 8)},
        {Action::Escape, "Escape", QDate(2016, 5, 10)},
        {Action::CloseButton, "BtnClose", QDate(2016, 5, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrmDateEdCal* cal = openAt(edit, QDate(2016, 5, 10));
        ASSERT_TRUE(cal);
        ASSERT_TRUE(test::activateAndWait(cal));
        other->setFocus();  // the focus is elsewhere in the edit's window meanwhile
        QTest::mouseClick(cal->UpDownMonth, Qt::LeftButton, Qt::NoModifier, QPoint(22, 6));  // June
        cal->setActiveDate(QDate(2016, 6, 21));
        switch (c.action) {
        case Action::Enter: QTest::keyClick(cal->StrGrid, Qt::Key_Return); break;
        case Action::DoubleClick:
            // 08/06/2016: Wednesday of the second week (the 1st is a Wednesday).
            QTest::mouseClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, cellCentre(3, 2));
            EXPECT_TRUE(cal->isVisible());  // the click only selects
            QTest::mouseDClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, cellCentre(3, 2));
            break;
        case Action::Escape: QTest::keyClick(cal->StrGrid, Qt::Key_Escape); break;
        case Action::CloseButton: QTest::mouseClick(cal->BtnClose, Qt::LeftButton); break;
        }
        EXPECT_FALSE(cal->isVisible());
        EXPECT_EQ(edit->DateValue(), c.result);
        // The edit's window takes the activation back by itself (nothing here
        // asks for it), the focus in the edit.
        ASSERT_TRUE(test::waitForFocusWindow(&window));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_EQ(edit->text(), c.result.toString("dd/MM/yyyy"));
    }
}

TEST_F(DateCalendar, OneBorderlessFormOfItsSizeOpensUnderTheEditOrAboveAndLeftAtTheScreensEdge)
{
    TFrmDateEdCal* cal = openAt(edit, QDate(2016, 5, 10));
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->size(), QSize(179, 131));
    EXPECT_TRUE(cal->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(cal->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(cal->palette().color(QPalette::Window), QColor(0x00, 0x00, 0x40));
    EXPECT_EQ(cal->PanMonth->height(), 16);
    EXPECT_EQ(cal->BtnClose->size(), QSize(15, 13));
    EXPECT_EQ(cal->UpDownMonth->size(), QSize(30, 13));
    EXPECT_EQ(cal->StrGrid->size(), QSize(7 * 25, 7 * 15));
    EXPECT_EQ(CalendarGrid::cellRect(3, 2), QRect(75, 30, 25, 15));
    // Activated: the month panel in its active colour.
    ASSERT_TRUE(test::waitForFocusWindow(cal));
    EXPECT_EQ(cal->PanMonth->palette().color(QPalette::Window), QColor(0x2B, 0x44, 0x53));
    // The plain edit's calendar holds its window; the data-aware one's does not.
    EXPECT_EQ(cal->windowModality(), Qt::WindowModal);

    // Under the edit, from its left edge.
    // A window manager may report a new window's place only once it has
    // managed it: the place is awaited, not read at once.
    QPoint origin = edit->mapToGlobal(QPoint(0, 0));
    const QPoint under(origin.x() - 2, origin.y() + edit->height() - 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cal->pos() == under; }, test::kWindowSystemWaitMs));
    EXPECT_EQ(cal->pos(), under);
    cal->cancel();

    // Near the bottom-right corner of the 1366x768 screen: above the edit and
    // right-aligned with it.
    // Resized and moved in one request: a window manager answering a resize
    // alone with the old position could otherwise undo a move sent just after.
    const QSize narrow(160, window.height());
    const QPoint frameOffset = window.geometry().topLeft() - window.pos();
    const QPoint corner(1366 - narrow.width() - 5, 768 - narrow.height() - 20);
    window.setGeometry(QRect(corner + frameOffset, narrow));
    // A window manager moves it when it answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == corner && window.size() == narrow; },
                                test::kWindowSystemWaitMs));
    origin = edit->mapToGlobal(QPoint(0, 0));
    ASSERT_GT(origin.x() + 179, 1366);
    ASSERT_GT(origin.y() + 131, 768);
    ASSERT_EQ(openAt(edit, QDate(2016, 5, 10)), cal);  // the same form, kept
    const QPoint above(origin.x() + edit->width() - 179 - 2, origin.y() - 131 - 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cal->pos() == above; }, test::kWindowSystemWaitMs));
    EXPECT_EQ(cal->pos(), above);
    EXPECT_EQ(TFrmDateEdCal::placement({1300, 700}, {120, 21}, {1366, 768}), QPoint(1300 + 120 - 181, 700 - 133));
    EXPECT_EQ(TFrmDateEdCal::placement({1187, 637}, {120, 21}, {1366, 768}), QPoint(1185, 655));

    // Dragging the month panel moves it by the mouse's displacement.
    const QPoint before = cal->pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), cal->PanMonth->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cal->PanMonth, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(25, -5), cal->PanMonth->mapToGlobal(QPointF(25, -5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cal->PanMonth, &move);
    EXPECT_EQ(cal->pos(), before + QPoint(20, -10));
    cal->cancel();

    // Another plain edit shares the form.
    auto* second = new TEvDateEdit(&window);
    window.layout()->addWidget(second);
    QApplication::processEvents();
    EXPECT_EQ(openAt(second, QDate(2017, 1, 2)), cal);
    EXPECT_EQ(cal->edit(), second);
    cal->cancel();
}

TEST_F(DateCalendar, TheDataAwareEditsCalendarDoesNotBlockAndItsPickStartsEditing)
{
    ClientDataSet cds;
    cds.addField("DT_LEI", sql::FieldKind::Date);
    cds.createDataSet();
    cds.append();
    cds.fieldByName("DT_LEI").setAsDate(QDate(2009, 3, 12));
    cds.post();
    auto* dbEdit = new TEvDBDateEdit(&window);
    window.layout()->addWidget(dbEdit);
    dbEdit->setDataField(&cds, "DT_LEI");
    QApplication::processEvents();

    // Without automatic edit, a browsed row opens no calendar.
    dbEdit->setAutoEdit(false);
    EXPECT_EQ(openAt(dbEdit, QDate()), nullptr);
    dbEdit->setAutoEdit(true);
    TFrmDateEdCal* cal = openAt(dbEdit, QDate());
    ASSERT_TRUE(cal);
    EXPECT_NE(cal, TFrmDateEdCal::form(DateEdCalKind::Plain));
    EXPECT_EQ(cal->windowModality(), Qt::NonModal);
    EXPECT_EQ(cal->activeDate(), QDate(2009, 3, 12));
    EXPECT_EQ(cal->PanMonthCaption->text(), QString::fromUtf8("Março/2009"));
    QTest::mouseClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, cellCentre(5, 2));  // Friday 13/03/2009
    QTest::mouseDClick(cal->StrGrid, Qt::LeftButton, Qt::NoModifier, cellCentre(5, 2));
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(cds.state(), ClientDataSet::State::Edit);
    EXPECT_EQ(dbEdit->text(), "13/03/2009");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cds.fieldByName("DT_LEI").asDate(), QDate(2009, 3, 13));
    cds.cancel();
}
