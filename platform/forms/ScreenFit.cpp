#include "platform/forms/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qolt {

void fitToScreen(QWidget& window, const QWidget* reference)
{
    QScreen* screen = reference ? reference->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame as the window manager draws it once shown; before, a title
    // bar and borders of the usual size, with room for the grip some window
    // managers put along the bottom edge (openbox's is 5 pixels high).
    QMargins frame(4, 30, 4, 8);
    if (window.isVisible()) {
        const QRect outer = window.frameGeometry();
        const QRect inner = window.geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    const QSize size = window.size().boundedTo(room).expandedTo(window.minimumSize());
    if (size != window.size())
        window.resize(size);
    if (window.isVisible()) {
        QRect outer = window.frameGeometry();
        outer.moveRight(qMin(outer.right(), area.right()));
        outer.moveBottom(qMin(outer.bottom(), area.bottom()));
        outer.moveLeft(qMax(outer.left(), area.left()));
        outer.moveTop(qMax(outer.top(), area.top()));
        window.move(outer.topLeft());
    }
}

} // namespace qolt
