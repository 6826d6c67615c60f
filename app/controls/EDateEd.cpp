#include "app/controls/EDateEd.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

namespace qolt {

namespace datetext {

namespace {

const QChar kSep = QLatin1Char('/');

int daysIn(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

struct Parts {
    int day = 0, month = 0, year = 0;
};

Parts partsOf(const QString& n)
{
    auto read = [&](int from, int count) { return n.mid(from, count).trimmed().toInt(); };
    return {read(0, 2), read(3, 2), read(6, 4)};
}

} // namespace

QString normalize(const QString& text, int overCentury, const QDate& today)
{
    QString kept;
    for (QChar c : text)
        if (c.isDigit() || c == kSep)
            kept += c;
    kept += kSep;
    kept += kSep;
    const QStringList parts = kept.split(kSep);
    const QString day = (QStringLiteral("00") + parts.value(0)).right(2);
    const QString month = (QStringLiteral("00") + parts.value(1)).right(2);
    QString year = parts.value(2);
    if (year.isEmpty())
        year = QStringLiteral("0000");
    int base = today.year();
    if (overCentury != 0 && year.size() < 3 && year.toInt() > overCentury)
        base -= 100;
    if (year.size() < 4)
        year = QString::number(base).left(4 - year.size()) + year;
    return day + kSep + month + kSep + year;
}

bool isEmpty(const QString& normalized)
{
    return !normalized.contains(QRegularExpression(QStringLiteral("[1-9]")));
}

bool isValid(const QString& normalized)
{
    const Parts p = partsOf(normalized);
    return p.day != 0 && p.month != 0 && p.year != 0 && p.month <= 12 && p.day <= daysIn(p.month, p.year);
}

QDate dateOf(const QString& normalized)
{
    if (isEmpty(normalized) || !isValid(normalized))
        return QDate();
    const Parts p = partsOf(normalized);
    return QDate(p.year, p.month, p.day);
}

QDate complete(const QString& normalized, const QDate& today)
{
    Parts p = partsOf(normalized);
    if (p.year == 0)
        p.year = today.year();
    if (p.month == 0)
        p.month = today.month();
    else if (p.month > 12)
        p.month = 12;
    if (p.day == 0)
        p.day = today.day();
    p.day = qMin(p.day, daysIn(p.month, p.year));
    return QDate(p.year, p.month, p.day);
}

QString display(const QDate& date)
{
    return date.isNull() ? QString() : date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace datetext

namespace {
QDate g_today;
const QString kMask = QStringLiteral("99/99/9999;_");
} // namespace

void DateEditBase::setToday(const QDate& day)
{
    g_today = day;
}

QDate DateEditBase::today()
{
    return g_today.isNull() ? QDate::currentDate() : g_today;
}

DateEditBase::DateEditBase(QWidget* parent) : QLineEdit(parent) {}

void DateEditBase::showStored()
{
    const QDate d = storedDate();
    if (hasFocus()) {
        setInputMask(kMask);
        setText(datetext::display(d));
        selectAll();
    } else {
        setInputMask(QString());
        setText(datetext::display(d));
    }
}

void DateEditBase::focusInEvent(QFocusEvent* event)
{
    if (!m_refusing) {
        const QSignalBlocker block(this);
        setInputMask(kMask);
        setText(datetext::display(storedDate()));
    }
    QLineEdit::focusInEvent(event);
    selectAll();
}

bool DateEditBase::leave()
{
    const QString n = datetext::normalize(text(), m_overCentury, today());
    QDate date;
    if (datetext::isEmpty(n)) {
        date = QDate();
    } else if (datetext::isValid(n) || m_assumeDefault) {
        date = datetext::complete(n, today());
    } else {
        if (OnDateError)
            OnDateError();
        else
            QApplication::beep();
        return false;
    }
    if (!store(date))
        return false;
    setInputMask(QString());
    setText(datetext::display(date));
    return true;
}

void DateEditBase::focusOutEvent(QFocusEvent* event)
{
    if (m_refusing)
        return;
    if (!leave()) {
        // Refused: the focus comes back with the whole text selected.
        m_refusing = true;
        QLineEdit::focusOutEvent(event);
        setFocus(Qt::OtherFocusReason);
        selectAll();
        m_refusing = false;
        return;
    }
    QLineEdit::focusOutEvent(event);
}

void DateEditBase::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    if (t == QLatin1String("c") || t == QLatin1String("C")) {
        if (m_enabledBtn)
            ShowCalendar();
        return;
    }
    if (t == QLatin1String(".")) {
        QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, event->modifiers(), QStringLiteral("/"));
        beforeTyping();
        QLineEdit::keyPressEvent(&slash);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->ignore();  // to the form: its default and cancel buttons act
        return;
    }
    if (!t.isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        beforeTyping();
    QLineEdit::keyPressEvent(event);
}

void DateEditBase::ShowCalendar()
{
    if (OnBtnClick) {
        OnBtnClick();
        return;
    }
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& d) {
            m_calendar->hide();
            picked(d);
            setFocus();
            selectAll();
        });
    }
    const QDate start = storedDate().isNull() ? today() : storedDate();
    m_calendar->setSelectedDate(start);
    m_calendar->move(mapToGlobal(QPoint(-2, height() - 3)));
    m_calendar->show();
}

void DateEditBase::picked(const QDate& date)
{
    store(date);
    showStored();
}

TEvDateEdit::TEvDateEdit(QWidget* parent) : DateEditBase(parent) {}

void TEvDateEdit::setDateValue(const QDate& date)
{
    m_date = date;
    showStored();
}

QString TEvDateEdit::DateText() const
{
    return m_date.isNull() ? QStringLiteral("00/00/0000") : datetext::display(m_date);
}

void TEvDateEdit::setDateText(const QString& text)
{
    setDateValue(datetext::dateOf(datetext::normalize(text, OverCentury(), today())));
}

bool TEvDateEdit::store(const QDate& date)
{
    m_date = date;
    return true;
}

} // namespace qolt
