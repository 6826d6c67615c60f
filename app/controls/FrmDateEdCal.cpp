#include "app/controls/FrmDateEdCal.h"

#include "app/controls/EDateEd.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <array>

namespace qolt {

namespace {

// The system colours the calendar paints with (the classic desktop scheme).
const QColor kActiveCaption(0x0A, 0x24, 0x6A);
const QColor kCaptionText(Qt::white);
const QColor kInactiveCaption(0x80, 0x80, 0x80);
const QColor kInactiveCaptionText(0xD4, 0xD0, 0xC8);
const QColor kGreyText(0x80, 0x80, 0x80);
// $400000 (blue, green, red from the high byte): dark blue.
const QColor kFormColour(0x00, 0x00, 0x40);
// $53442B: the month panel while the calendar is active.
const QColor kActivePanel(0x2B, 0x44, 0x53);

const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

int daysIn(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

std::array<QPointer<TFrmDateEdCal>, 2> g_forms;

void deleteForms()
{
    for (QPointer<TFrmDateEdCal>& form : g_forms)
        delete form.data();
}

} // namespace

// ---- Up-down ---------------------------------------------------------------

CalendarUpDown::CalendarUpDown(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpDownMonth"));
    setFixedSize(30, 13);
    setFocusPolicy(Qt::NoFocus);
}

void CalendarUpDown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int half = width() / 2;
    for (int i = 0; i < 2; ++i) {
        const QRect r(i * half, 0, half, height());
        p.fillRect(r, palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // The arrow: a small triangle pointing left or right.
        const QPoint c = r.center();
        const int dir = i == 0 ? -1 : 1;
        const QPoint tri[3] = {c + QPoint(2 * dir, 0), c + QPoint(-dir, -3), c + QPoint(-dir, 3)};
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::ButtonText));
        p.drawPolygon(tri, 3);
    }
}

void CalendarUpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit stepped(event->position().x() < width() / 2 ? -1 : 1, event->modifiers());
}

// ---- Grid ------------------------------------------------------------------

CalendarGrid::CalendarGrid(TFrmDateEdCal& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("StrGrid"));
    setFixedSize(kColumns * kCellWidth, kRows * kCellHeight);
    setFocusPolicy(Qt::StrongFocus);
    // A small font (10 pixels), so that a
    // day's name fits its cell of 25 pixels.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
}

QRect CalendarGrid::cellRect(int column, int row)
{
    return QRect(column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight);
}

void CalendarGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    const QPalette& pal = palette();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const QRect r = cellRect(column, row);
            QColor text;
            QColor back;
            if (row == 0) {
                text = kActiveCaption;
                back = pal.color(QPalette::Button);
            } else if (QPoint(column, row) == m_form.selectedCell()) {
                text = kCaptionText;
                back = kActiveCaption;
            } else {
                back = pal.color(QPalette::Base);
                text = m_form.cellDate(column, row).month() == m_form.activeDate().month()
                           ? pal.color(QPalette::Text)
                           : kGreyText;
            }
            p.fillRect(r, back);
            p.setPen(text);
            p.drawText(r, Qt::AlignCenter, m_form.cellText(column, row));
        }
    }
}

void CalendarGrid::clickAt(const QPoint& pos)
{
    const int column = pos.x() / kCellWidth;
    const int row = pos.y() / kCellHeight;
    if (row >= 1 && row < kRows && column >= 0 && column < kColumns)
        m_form.setActiveDate(m_form.cellDate(column, row));
}

void CalendarGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_form.dragStart(event->globalPosition().toPoint());
    clickAt(event->position().toPoint());
}

void CalendarGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        m_form.dragTo(event->globalPosition().toPoint());
}

void CalendarGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    clickAt(event->position().toPoint());  // the day double-clicked, whatever came before
    m_form.pick();
}

void CalendarGrid::keyPressEvent(QKeyEvent* event)
{
    // The arrows move through the cells of rows 1 to 6 as clicks would.
    const QPoint cell = m_form.selectedCell();
    QPoint to = cell;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: m_form.pick(); return;
    case Qt::Key_Escape: m_form.cancel(); return;
    case Qt::Key_Left: to.rx() -= 1; break;
    case Qt::Key_Right: to.rx() += 1; break;
    case Qt::Key_Up: to.ry() -= 1; break;
    case Qt::Key_Down: to.ry() += 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (to.x() >= 0 && to.x() < kColumns && to.y() >= 1 && to.y() < kRows)
        m_form.setActiveDate(m_form.cellDate(to.x(), to.y()));
}

// ---- Form ------------------------------------------------------------------

