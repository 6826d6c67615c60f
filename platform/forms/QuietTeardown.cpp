#include "platform/forms/QuietTeardown.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QWidget>

namespace qolt {

namespace {

// Swallows, on the widgets it is installed on, the events that hiding a window
// sends them: the focused widget's focus-out (a line edit's editingFinished, a
// grid's cell editor committing its text, a date edit writing its date), the
// hide of each widget (a grid's header then lays the open cell editor out
// again, reading the grid's data), and the window's deactivation. Installed
// last, it sees them before every other filter of the widget (the form's own,
// a check-digit watcher's, a grid's cell editor delegate).
class TeardownFilter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusAboutToChange:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
            return true;
        default:
            return false;
        }
    }
};

// One filter for the whole program, never destroyed: a going window's children
// are deleted after the window's own destructor has returned, and their events
// pass through it until then.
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
    for (QWidget* widget : window.findChildren<QWidget*>())
        widget->installEventFilter(&filter);
}

} // namespace qolt
