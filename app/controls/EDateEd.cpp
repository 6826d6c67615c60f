#include "app/controls/EDateEd.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#ifdef QOLT_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace qolt {

namespace {

// On X: tells Qt that `window` holds the input focus when the X server says so
// and Qt counts another window focused. That happens when the calendar closes
// after the window manager failed to give it the focus it was asked for (as on
// a busy desktop): the server's focus never left the edit's window, so no
// focus event comes when the calendar is hidden, the window manager ignores the
// request to activate the window it already counts focused, and Qt keeps the
// hidden calendar as its focus window and sends it the keys typed next. The
// event is the one the server sends a window that gains the focus.
void takeServerFocus(QWindow* window)
{
#ifdef QOLT_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection() || !window
        || QGuiApplication::focusWindow() == window)
        return;
    xcb_connection_t* c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool onWindow = focus && focus->focus == id;
    free(focus);
    if (!onWindow)
        return;  // the focus moves, and the server tells Qt where to
    xcb_focus_in_event_t event{};
    event.response_type = XCB_FOCUS_IN;
    event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    event.event = id;
    event.mode = XCB_NOTIFY_MODE_NORMAL;
    // No mask: to the client that created the window, this program.
    xcb_send_event(c, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
#else
    Q_UNUSED(window);
#endif
}

} // namespace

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

// The calendar picture of the drop button: a small page with a red top and
// a grid of days.
QPixmap calendarPicture(const QColor& top)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, top);
    p.setPen(QColor(0x60, 0x60, 0x60));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.drawPoint(x, y);
    return pm;
}
} // namespace

void DateEditBase::setToday(const QDate& day)
{
    g_today = day;
}

QDate DateEditBase::today()
{
    return g_today.isNull() ? QDate::currentDate() : g_today;
}

DateEditBase::DateEditBase(QWidget* parent) : QLineEdit(parent)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("BtnDateEdit"));
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (buttonUsable())
            ShowCalendar();
    });
}

QString DateEditBase::editMask() const
{
    return (m_century ? QStringLiteral("99/99/9999;") : QStringLiteral("99/99/99;")) + m_baseChar;
}

QString DateEditBase::dateDisplay(const QDate& date) const
{
    if (date.isNull())
        return QString();
    return date.toString(m_century ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yy"));
}

void DateEditBase::setCentury(bool on)
{
    if (m_century == on)
        return;
    m_century = on;
    showStored();
}

void DateEditBase::setBaseChar(QChar c)
{
    if (c.isNull() || c == m_baseChar)
        return;
    m_baseChar = c;
    showStored();
}

void DateEditBase::setShowButton(bool on)
{
    m_showButton = on;
    updateButton();
}

void DateEditBase::setEnabledBtn(bool on)
{
    m_enabledBtn = on;
    updateButton();
}

QPixmap DateEditBase::Glyph() const
{
    return m_glyph.isNull() ? defaultGlyph() : m_glyph;
}

void DateEditBase::setGlyph(const QPixmap& glyph)
{
    m_glyph = glyph;
    updateButton();
}

void DateEditBase::setHintBtn(const QString& hint)
{
    m_hintBtn = hint;
    updateButton();
}

QPixmap DateEditBase::defaultGlyph() const
{
    return calendarPicture(QColor(0xC0, 0x30, 0x30));
}

void DateEditBase::updateButton()
{
    // The button is a square of the edit's inner height at its right edge;
    // the text stops short of it.
    const int side = qMax(0, height() - 2);
    m_button->setVisible(m_showButton);
    m_button->setGeometry(m_showButton ? QRect(width() - side - 1, 1, side, side) : QRect());
    m_button->setIcon(QIcon(Glyph()));
    m_button->setIconSize(QSize(qMax(8, side - 6), qMax(8, side - 6)));
    m_button->setToolTip(m_hintBtn);
    m_button->setEnabled(buttonUsable());
    setTextMargins(0, 0, m_showButton ? side + 2 : 0, 0);
}

void DateEditBase::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    updateButton();
}

void DateEditBase::showStored()
{
    const QScopedValueRollback<bool> internal(m_settingText, true);
    const QDate d = storedDate();
    if (hasFocus()) {
        setInputMask(editMask());
        setText(dateDisplay(d));
        selectAll();
    } else {
        setInputMask(QString());
        setText(dateDisplay(d));
    }
}

void DateEditBase::focusInEvent(QFocusEvent* event)
{
    if (!m_refusing) {
        const QScopedValueRollback<bool> internal(m_settingText, true);
        const QSignalBlocker block(this);
        setInputMask(editMask());
        setText(dateDisplay(storedDate()));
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
    const QScopedValueRollback<bool> internal(m_settingText, true);
    setInputMask(QString());
    setText(dateDisplay(date));
    return true;
}

void DateEditBase::focusOutEvent(QFocusEvent* event)
{
    if (m_refusing)
        return;
    // Opening the calendar keeps the typing going on its return.
    if (const TFrmDateEdCal* cal = calendar(); cal && cal->isOpenFor(this)) {
        QLineEdit::focusOutEvent(event);
        return;
    }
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
        if (buttonUsable())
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
    if (!t.isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
        event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        beforeTyping();
    // Typing into an empty edit starts at its first place, wherever a click
    // left the cursor: the mask would drop the digits past its end.
    if (t.size() == 1 && t.at(0).isDigit() && !text().contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        deselect();
        setCursorPosition(0);
    }
    QLineEdit::keyPressEvent(event);
}

void DateEditBase::ShowCalendar()
{
    if (OnBtnClick) {
        OnBtnClick();
        return;
    }
    if (!calendarAllowed())
        return;
    const QDate start = storedDate().isNull() ? today() : storedDate();
    TFrmDateEdCal::form(calendarKind())->open(this, start, calendarKind() == DateEdCalKind::Plain);
}

void DateEditBase::takeCalendarDate(const QDate& date)
{
    picked(date);
    calendarClosed();
}

void DateEditBase::calendarClosed()
{
    // The edit's window asks for the activation back. Not through
    // activateWindow(): until the window system reports the calendar's
    // hiding, Qt counts the window active through the calendar that stood
    // over it, and would ask for nothing.
    if (QWindow* handle = window() ? window()->windowHandle() : nullptr) {
        handle->requestActivate();
        takeServerFocus(handle);
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void DateEditBase::picked(const QDate& date)
{
    store(date);
    showStored();
}

TEvDateEdit::TEvDateEdit(QWidget* parent) : DateEditBase(parent)
{
    // Emptied by the form (clear) while not being typed in: no date.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty() && !hasFocus() && !settingText())
            m_date = QDate();
    });
}

void TEvDateEdit::setDateValue(const QDate& date)
{
    m_date = date;
    showStored();
}

QString TEvDateEdit::DateText() const
{
    if (m_date.isNull())
        return Century() ? QStringLiteral("00/00/0000") : QStringLiteral("00/00/00");
    return dateDisplay(m_date);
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
