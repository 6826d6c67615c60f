#include "app/ShellIcons.h"

#include <QPainter>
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

} // namespace

QIcon badgeIcon(const QString& text, const QColor& color)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(badge(text, color, size));
    return icon;
}

QIcon applicationIcon()
{
    return badgeIcon(QStringLiteral("VQ"), QColor(0x0d, 0x47, 0xa1));
}

} // namespace qolt::app
