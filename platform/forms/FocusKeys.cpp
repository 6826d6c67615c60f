#include "platform/forms/FocusKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace qolt {

bool MoveFocusByKey(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    int move = 0;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)
        move = Qt::Key_Tab;
    else if (key == Qt::Key_Up)
        move = Qt::Key_Backtab;
    else
        return false;
    // The widget moves the focus along its window's tab chain as for Tab / Shift+Tab.
    QKeyEvent tab(QEvent::KeyPress, move, move == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(watched, &tab);
    return true;
}

} // namespace qolt
