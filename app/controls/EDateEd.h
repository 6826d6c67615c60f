#pragma once
// Masked date edits (day, month, year) with a calendar pop-up: TEvDateEdit
// holds its own date, TEvDBDateEdit (EDBDate.h) shows and writes a date field
// of a dataset. The rules of the typed text (normalising, validity, completion)
// are plain functions, shared by both.
#include "app/controls/FrmDateEdCal.h"

#include <QDate>
#include <QLineEdit>
#include <QPixmap>
#include <QString>
#include <functional>

class QToolButton;

namespace qolt {

// The typed text of a date edit, with the separator "/".
namespace datetext {

// Digits and separators only; day and month to two digits; an empty year
// "0000"; a year of fewer than four digits completed from the base year (the
// current year, or a century earlier when `overCentury` is not 0, the year has
// fewer than three digits and is above it). "dd/mm/yyyy".
QString normalize(const QString& text, int overCentury, const QDate& today);
// No digit 1 to 9 (so "00/00/0000" is empty).
bool isEmpty(const QString& normalized);
// Day, month and year not 0, month up to 12, day up to the month's length.
bool isValid(const QString& normalized);
// The date of a normalised text: null when empty or not valid.
QDate dateOf(const QString& normalized);
// A year 0 becomes the current year, a month 0 the current month and above 12
// December, a day 0 today's day and a day past the month's end its last day.
QDate complete(const QString& normalized, const QDate& today);
// "dd/MM/yyyy".
QString display(const QDate& date);

} // namespace datetext

// What both date edits share: the mask while focused, the text rules on
// leaving, "." typed as the separator, "C" and the drop button for the
// calendar.
class DateEditBase : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEditBase(QWidget* parent = nullptr);

    // On leaving with a date that does not exist: complete it (on) or refuse it
    // (off: OnDateError, else a beep; the text is selected and the focus stays).
    bool AssumeDefault() const { return m_assumeDefault; }
    void setAssumeDefault(bool on) { m_assumeDefault = on; }
    int OverCentury() const { return m_overCentury; }
    void setOverCentury(int year) { m_overCentury = qBound(0, year, 99); }
    // Four-digit years (on) or two (off): the mask, the shown date and the
    // empty text follow.
    bool Century() const { return m_century; }
    void setCentury(bool on);
    // The blank of the mask's unfilled places; the null character is refused.
    QChar BaseChar() const { return m_baseChar; }
    void setBaseChar(QChar c);
    Qt::Alignment Alignment() const { return alignment(); }
    // The drop button at the right edge, which opens the calendar.
    bool ShowButton() const { return m_showButton; }
    void setShowButton(bool on);
    bool EnabledBtn() const { return m_enabledBtn; }
    void setEnabledBtn(bool on);
    // The button's picture; a null pixmap restores the calendar picture.
    QPixmap Glyph() const;
    void setGlyph(const QPixmap& glyph);
    QString HintBtn() const { return m_hintBtn; }
    void setHintBtn(const QString& hint);
    // The calendar closes when it loses activation (a click elsewhere).
    bool AutoHideCalendar() const { return m_autoHideCalendar; }
    void setAutoHideCalendar(bool on) { m_autoHideCalendar = on; }
    // Replaces the beep when a date is refused.
    std::function<void()> OnDateError;
    // Replaces the calendar when the button (or "C") is pressed.
    std::function<void()> OnBtnClick;

    // Takes the typed text as leaving the edit does (a button pressed while the
    // edit still has the focus); false when the date was refused.
    bool commitText() { return leave(); }

    // Opens the calendar at the edit's date (today when empty).
    void ShowCalendar();
    // The calendar form of this kind of edit (null before its first opening).
    TFrmDateEdCal* calendar() const { return TFrmDateEdCal::existing(calendarKind()); }
    QToolButton* button() const { return m_button; }
    // The day the rules take as today (tests set it; null: the system's date).
    static void setToday(const QDate& day);
    static QDate today();

protected:
    // The date the edit shows when it is not being typed in.
    virtual QDate storedDate() const = 0;
    // The text was left valid, completed or empty (null date): keep it.
    // Returns false when it could not be kept (the focus then stays).
    virtual bool store(const QDate& date) = 0;
    // A key that changes the text is about to be handled.
    virtual void beforeTyping() {}
    // The calendar's pick.
    virtual void picked(const QDate& date);
    // Whether the calendar may open now.
    virtual bool calendarAllowed() const { return true; }
    // The calendar form this edit shares with the edits of its kind; the plain
    // edit's calendar blocks its window while it is open.
    virtual DateEdCalKind calendarKind() const { return DateEdCalKind::Plain; }
    // The button's own picture when no glyph is set.
    virtual QPixmap defaultGlyph() const;
    // Whether the drop button can be pressed.
    virtual bool buttonUsable() const { return m_enabledBtn; }

    // The mask while typing ("99/99/9999;_" with the defaults).
    QString editMask() const;
    // A date as shown: "dd/mm/yyyy", or "dd/mm/yy" without the century.
    QString dateDisplay(const QDate& date) const;
    void updateButton();

    void showStored();
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The edit itself is changing its text (showing a date, leaving).
    bool settingText() const { return m_settingText; }

    // Leaving: true when the edit may be left.
    bool leave();

private:
    friend class TFrmDateEdCal;
    // The calendar's pick: the edit takes the date and the focus, its whole
    // text selected.
    void takeCalendarDate(const QDate& date);
    // The calendar closed without a change: the focus comes back.
    void calendarClosed();

    bool m_assumeDefault = true;
    int m_overCentury = 0;
    bool m_enabledBtn = true;
    bool m_refusing = false;
    bool m_settingText = false;
    bool m_century = true;
    QChar m_baseChar = QLatin1Char('_');
    bool m_showButton = false;
    bool m_autoHideCalendar = true;
    QString m_hintBtn;
    QPixmap m_glyph;
    QToolButton* m_button = nullptr;
};

// A date edit holding its own date.
class TEvDateEdit : public DateEditBase {
    Q_OBJECT
public:
    explicit TEvDateEdit(QWidget* parent = nullptr);

    // Null: the empty date.
    QDate DateValue() const { return m_date; }
    void setDateValue(const QDate& date);
    bool DateEmpty() const { return m_date.isNull(); }
    // The date as "dd/mm/yyyy" ("dd/mm/yy" without the century), "00/00/0000"
    // ("00/00/00") when empty; writing normalises.
    QString DateText() const;
    void setDateText(const QString& text);

protected:
    QDate storedDate() const override { return m_date; }
    bool store(const QDate& date) override;

private:
    QDate m_date;
};

} // namespace qolt
