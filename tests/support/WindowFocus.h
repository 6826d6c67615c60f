#pragma once
// Waiting for a window to take the keyboard focus, on the offscreen platform
// and on a real X server with a window manager alike. On X, activation is the
// window manager's answer to a request and comes later; Qt counts a dialog or
// a tool window "active" as soon as the window it stands over is, so
// QTest::qWaitForWindowActive alone returns before such a window has the
// focus; and the window manager may turn the program's own request down as
// focus stealing, since the synthetic input of the tests leaves the program's
// last X event time behind the window manager's. The test then asks as the
// user's click on the window would.
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace qolt::test {

// The bound of every wait for the window system's answer (a window shown,
// activated, focused or moved). On an idle desktop the answer comes within a
// few milliseconds; on a machine whose processors other work keeps busy, the
// X server, the window manager and the test take turns with that work and
// it can take seconds. The bound is reached only when the answer never comes.
inline constexpr int kWindowSystemWaitMs = 30000;

// True once `widget`'s window is the application's focus window.
inline bool waitForFocusWindow(QWidget* widget, int timeoutMs = kWindowSystemWaitMs)
{
    QWidget* top = widget->window();
    return QTest::qWaitForWindowExposed(top, timeoutMs)
        && QTest::qWaitFor([top] { return QGuiApplication::focusWindow() == top->windowHandle(); }, timeoutMs);
}

// On X: asks the window manager to activate `window` as a pager or the user
// does (_NET_ACTIVE_WINDOW from a user's action, at the server's current
// time). Elsewhere nothing.
inline void askWindowManagerToActivate(QWindow* window)
{
    // The offscreen platform may offer the X11 interface too, without a
    // connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection() || !window)
        return;
    xcb_connection_t* c = x11->connection();
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom->atom;
    event.data.data32[0] = 2;  // from the user
    event.data.data32[1] = XCB_CURRENT_TIME;
    free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// Activates `widget`'s window as the user's click on it does and waits until
// it has the focus: the program's own request and, on X, the window manager
// asked on the user's behalf at once (the program's request alone may be
// turned down, see above), so no wait is spent on a request that is not
// answered.
inline bool activateAndWait(QWidget* widget)
{
    QWidget* top = widget->window();
    top->activateWindow();
    askWindowManagerToActivate(top->windowHandle());
    return waitForFocusWindow(top);
}

} // namespace qolt::test
