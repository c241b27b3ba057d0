// The X window manager as a user's tools reach it: whether one runs, whether a compositing
// manager does, the windows it has put into frames, and the requests a pager or task bar sends it
// (EWMH client messages, and ICCCM's minimize).
#pragma once

#include "CXConnection.h"

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

class CXWindowManager {
public:
    explicit CXWindowManager(CXConnection& connection) : x(connection) {}

    // Whether a window manager runs: it has set _NET_SUPPORTING_WM_CHECK on the root window (to a
    // window that names itself so, as EWMH has it), or,
    // for one that does not announce itself so (announces false), it takes the root window's map
    // requests (some client has selected SubstructureRedirect there, as only one can).
    bool Runs(bool announces = true);
    // Whether a window manager holds the screen's manager selection, WM_S<screen> (ICCCM), as one
    // that can be replaced does: the one that replaced it, once the one before has ended. (The one
    // before may delete the root's _NET_SUPPORTING_WM_CHECK as it ends, mutter's after the other.)
    bool HoldsSelection();
    // Whether a compositing manager runs (it owns the selection _NET_WM_CM_S<screen>).
    bool Composites();
    // Top-level windows of the process owner (by their _NET_WM_PID) that the window manager put
    // into a frame since the connection was opened (or Reset was called); a framed window gone
    // since counts too (its owner replaced it). The window manager's own windows (a task bar, a
    // panel) and other clients' are not counted. Where listing is given, it gets every framed
    // window: its title, class and process, and whether it was counted.
    int WindowsManaged(pid_t owner, std::string* listing = nullptr);
    void Reset() { framed.clear(); }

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
    // ' "TITLE" class CLASS' of a window, for a listing.
    std::string TitleAndClass(XWindowId window);
    // The first value of a 32-bit property of window, of that type (an Atom); false if it has none.
    bool Property32(XWindowId window, const char* property, unsigned long type, long& value);
    // A client message about window to the window manager, with up to five values.
    void Send(XWindowId window, const char* message, std::initializer_list<long> data);

    CXConnection& x;
    std::vector<XWindowId> framed; // in the order they were framed
};
