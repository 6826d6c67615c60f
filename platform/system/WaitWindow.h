#pragma once
#include <QString>

namespace qolt {

// The wait window of a long operation ("Importando Anx.05"), as the engine
// drives it: the program shows its window, a run without one shows nothing.
class WaitWindow {
public:
    virtual ~WaitWindow() = default;
    // Shows the window with the operation's caption (or changes its caption).
    virtual void show(const QString& caption) = 0;
    // Closes the window; nothing when it is not shown. Never throws.
    virtual void close() noexcept = 0;
    // While a message box is open the window steps aside, so that the box and
    // its instruction stay readable; then it comes back as it was.
    virtual void hideForMessage() noexcept {}
    virtual void showAfterMessage() noexcept {}
};

} // namespace qolt
