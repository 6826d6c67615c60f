#include "app/ShellIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qolt::app {

namespace {

QPixmap badge(const QString& text, const QColor& color, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color.darker(110));
    p.setBrush(g);
    p.setPen(QPen(color.darker(140), 1));
    p.drawRoundedRect(r, size * 0.22, size * 0.22);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(text.size() <= 2 ? size * 0.46 : size * 0.32);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
    return pm;
}

// A round state mark: filled circle with a white glyph.
QPixmap stateMark(int state, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF r(1, 1, s - 2, s - 2);
    QPen glyph(Qt::white, s * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (state) {
    case 0: { // errors: red disc with "!"
        p.setBrush(QColor(0xc6, 0x28, 0x28));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        p.setPen(glyph);
        p.drawLine(QPointF(s / 2, s * 0.25), QPointF(s / 2, s * 0.58));
        p.drawPoint(QPointF(s / 2, s * 0.76));
        break;
    }
    case 1: { // success: green disc with a tick
        p.setBrush(QColor(0x2e, 0x7d, 0x32));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        p.setPen(glyph);
        QPainterPath tick;
        tick.moveTo(s * 0.27, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.69);
        tick.lineTo(s * 0.74, s * 0.34);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        break;
    }
    case 2: { // problems reading the data: amber triangle
        QPainterPath tri;
        tri.moveTo(s / 2, 1);
        tri.lineTo(s - 1, s - 2);
        tri.lineTo(1, s - 2);
        tri.closeSubpath();
        p.setBrush(QColor(0xf9, 0xa8, 0x25));
        p.setPen(Qt::NoPen);
        p.drawPath(tri);
        p.setPen(QPen(QColor(0x4e, 0x34, 0x2e), s * 0.12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s / 2, s * 0.36), QPointF(s / 2, s * 0.62));
        p.drawPoint(QPointF(s / 2, s * 0.80));
        break;
    }
    default: { // being filled: blue disc with three dots
        p.setBrush(QColor(0x15, 0x65, 0xc0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        p.setBrush(Qt::white);
        const qreal d = s * 0.14;
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(s / 2 + i * s * 0.22, s / 2), d / 2 + 0.5, d / 2 + 0.5);
        break;
    }
    }
    return pm;
}

} // namespace

QIcon badgeIcon(const QString& text, const QColor& color)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(badge(text, color, size));
    return icon;
}

QIcon fileStateIcon(int state)
{
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(stateMark(state, size));
    return icon;
}

QIcon applicationIcon()
{
    return badgeIcon(QStringLiteral("VQ"), QColor(0x0d, 0x47, 0xa1));
}

} // namespace qolt::app
