// What happens to a window on an X desktop, done to the program's finished window through its
// window manager, each trial finished (the window really hidden, shown or moved) before it
// returns, so that the runner can then check that the whole picture is back.
#pragma once

#include "CXClient.h"

class CRepaintTrials {
public:
    explicit CRepaintTrials(CXClient& client) : x(client) {}

    // Each false if the window manager did not do it.
    // Minimizes the followed window and restores it again.
    bool MinimizeAndRestore();
    // Shows another desktop, then the followed window's own again.
    bool SwitchDesktopAwayAndBack();
    // Drags the followed window until only its left quarter is on screen, then back.
    bool DragOffScreenAndBack();
    // Maps a 200 x 150 popup (a menu, a tooltip) over the middle of the followed window, then
    // moves it off screen, and removes it.
    bool CoverAndUncover();

private:
    // Waits until the window's map state (viewable or not) is `shown`.
    bool WaitShown(XWindowId window, bool shown);
    // Moves the window's client area to (left, top) of the screen through the window manager and
    // waits until it is there.
    bool MoveTo(XWindowId window, int left, int top);

    CXClient& x;
};
