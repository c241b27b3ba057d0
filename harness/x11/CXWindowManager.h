// The X window manager as a user's tools reach it: whether one runs, whether a compositing
// manager does, the windows it has put into frames, and the requests a pager or task bar sends it
// (EWMH client messages, and ICCCM's minimize).
#pragma once

#include "CXConnection.h"

#include <initializer_list>

class CXWindowManager {
public:
    explicit CXWindowManager(CXConnection& connection) : x(connection) {}

    // Whether a window manager runs (it has set _NET_SUPPORTING_WM_CHECK on the root window).
    bool Runs();
    // Whether a compositing manager runs (it owns the selection _NET_WM_CM_S<screen>).
    bool Composites();
    // Top-level windows the window manager put into a frame since the connection was opened (or
    // Reset was called).
    int WindowsManaged();
    void Reset() { managed = 0; }

    // Asks it to close window, as its close button does (_NET_CLOSE_WINDOW, from a user's tool).
    void Close(XWindowId window);
    // Asks it to minimize window (WM_CHANGE_STATE); false if the request could not be sent.
    bool Minimize(XWindowId window);
    // Asks it to show window and give it the focus, as a task bar does (_NET_ACTIVE_WINDOW).
    void Activate(XWindowId window);
    // Asks it to show that desktop (_NET_CURRENT_DESKTOP; the first is 0).
    void ShowDesktop(long desktop);
    // Asks it to move window's client area to (left, top) (_NET_MOVERESIZE_WINDOW).
    void Move(XWindowId window, int left, int top);

private:
    // A client message about window to the window manager, with up to five values.
    void Send(XWindowId window, const char* message, std::initializer_list<long> data);

    CXConnection& x;
    int managed = 0;
};
