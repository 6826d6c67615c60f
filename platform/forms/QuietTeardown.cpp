#include "platform/forms/QuietTeardown.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QWidget>

namespace qolt {

namespace {

// Swallows, on the widgets it is installed on, the events that taking a window
// apart sends. Installed last, it sees them before every other filter of the
// widget (the form's own, a check-digit watcher's).
class TeardownFilter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::FocusAboutToChange:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
            return true;
        default:
            return false;
        }
    }
};

// One filter for the whole program, never destroyed: a going window's children
// are deleted after the window's own destructor has returned, and still send
// their events through it until then.
QObject& teardownFilter()
{
    static QObject* const filter = new TeardownFilter;
    return *filter;
}

} // namespace

void quietenForTeardown(QWidget& window)
{
    QObject& filter = teardownFilter();
    window.installEventFilter(&filter);
    const QList<QObject*> held = window.findChildren<QObject*>();
    for (QObject* object : held) {
        object->blockSignals(true);
        if (object->isWidgetType())
            object->installEventFilter(&filter);
    }
}

} // namespace qolt
