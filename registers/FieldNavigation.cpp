#include "registers/FieldNavigation.h"

#include <QKeyEvent>
#include <QWidget>

namespace qolt::registers {

void FieldNavigation::install(QWidget* field)
{
    field->installEventFilter(new FieldNavigation(field));
}

bool FieldNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (w && w->window()) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
                if (QWidget* next = w->nextInFocusChain())
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (key == Qt::Key_Up) {
                if (QWidget* prev = w->previousInFocusChain())
                    prev->setFocus(Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qolt::registers
