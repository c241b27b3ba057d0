// The kinds of display the program runs on, one record each in one list (DisplayKinds.cpp): what
// the session can do there, and the session class that starts it. An entry of the window manager
// table names its kind; a new kind is its session class, its record in the list and its
// declaration here, and its sources in harness/CMakeLists.txt.
#pragma once

#include "CDisplaySession.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct WindowManager;

// How a user's close reaches the program's window.
enum class CloseBy {
    Request,        // the window manager's own close request, as its close button or binding
                    // sends it: _NET_CLOSE_WINDOW on X11, `kill` through sway's IPC
    Shortcut,       // the window manager's close shortcut (the entry's closeKeys, Alt+F4 unless it
                    // says otherwise) pressed into the display, the window given the keyboard:
                    // for a window without a title bar, or where the close request goes unheard
                    // (Enlightenment takes no _NET_CLOSE_WINDOW)
    TitleBarButton, // a click on the close button of the title bar libdecor's GTK plugin draws
                    // right above the window, where the compositor has no close shortcut
    TaskBar,        // a task bar's close (wlroots' foreign toplevel protocol), on a wlroots
                    // compositor that takes no close request of its own from outside (labwc 0.8,
                    // for its Wayland windows and, through X, its X windows alike)
    Interrupt,      // none on the desktop (a window without a title bar on a compositor without
                    // a close shortcut): Ctrl+C where the program was started, SIGINT, which SDL
                    // turns into the same quit event; sent by the test, to the program. Every
                    // kind of display allows it.
    ServiceStop,    // a kiosk's, whose window no user closes: its service stopped, as systemd
                    // stops one, SIGTERM to the program; sent by the session, to the program whose
                    // window it follows
};

// A set of the ways above, as a record holds it.
constexpr unsigned Ways(std::initializer_list<CloseBy> ways)
{
    unsigned set = 0;
    for (CloseBy way : ways) {
        set |= 1U << static_cast<unsigned>(way);
    }
    return set;
}

struct DisplayKind {
    const char* name; // as the docs' tables show it
    bool xClient;     // the program is an X client there: DISPLAY is set
    unsigned closes;  // the ways a test can close the window there, besides Interrupt
    // Starts the session for an entry of this kind; nullptr, with the reason in error, if it
    // did not start.
    std::unique_ptr<CDisplaySession> (*start)(const WindowManager& entry, std::string& error);

    [[nodiscard]] bool Closes(CloseBy way) const
    {
        return way == CloseBy::Interrupt || (closes & Ways({way})) != 0;
    }
};

// The start of a record's session class.
template <typename Session>
std::unique_ptr<CDisplaySession> StartSession(const WindowManager& entry, std::string& error)
{
    std::unique_ptr<CDisplaySession> session = std::make_unique<Session>();
    if (!session->Start(entry, error)) {
        return nullptr;
    }
    return session;
}

extern const DisplayKind kX11Display;           // CXSession
extern const DisplayKind kXwaylandDisplay;      // CXwaylandSession
extern const DisplayKind kNestedWaylandDisplay; // CNestedWaylandSession
extern const DisplayKind kScreenCastDisplay;    // CScreenCastSession
extern const DisplayKind kWlrootsDisplay;       // CWlrootsSession

// Every kind above, in the order the docs list them.
const std::vector<const DisplayKind*>& DisplayKinds();
