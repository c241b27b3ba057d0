// A private X display for running the program for real: Xvfb, optionally a window manager,
// finding a window by title, reading its pixels back, sending it input and closing it the way a
// user does. Only clients that hold the session's random cookie may connect.
#pragma once

#include "CDisplaySession.h"
#include "CImage.h"
#include "CProcess.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using XWindowId = unsigned long;

// The window manager a session runs, as a desktop has it: none (a bare X server), openbox, GNOME's
// (mutter) or KDE's (KWin), each on X11.
enum class WindowManager { Bare, Openbox, Mutter, KWin };
// Its command name ("openbox", "mutter", "kwin_x11"; "none"), and the one a name stands for.
const char* WindowManagerName(WindowManager windowManager);
bool WindowManagerFromName(const std::string& name, WindowManager& windowManager);

class CXSession : public CDisplaySession {
public:
    CXSession();
    ~CXSession() override;

    // Starts Xvfb on a free display, and the window manager, and connects to it. The display
    // accepts only clients that present the cookie in the session's authority file.
    bool Start(WindowManager windowManager, std::string& error);
    // Connects to an X server that runs already, a Wayland compositor's Xwayland, whose window
    // manager is the compositor; authority is the file with its cookie ("" for none). Xwayland
    // is rootless: the screen cannot be read as a whole there, so the window itself is read.
    bool Attach(const std::string& display, const std::string& authority, std::string& error);
    // Ends the window manager and Xvfb and removes the session's temporary files.
    void Stop();

    // ":N", the value for DISPLAY.
    const std::string& DisplayName() const { return displayName; }
    // The private authority file holding the cookie, the value for XAUTHORITY.
    const std::string& AuthorityFile() const { return authorityFile; }
    // DISPLAY and XAUTHORITY (and the desktop's session bus, where it has one), for the
    // environment of a client of this display.
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const override;

    // Whether a client whose XAUTHORITY is authorityFile may connect to the display.
    static bool CanConnect(const std::string& display, const std::string& authorityFile);

    // Waits for a window with this title and follows it from then on: the operations below act
    // on it. SDL replaces its window when it switches it to OpenGL, so a window that disappears
    // is looked up again by its title. Gives up at the timeout or once owner has exited.
    bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                       CProcess* owner) override;
    // Whether the followed window is (still) on screen.
    bool WindowExists();
    // Client-area size of the followed window.
    bool WindowSize(int& width, int& height) override;
    // The followed window's pixels as 0xRRGGBB; false if it is gone. The pointer is kept in a
    // corner outside the window, so that no cursor covers it.
    bool ReadPixels(CImage& image) override;
    bool ReadPixel(int x, int y, std::uint32_t& rgb) override;
    // The followed window's own contents, whatever the screen shows of them.
    bool ReadWindowContents(CImage& image);
    // Sends about `events` input events into the followed window through XTest, as a busy user
    // would: pointer motion across it, clicks and key presses; then moves the pointer away again.
    void SendInput(int events);
    // What the screen shows in that area, as 0xRRGGBB; false if it is not wholly on screen.
    bool ReadScreen(int left, int top, int width, int height, CImage& image);
    // Moves the pointer to (left, top) of the screen, gives the window there the keyboard, and
    // presses the keys together, then releases them, as a user's shortcut does ("Alt_L", "F4").
    void PressShortcut(int left, int top, std::initializer_list<const char*> keys);
    // Asks the window manager to close the followed window (_NET_CLOSE_WINDOW), as its close
    // button does.
    void RequestClose() override;
    bool WindowClass(std::string& name) override;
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
    // Starts the compositing manager xcompmgr, or stops it again.
    bool StartCompositor(std::string& error);
    void StopCompositor();

private:
    bool WriteAuthority(std::string& error);
    // Options for a helper client of the display (window manager, compositor) logging to log.
    CProcess::Options LoggedClient(const std::string& log) const;
    bool WaitForWindowManager(std::chrono::milliseconds timeout);
    // The viewable window with this title, or 0.
    XWindowId FindWindow(const std::string& title);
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
    CProcess server;
    CProcess windowManager;
    CProcess compositor;
    std::string displayName;
    std::string tempDir;
    std::string authorityFile;
    std::string cookie;
    std::string followedTitle;
    XWindowId followed = 0;
    bool rootless = false;
    std::string sessionBus;
    int managed = 0;
};
