#pragma once
// The one-month calendar of the date edits (TFrmDateEdCal; the data-aware
// edit's TFrmDBDateEdCal is the same form). One form per kind of edit, created
// at its first opening and kept for the rest of the run; it points at the edit
// that opened it last. A borderless, always-on-top window of 179 x 131: the
// month panel (caption "Março/2016", the close button, the up-down that moves
// a month, a year with Shift, ten years with Ctrl) over a grid of 7 x 7 cells,
// the first row the short day names from Sunday, then the 42 days from the
// Sunday on or before the 1st. A click makes a day the active date; a double
// click or Enter gives it to the edit; Escape or the close button close it
// without a change.
#include <QDate>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;
class QTimer;

namespace qolt {

class DateEditBase;

enum class DateEdCalKind { Plain, DataAware };

// The horizontal up-down of the month panel: its left half steps back, its
// right half steps on; the keys held with the click say how far.
class CalendarUpDown : public QWidget {
    Q_OBJECT
public:
    explicit CalendarUpDown(QWidget* parent = nullptr);

signals:
    // -1 or +1.
    void stepped(int direction, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TFrmDateEdCal;

// The calendar's grid: 7 columns x 7 rows of 25 x 15, the first row fixed
// (day names), painted by itself.
class CalendarGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 7;
    static constexpr int kCellWidth = 25;
    static constexpr int kCellHeight = 15;

    explicit CalendarGrid(TFrmDateEdCal& form, QWidget* parent = nullptr);
    // Column 0..6 and row 0..6 of a cell, its rectangle in the grid.
    static QRect cellRect(int column, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A click on a day cell makes it the active date (the fixed row does nothing).
    void clickAt(const QPoint& pos);

    TFrmDateEdCal& m_form;
};

class TFrmDateEdCal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 179;
    static constexpr int kHeight = 131;
    // How long the activation may pass through no window of the program on its
    // way between two of them (the window manager answers later on a busy
    // desktop) before it counts as gone to another program.
    static constexpr int kActivationSettleMs = 1500;

    // The form of a kind of edit, created at its first use and kept.
    static TFrmDateEdCal* form(DateEdCalKind kind);
    // The form of a kind when it was already created, else null.
    static TFrmDateEdCal* existing(DateEdCalKind kind);

    // Where the calendar opens for an edit whose client origin is at `origin`
    // (screen) and whose size is `edit`, on a desktop of `desktop`: under the
    // edit from its left edge, or right-aligned with it when it would pass the
    // desktop's right edge, and above it when it would pass the bottom.
    static QPoint placement(const QPoint& origin, const QSize& edit, const QSize& desktop);
    // "mmmm/yyyy" with the Portuguese month name, its first letter upper case.
    static QString monthCaption(const QDate& date);
    // The first Sunday on or before the 1st of the date's month.
    static QDate firstCell(const QDate& date);
    // The date `months` months away, its day limited to that month's length.
    static QDate movedMonths(const QDate& date, int months);

    // Opens the calendar for `edit` at `start`; with `blocking` the edit's
    // window takes no input until it closes.
    void open(DateEditBase* edit, const QDate& start, bool blocking);
    DateEditBase* edit() const { return m_edit; }
    bool isOpenFor(const DateEditBase* edit) const { return isVisible() && m_edit == edit; }

    QDate activeDate() const { return m_active; }
    // As a click on that day: it becomes the active date; the grid is filled
    // again when the month changes.
    void setActiveDate(const QDate& date);
    // The up-down: one month (Shift: a year, Ctrl: ten years) on (+1) or back (-1).
    void moveMonth(int direction, Qt::KeyboardModifiers modifiers);
    // The edit takes the active date and the focus; the calendar closes.
    void pick();
    // Closes without a change.
    void cancel();

    // The grid as shown: a cell's date (rows 1 to 6), its text, the selected cell.
    QDate cellDate(int column, int row) const;
    QString cellText(int column, int row) const;
    QPoint selectedCell() const { return m_selected; }

    QFrame* PanBack = nullptr;
    QFrame* PanMonth = nullptr;
    QLabel* PanMonthCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    CalendarUpDown* UpDownMonth = nullptr;
    CalendarGrid* StrGrid = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CalendarGrid;
    explicit TFrmDateEdCal(DateEdCalKind kind);
    void fill();
    void paintMonthPanel(bool active);
    // Dragging: the press point, then each move shifts the window.
    void dragStart(const QPoint& global);
    void dragTo(const QPoint& global);
    // The activation went to another window: closes when the edit asks for it.
    void lostActivation();

    QPointer<DateEditBase> m_edit;
    // Runs lostActivation() when no window of the program has regained the
    // activation within kActivationSettleMs of losing it.
    QTimer* m_deactivated = nullptr;
    QDate m_active;
    QDate m_first;
    QPoint m_selected{0, 1};
    QPoint m_dragFrom;
};

} // namespace qolt