TFrmDateEdCal* TFrmDateEdCal::existing(DateEdCalKind kind)
{
    return g_forms[size_t(kind)].data();
}

TFrmDateEdCal* TFrmDateEdCal::form(DateEdCalKind kind)
{
    QPointer<TFrmDateEdCal>& slot = g_forms[size_t(kind)];
    if (!slot) {
        static bool cleanupAdded = false;
        if (!cleanupAdded) {
            // Owned by the application: freed with it.
            qAddPostRoutine(deleteForms);
            cleanupAdded = true;
        }
        slot = new TFrmDateEdCal(kind);
    }
    return slot.data();
}

TFrmDateEdCal::TFrmDateEdCal(DateEdCalKind kind)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(kind == DateEdCalKind::Plain ? QStringLiteral("FrmDateEdCal") : QStringLiteral("FrmDBDateEdCal"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColour);
    setPalette(pal);

    PanBack = new QFrame(this);
    PanBack->setObjectName(QStringLiteral("PanBack"));
    PanBack->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanBack->setLineWidth(1);
    PanBack->setGeometry(0, 0, kWidth, kHeight);
    PanBack->setAutoFillBackground(true);
    PanBack->setPalette(pal);

    const int inner = 2;  // the bevel and the border width
    const int gridWidth = CalendarGrid::kColumns * CalendarGrid::kCellWidth;
    PanMonth = new QFrame(PanBack);
    PanMonth->setObjectName(QStringLiteral("PanMonth"));
    PanMonth->setGeometry(inner, inner, gridWidth, 16);
    PanMonth->setAutoFillBackground(true);
    PanMonth->installEventFilter(this);

    PanMonthCaption = new QLabel(PanMonth);
    PanMonthCaption->setObjectName(QStringLiteral("PanMonthCaption"));
    QFont captionFont(QStringLiteral("MS Sans Serif"));
    captionFont.setPixelSize(11);
    captionFont.setBold(true);
    PanMonthCaption->setFont(captionFont);
    PanMonthCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanMonthCaption->setGeometry(3, 0, gridWidth - 3 - 15 - 30 - 6, 16);
    PanMonthCaption->installEventFilter(this);

    BtnClose = new QToolButton(PanMonth);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setText(QStringLiteral("x"));
    BtnClose->setFocusPolicy(Qt::NoFocus);
    BtnClose->setFixedSize(15, 13);
    BtnClose->move(gridWidth - 3 - 15, 1);
    connect(BtnClose, &QToolButton::clicked, this, [this] { cancel(); });

    UpDownMonth = new CalendarUpDown(PanMonth);
    UpDownMonth->move(BtnClose->x() - 2 - 30, 1);
    connect(UpDownMonth, &CalendarUpDown::stepped, this,
            [this](int direction, Qt::KeyboardModifiers modifiers) { moveMonth(direction, modifiers); });

    StrGrid = new CalendarGrid(*this, PanBack);
    StrGrid->move(inner, inner + 16);
    setFocusProxy(StrGrid);
    paintMonthPanel(false);

    // Losing the activation (another window, another program) closes it when
    // the edit asks for that. The window system reports no active window of
    // the program for a moment whenever the activation moves between two of
    // its windows and the next one's arrives late, as on a busy desktop: the
    // calendar then waits for the activation to settle, and closes only when it
    // went elsewhere.
    m_deactivated = new QTimer(this);
    m_deactivated->setSingleShot(true);
    m_deactivated->setInterval(kActivationSettleMs);
    connect(m_deactivated, &QTimer::timeout, this, [this] {
        if (isVisible() && QGuiApplication::focusWindow() != windowHandle())
            lostActivation();
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* active) {
        paintMonthPanel(active && active == windowHandle());
        m_deactivated->stop();
        if (!isVisible() || active == windowHandle())
            return;
        if (active)
            lostActivation();
        else
            m_deactivated->start();
    });
}

void TFrmDateEdCal::lostActivation()
{
    if (!m_edit || m_edit->AutoHideCalendar())
        hide();  // the other window keeps the activation
}

QPoint TFrmDateEdCal::placement(const QPoint& origin, const QSize& edit, const QSize& desktop)
{
    int left = origin.x() - 2;
    if (origin.x() + kWidth > desktop.width())
        left = origin.x() + edit.width() - kWidth - 2;
    int top = origin.y() + edit.height() - 3;
    if (origin.y() + kHeight > desktop.height())
        top = origin.y() - kHeight - 2;
    return {left, top};
}

QString TFrmDateEdCal::monthCaption(const QDate& date)
{
    QString name = brazil().monthName(date.month(), QLocale::LongFormat);
    if (!name.isEmpty() && name.at(0) >= QLatin1Char('a') && name.at(0) <= QLatin1Char('z'))
        name[0] = name.at(0).toUpper();
    return name + QLatin1Char('/') + QString::number(date.year());
}

