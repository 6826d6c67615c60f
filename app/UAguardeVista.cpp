#include "app/UAguardeVista.h"

#include "app/controls/BgrColor.h"
#include "app/controls/EGauge.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace qolt {

TfrmAguardeVista* frmAguardeVista = nullptr;

namespace {

// A small hourglass in the window's left corner.
QPixmap hourglass()
{
    QPixmap pm(20, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 1.5));
    p.drawLine(QPointF(3, 2), QPointF(17, 2));
    p.drawLine(QPointF(3, 26), QPointF(17, 26));
    QPainterPath glass;
    glass.moveTo(5, 3);
    glass.lineTo(15, 3);
    glass.lineTo(10, 14);
    glass.lineTo(15, 25);
    glass.lineTo(5, 25);
    glass.lineTo(10, 14);
    glass.closeSubpath();
    p.setBrush(QColor(235, 235, 245));
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 160, 60));
    QPainterPath sand;
    sand.moveTo(7, 24);
    sand.lineTo(13, 24);
    sand.lineTo(10, 18);
    sand.closeSubpath();
    p.drawPath(sand);
    return pm;
}

} // namespace

TfrmAguardeVista::TfrmAguardeVista(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmAguardeVista"));
    setFixedSize(187, 45);
    setWindowOpacity(220.0 / 255.0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(pal);

    Img = new QLabel(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setPixmap(hourglass());
    Img->setAttribute(Qt::WA_TranslucentBackground);
    Img->setGeometry(6, 8, 20, 28);

    lblCaption = new QLabel(QStringLiteral("Aguarde..."), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setGeometry(0, 6, 187, 18);
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);

    Lmens1 = new QLabel(this);
    Lmens1->setObjectName(QStringLiteral("Lmens1"));
    Lmens1->setAlignment(Qt::AlignCenter);
    Lmens1->setGeometry(28, 24, 157, 16);

    PROGRESS = new TEvGauge(this);
    PROGRESS->setObjectName(QStringLiteral("PROGRESS"));
    PROGRESS->setAutoSize(false);
    PROGRESS->setGaugeStyle(TEvGauge::gsBar);
    PROGRESS->setBevelStyle(TEvGauge::bvNone);
    PROGRESS->setBorderStyle(TEvGauge::bsNone);
    PROGRESS->setMargin(0);
    PROGRESS->setBoxNumber(20);
    PROGRESS->setBoxSpace(1);
    PROGRESS->setColor(Qt::black);
    PROGRESS->setBoxColor(colorFromBgr(bgr::LightGreen));
    PROGRESS->setMinValue(0);
    PROGRESS->setMaxValue(1);
    PROGRESS->setProgress(0);
    PROGRESS->setShowPercent(false);
    PROGRESS->setGeometry(2, 43, 183, 2);
}

void TfrmAguardeVista::showEvent(QShowEvent* event)
{
    PROGRESS->setVisible(PROGRESS->MaxValue() != 1);
    lblCaption->setText(QStringLiteral("Aguarde..."));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

AguardeVistaScope::AguardeVistaScope(const QString& caption, QWidget* parent)
    : m_window(new TfrmAguardeVista(parent)), m_previous(frmAguardeVista)
{
    frmAguardeVista = m_window;
    m_window->setWindowTitle(caption);
    m_window->show();
    m_window->Img->repaint();
    QApplication::processEvents();
}

AguardeVistaScope::~AguardeVistaScope()
{
    frmAguardeVista = m_previous;
    delete m_window;
}

void AguardeVistaWaitWindow::show(const QString& caption)
{
    if (m_scope && m_scope->window()) {
        m_scope->window()->setWindowTitle(caption);
        return;
    }
    m_scope = std::make_unique<AguardeVistaScope>(caption, m_parent);
    m_hidden = false;
}

void AguardeVistaWaitWindow::hideForMessage() noexcept
{
    if (m_scope && m_scope->window() && m_scope->window()->isVisible()) {
        m_scope->window()->hide();
        m_hidden = true;
    }
}

void AguardeVistaWaitWindow::showAfterMessage() noexcept
{
    if (m_hidden && m_scope && m_scope->window())
        m_scope->window()->show();
    m_hidden = false;
}

} // namespace qolt
