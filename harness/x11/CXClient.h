// An Xlib client of an X display, as a user's tools see it: it finds the program's window by its
// title, reads back what the screen shows of it, sends it input, and asks the window manager to
// close, minimize, move or hide it. It does not start anything; CXServer does.
#pragma once

#include "CDisplaySession.h"
#include "CImage.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using XWindowId = unsigned long;

class CXClient : public CDisplaySession {
public:
    CXClient();
    ~CXClient() override;

    // Connects as a client whose XAUTHORITY is authority ("" for none) does.
    bool Connect(const std::string& display, const std::string& authority, std::string& error);
    // The same, to a Wayland compositor's Xwayland, whose window manager is the compositor.
    // Xwayland is rootless: the screen cannot be read as a whole there, so the window itself is
    // read.
    bool Attach(const std::string& display, const std::string& authority, std::string& error);
    void Disconnect();
    // Whether a client whose XAUTHORITY is authorityFile may connect to the display.
    static bool CanConnect(const std::string& display, const std::string& authorityFile);

    // Whether a window manager runs (it has set _NET_SUPPORTING_WM_CHECK on the root window).
    bool HasWindowManager();
    // Whether a compositing manager runs (it owns the selection _NET_WM_CM_S<screen>).
    bool HasCompositingManager();

    // DISPLAY and XAUTHORITY as given to Connect or Attach.
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const override;
    // Waits for a window with this title and follows it from then on: the operations below act
    // on it. SDL replaces its window when it switches it to OpenGL, so a window that disappears
    // is looked up again by its title. Gives up at the timeout or once owner has exited.
    bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                       CProcess* owner) override;
    // Whether the followed window is (still) on screen.
    bool WindowExists();
    // Client-area size of the followed window.
    bool WindowSize(int& width, int& height) override;
    // What the screen shows where the followed window is, as 0xRRGGBB (under a compositing
    // manager that is the composited picture); false if it is gone or not wholly on screen. The
    // pointer is kept in a corner outside the window, so that no cursor covers it.
    bool ReadPixels(CImage& image) override;
    bool ReadPixel(int x, int y, std::uint32_t& rgb) override;
    // The followed window's own contents, whatever the screen shows of them.
    bool ReadWindowContents(CImage& image);
    // What the screen shows in that area, as 0xRRGGBB; false if it is not wholly on screen.
    bool ReadScreen(int left, int top, int width, int height, CImage& image);
    // Sends about `events` input events into the followed window through XTest, as a busy user
    // would: pointer motion across it, clicks and key presses; then moves the pointer away again.
    void SendInput(int events);
    // Moves the pointer to (left, top) of the screen, gives the window there the keyboard, and
    // presses the keys together, then releases them, as a user's shortcut does ("Alt_L", "F4").
    void PressShortcut(int left, int top, std::initializer_list<const char*> keys);
    // Moves the pointer to (left, top) of the screen.
    void MovePointer(int left, int top);
    // A user's click of the first mouse button at (left, top) on the screen: the pointer moved
    // there from a little way off, then pressed and released, each a moment after the last (a
    // toolkit's button acts on a press that follows the pointer's arrival over it).
    void Click(int left, int top);
    // Asks the window manager to close the followed window (_NET_CLOSE_WINDOW), as its close
    // button does.
    void RequestClose() override;
    bool WindowClass(std::string& name) override;
    // The title of the followed window.
    const std::string& FollowedTitle() const { return followedTitle; }
    // Top-level windows the window manager put into a frame since the connection was made.
    int WindowsManaged() override;

    // What a user does to a window on a desktop, each acted out through the window manager and
    // finished (the window really hidden, shown or moved) before it returns; false if it was not.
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
    bool Opened(std::string& error);
    // The viewable window with this title below top (top itself left out), or 0. A frame that
    // carries its client's title (mutter draws frames so since GNOME 44, in a client of its own)
    // gives way to the client inside it.
    XWindowId FindWindowBelow(const std::string& title, XWindowId top);
    // The followed window, found again by its title if it was replaced; 0 if there is none.
    XWindowId Current();
    bool IsShown(XWindowId window);
    void MovePointerAway(XWindowId window);
    // Waits until the window's map state (viewable or not) is `shown`.
    bool WaitShown(XWindowId window, bool shown);
    // Moves the followed window's client area to (left, top) of the screen through the window
    // manager and waits until it is there.
    bool MoveTo(XWindowId window, int left, int top);
    bool Origin(XWindowId window, int& left, int& top);
    // A client message about window to the window manager, with up to five values.
    void SendToWindowManager(XWindowId window, const char* message,
                             std::initializer_list<long> data);
    // The followed window and its client area's place and size on the screen.
    struct Area {
        XWindowId window = 0;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    bool Placement(Area& area);

    struct Connection;
    std::unique_ptr<Connection> x;
    std::string displayName;
    std::string authorityFile;
    std::string followedTitle;
    XWindowId followed = 0;
    bool rootless = false;
    int managed = 0;
};