QDate TFrmDateEdCal::firstCell(const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    return first.addDays(-(first.dayOfWeek() % 7));  // Monday 1 .. Sunday 7: back to Sunday
}

QDate TFrmDateEdCal::movedMonths(const QDate& date, int months)
{
    const int index = date.year() * 12 + (date.month() - 1) + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    return QDate(year, month, qMin(date.day(), daysIn(year, month)));
}

void TFrmDateEdCal::open(DateEditBase* edit, const QDate& start, bool blocking)
{
    hide();
    m_deactivated->stop();
    m_edit = edit;
    m_active = start;
    fill();

    // Blocking: the edit's window is the calendar's parent window and takes
    // no input while it is shown.
    setWindowModality(blocking ? Qt::WindowModal : Qt::NonModal);
    winId();
    if (QWindow* handle = windowHandle()) {
        QWidget* owner = edit->window();
        handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
    }

    const QScreen* screen = edit->screen() ? edit->screen() : QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->virtualSize() : QSize(1366, 768);
    move(placement(edit->mapToGlobal(QPoint(0, 0)), edit->size(), desktop));
    show();
    raise();
    activateWindow();
    StrGrid->setFocus();
}

void TFrmDateEdCal::fill()
{
    m_first = firstCell(m_active);
    PanMonthCaption->setText(monthCaption(m_active));
    const int index = int(m_first.daysTo(m_active));
    m_selected = QPoint(index % 7, 1 + index / 7);
    StrGrid->update();
}

QDate TFrmDateEdCal::cellDate(int column, int row) const
{
    if (row < 1 || row >= CalendarGrid::kRows || column < 0 || column >= CalendarGrid::kColumns)
        return QDate();
    return m_first.addDays((row - 1) * 7 + column);
}

QString TFrmDateEdCal::cellText(int column, int row) const
{
    if (row == 0) {
        // Sunday first: Qt counts Monday 1 to Sunday 7. Without the
        // abbreviation's point ("dom.", "seg."), which the cell has no room for.
        QString name = brazil().dayName(column == 0 ? 7 : column, QLocale::ShortFormat);
        if (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        return name;
    }
    const QDate d = cellDate(column, row);
    return d.isValid() ? QString::number(d.day()) : QString();
}

void TFrmDateEdCal::setActiveDate(const QDate& date)
{
    if (!date.isValid())
        return;
    const bool sameMonth = date.year() == m_active.year() && date.month() == m_active.month();
    m_active = date;
    if (!sameMonth) {
        fill();
        return;
    }
    const int index = int(m_first.daysTo(m_active));
    m_selected = QPoint(index % 7, 1 + index / 7);
    StrGrid->update();
}

void TFrmDateEdCal::moveMonth(int direction, Qt::KeyboardModifiers modifiers)
{
    int months = 1;
    if (modifiers & Qt::ControlModifier)
        months = 120;
    else if (modifiers & Qt::ShiftModifier)
        months = 12;
    m_active = movedMonths(m_active, direction * months);
    fill();
}

void TFrmDateEdCal::pick()
{
    const QPointer<DateEditBase> edit = m_edit;
    hide();
    if (edit)
        edit->takeCalendarDate(m_active);
}

void TFrmDateEdCal::cancel()
{
    const QPointer<DateEditBase> edit = m_edit;
    hide();
    if (edit)
        edit->calendarClosed();
}

void TFrmDateEdCal::paintMonthPanel(bool active)
{
    QPalette pal = PanMonth->palette();
    pal.setColor(QPalette::Window, active ? kActivePanel : kInactiveCaption);
    pal.setColor(QPalette::WindowText, active ? QColor(Qt::white) : kInactiveCaptionText);
    PanMonth->setPalette(pal);
    PanMonthCaption->setPalette(pal);
}

void TFrmDateEdCal::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        paintMonthPanel(isActiveWindow());
    QWidget::changeEvent(event);
}

void TFrmDateEdCal::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFrmDateEdCal::eventFilter(QObject* watched, QEvent* event)
{
    // Dragging the month panel moves the calendar.
    if (watched == PanMonth || watched == PanMonthCaption) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton)
                dragStart(me->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->buttons() & Qt::LeftButton)
                dragTo(me->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmDateEdCal::dragStart(const QPoint& global)
{
    m_dragFrom = global;
}

void TFrmDateEdCal::dragTo(const QPoint& global)
{
    move(pos() + (global - m_dragFrom));
    m_dragFrom = global;
}

} // namespace qolt
