#pragma once
// Keeps a top-level window on its screen: a size that, with the window
// manager's frame, would pass the screen's available area (a 1366x768 screen
// with its task bar) is shrunk to fit it.
class QWidget;

namespace qolt {

// Shrinks `window` to the available area of the screen of `reference` (of
// the window itself when null), its frame included, and moves it back inside
// when it is shown.
void fitToScreen(QWidget& window, const QWidget* reference = nullptr);

} // namespace qolt
