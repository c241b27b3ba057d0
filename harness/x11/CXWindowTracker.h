// The program's window on an X display, followed by its title: found (the client inside a frame
// that carries its title too), found again when SDL replaces it, and where it is on the screen.
// Whenever it is found anew, the pointer is moved away from it, so that no cursor covers it.
#pragma once

#include "CImage.h"
#include "CProcess.h"
#include "CXConnection.h"
#include "CXInput.h"

#include <chrono>
#include <string>
#include <vector>

class CXWindowTracker {
public:
    CXWindowTracker(CXConnection& connection, CXInput& pointer) : x(connection), input(pointer) {}

    // Waits for a window with this title and follows it from then on. SDL replaces its window
    // when it switches it to OpenGL, so a window that disappears is looked up again by its title.
    // Gives up at the timeout or once owner has exited.
    bool Follow(const std::string& title, std::chrono::milliseconds timeout, CProcess* owner);
    void Forget();
    // The followed window, found again by its title if it was replaced; 0 if none is shown.
    XWindowId Current();
    // The followed window's client area on the screen, and its size; false if it is not shown.
    bool Placement(CArea& area);
    bool Size(int& width, int& height);
    // The class of the followed window's WM_CLASS.
    bool Class(std::string& name);
    [[nodiscard]] const std::string& Title() const { return title; }
    // Every window with the followed title, shown or not, with its map state, parent and WM_STATE,
    // for a failure message: whether the window was made at all, and whether it was mapped.
    std::string Describe();
    // The windows stacked above the followed one that overlap it, topmost first, for a failure
    // message: each top-level window's title, class and process (of the client it frames, where
    // it frames one), one a line; "none" if there are none.
    std::string WindowsAbove();

    // Whether window is viewable and not minimized (a compositing window manager keeps a
    // minimized window mapped; its WM_STATE tells).
    bool IsShown(XWindowId window);
    // Where window's client area starts on the screen.
    bool Origin(XWindowId window, int& left, int& top);
    // Whether the followed window is shown inside a window manager's frame (not a child of the
    // root, where a window manager that has ended leaves it).
    bool InAFrame();

private:
    // The viewable window with the title below top (top itself left out), or 0. A frame that
    // carries its client's title (mutter draws frames so since GNOME 44, in a client of its own)
    // gives way to the client inside it.
    XWindowId FindBelow(XWindowId top);
    bool SizeOf(XWindowId window, int& width, int& height);
    // The window's children, bottom first, and its parent.
    std::vector<XWindowId> Children(XWindowId window, XWindowId* parent = nullptr);
    // The client a top-level window frames (the first window inside with WM_STATE), or itself.
    XWindowId ClientOf(XWindowId topLevel);
    // Title, class and process of a window, as a failure message names it.
    std::string Name(XWindowId window);

    CXConnection& x;
    CXInput& input;
    std::string title;
    XWindowId followed = 0;
};
