#include "app/controls/EHintBal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace qolt {

namespace {
TEvHintBalloon* g_current = nullptr;

// Text of the tool tip that `w` (or, as the platform does, one of its parents) offers at `pos`.
QString hintTextAt(QWidget* w, const QPoint& globalPos)
{
    for (; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget()); view && view->viewport() == w) {
            const QModelIndex idx = view->indexAt(w->mapFromGlobal(globalPos));
            const QString t = idx.isValid() ? idx.data(Qt::ToolTipRole).toString() : QString();
            if (!t.isEmpty())
                return t;
        }
        if (!w->toolTip().isEmpty())
            return w->toolTip();
        if (w->isWindow())
            break;
    }
    return QString();
}
} // namespace

BalloonGeometry computeBalloonGeometry(const QRect& hintRect, const QString& text, QChar separator,
                                       const QFontMetrics& fm, const QRect& desktop)
{
    BalloonGeometry g;
    QString t = text;
    t.replace(separator, QLatin1Char('\n'));
    g.lines = t.split(QLatin1Char('\n'));
    g.lineHeight = fm.boundingRect(QStringLiteral("H")).height();
    int widest = fm.horizontalAdvance(QStringLiteral("HHH"));
    for (const QString& l : g.lines)
        widest = std::max(widest, fm.horizontalAdvance(l));
    const int H = int(g.lines.size()) * g.lineHeight + 42;
    const int W = widest + 22;
    int left = hintRect.left();
    int top = hintRect.top() - 18 - H;
    // Its last column is left + W - 1: a balloon that ends on the desktop's last
    // column still fits.
    if (left + W - 1 > desktop.right()) {
        left -= W;
        g.horizontal = -1;
    }
    if (top < desktop.top()) {
        top += H;
        g.vertical = -1;
        if (g.horizontal == 1)
            left += 5;
    }
    g.rect = QRect(left, top, W, H);
    return g;
}

// ---- window --------------------------------------------------------------

TEvHintBalloonWindow::TEvHintBalloonWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TEvHintBalloonWindow::ActivateHint(const QRect& rect, const QString& hint)
{
    TEvHintBalloon* settings = TEvHintBalloon::current();
    const QFont font = settings ? settings->Font() : QApplication::font();
    const QColor fill = settings ? settings->Color() : QApplication::palette().color(QPalette::ToolTipBase);
    const QChar sep = settings ? settings->LineSeparator() : QLatin1Char('&');
    const QFontMetrics fm(font);
    QScreen* screen = QGuiApplication::screenAt(rect.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);

    m_geometry = computeBalloonGeometry(rect, hint, sep, fm, desktop);
    const int W = m_geometry.rect.width();
    const int H = m_geometry.rect.height();
    const bool tailBottom = m_geometry.vertical == 1;
    const bool tailLeft = m_geometry.horizontal == 1;

    // Rounded box and tail as one outline.
    QPainterPath box;
    if (tailBottom)
        box.addRoundedRect(QRectF(0.5, 0.5, W - 1, H - 24 - 1), 10, 10);
    else
        box.addRoundedRect(QRectF(0.5, 25.5, W - 1, H - 25 - 1), 10, 10);
    const qreal tipX = tailLeft ? 0.5 : W - 0.5;
    const qreal tipY = tailBottom ? H - 0.5 : 0.5;
    const qreal baseY = tailBottom ? H - 25 - 0.5 : 25.5;
    const qreal b1 = tailLeft ? 13 : W - 13;
    const qreal b2 = tailLeft ? 25 : W - 25;
    QPainterPath tail;
    tail.moveTo(tipX, tipY);
    tail.lineTo(b1, baseY + (tailBottom ? -2 : 2));
    tail.lineTo(b2, baseY + (tailBottom ? -2 : 2));
    tail.closeSubpath();
    const QPainterPath shape = box.united(tail);

    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(fill);
        p.drawPath(shape);
        p.setFont(font);
        p.setPen(Qt::black);
        int y = tailBottom ? 9 : 34;
        for (const QString& l : m_geometry.lines) {
            p.drawText(QRect(11, y, W - 11, m_geometry.lineHeight), Qt::AlignLeft | Qt::AlignTop, l);
            y += m_geometry.lineHeight;
        }
    }
    m_picture = QPixmap::fromImage(img);
    setGeometry(m_geometry.rect);
    // Everything outside the outline is cut away.
    setMask(QBitmap::fromImage(img.createAlphaMask()));
    show();
    raise();
    update();
}

void TEvHintBalloonWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void TEvHintBalloonWindow::showEvent(QShowEvent* event)
{
    m_showing = true;
    QWidget::showEvent(event);
}

void TEvHintBalloonWindow::hideEvent(QHideEvent* event)
{
    m_showing = false;
    QWidget::hideEvent(event);
}

// ---- component -----------------------------------------------------------

TEvHintBalloon::TEvHintBalloon(QObject* owner)
    : QObject(owner), m_color(QApplication::palette().color(QPalette::ToolTipBase)), m_font(QApplication::font()),
      m_previous(g_current), m_window(new TEvHintBalloonWindow), m_showTimer(new QTimer(this)),
      m_hideTimer(new QTimer(this))
{
    g_current = this;
    m_showTimer->setSingleShot(true);
    m_hideTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        if (m_pendingWidget && m_pendingWidget->underMouse())
            showHint(m_pendingPos, m_pendingText);
    });
    connect(m_hideTimer, &QTimer::timeout, this, &TEvHintBalloon::hideHint);
    qApp->installEventFilter(this);
}

TEvHintBalloon::~TEvHintBalloon()
{
    qApp->removeEventFilter(this);
    if (g_current == this)
        g_current = m_previous;
    delete m_window;
}

TEvHintBalloon* TEvHintBalloon::current()
{
    return g_current;
}

void TEvHintBalloon::showHint(const QPoint& globalPos, const QString& text)
{
    if (text.isEmpty())
        return;
    // The platform places a hint below the pointer.
    const QRect rect(globalPos + QPoint(0, 20), QSize(1, 1));
    m_window->ActivateHint(rect, text);
    m_hideTimer->start(m_hintPause);
}

void TEvHintBalloon::hideHint()
{
    m_showTimer->stop();
    m_hideTimer->stop();
    m_window->hide();
}

bool TEvHintBalloon::eventFilter(QObject* watched, QEvent* event)
{
    if (this != g_current)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // A lookup's pop-up list while a balloon shows: leave the balloon as it is.
        if (w->window()->inherits("QComboBoxPrivateContainer") && m_window->isShowing())
            return true;
        const QString text = hintTextAt(w, help->globalPos());
        if (text.isEmpty())
            return false;
        const int platformDelay = w->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, w);
        m_pendingPos = help->globalPos();
        m_pendingText = text;
        m_pendingWidget = w;
        m_showTimer->start(std::max(0, m_hintTime - platformDelay));
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        if (watched == m_pendingWidget.data() || event->type() != QEvent::Leave) {
            if (m_window->isShowing() || m_showTimer->isActive())
                hideHint();
        }
        return false;
    default:
        return false;
    }
}

} // namespace qolt
