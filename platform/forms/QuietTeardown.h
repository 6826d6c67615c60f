#pragma once
// A window destroyed while it is shown (the program's end, a logout, its owner
// going first) is hidden by Qt inside its own destructor: QDialog's hides it
// before QWidget's, QWidget's hides any other window, and QWidget's deletes
// the children after that. By then the destructors of the classes derived
// from the window have run and freed the form's members (its datasets, maps,
// texts). The hide takes the activation and the focus away, so the focused
// edit gets its focus-out (and emits editingFinished), other widgets get
// their hide, leave and activation events, and the children's deletion makes
// item views and tab widgets emit their current-item signals: without a
// guard that code reaches the form's freed members, through the form's
// handlers connected to those signals or through the children's own event
// code that holds pointers into the form.
//
// QuietTeardown<W> is the base of every window of the program that holds
// edits: its destructor, the first code to run once the derived class is
// gone, cuts the window and everything in it off from that code. The forms
// derive from FormDialog (TForm, the forms that report page views, among
// them) and the main window from FormMainWindow.
#include <QDialog>
#include <QMainWindow>

namespace qolt {

// Blocks the signals of every object `window` holds (a child's destroyed()
// still goes out, as Qt always sends it) and stops, on the window and on every
// widget in it, the focus, activation, visibility and enter/leave events that
// taking the window apart sends. Called from the window's destructor, when its
// derived part is gone.
void quietenForTeardown(QWidget& window);

template <class Window>
class QuietTeardown : public Window {
public:
    using Window::Window;
    ~QuietTeardown() override { quietenForTeardown(*this); }

    QuietTeardown(const QuietTeardown&) = delete;
    QuietTeardown& operator=(const QuietTeardown&) = delete;
};

using FormDialog = QuietTeardown<QDialog>;
using FormMainWindow = QuietTeardown<QMainWindow>;

} // namespace qolt
