#pragma once
// A window destroyed while it is shown (the program's end, a logout, its owner
// going first) is hidden by Qt inside its own destructor: QDialog's destructor
// hides it before QWidget's, and QWidget's hides any other window, then deletes
// the children. By then the destructors of the classes derived from the
// window have run and freed the form's members (its datasets, maps, texts).
// The hide takes the activation and the focus away and hides every widget:
// the focused edit gets its focus-out and emits editingFinished to the form's
// handler, a grid's open cell editor writes its text into the form's dataset
// and is laid out again from the grid's data, a date edit writes its date into
// the dataset it points at; each of them then reaches freed memory.
//
// QuietTeardown<W> is the base of every window of the program: its destructor,
// the first code to run once the derived class is gone, keeps those events
// from the window and from every widget in it. The forms derive from
// FormDialog (TForm, the base of the forms that report page views, among
// them), the main window from FormMainWindow.
#include <QDialog>
#include <QMainWindow>

namespace qolt {

// Stops, from now on, the focus, deactivation and hide events that hiding
// `window` sends to it and to every widget it holds (its child windows too).
// Called from the window's destructor, once its derived part is gone.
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
