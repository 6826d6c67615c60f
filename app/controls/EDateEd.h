#pragma once
// Masked date edits (day, month, year) with a calendar pop-up: TEvDateEdit
// holds its own date, TEvDBDateEdit (EDBDate.h) shows and writes a date field
// of a dataset. The rules of the typed text (normalising, validity, completion)
// are plain functions, shared by both.
#include <QDate>
#include <QLineEdit>
#include <QString>
#include <functional>

class QCalendarWidget;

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
// leaving, "." typed as the separator, "C" for the calendar.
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
    bool EnabledBtn() const { return m_enabledBtn; }
    void setEnabledBtn(bool on) { m_enabledBtn = on; }
    // Replaces the beep when a date is refused.
    std::function<void()> OnDateError;
    // Replaces the calendar when the button (or "C") is pressed.
    std::function<void()> OnBtnClick;

    // Takes the typed text as leaving the edit does (a button pressed while the
    // edit still has the focus); false when the date was refused.
    bool commitText() { return leave(); }

    // Opens the calendar at the edit's date (today when empty).
    void ShowCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }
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

    void showStored();
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Leaving: true when the edit may be left.
    bool leave();

private:
    bool m_assumeDefault = true;
    int m_overCentury = 0;
    bool m_enabledBtn = true;
    bool m_refusing = false;
    QCalendarWidget* m_calendar = nullptr;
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
    // The date as "dd/mm/yyyy", "00/00/0000" when empty; writing normalises.
    QString DateText() const;
    void setDateText(const QString& text);

protected:
    QDate storedDate() const override { return m_date; }
    bool store(const QDate& date) override;

private:
    QDate m_date;
};

} // namespace qolt
