// Built only by the test engine_has_no_widgets, with the engine's include paths
// and libraries: it must not compile, since the engine links no Qt Widgets.
#include <QWidget>

int engineWidgetProbe()
{
    return QWidget().width();
}
