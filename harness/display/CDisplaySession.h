// What the tests need of a display the program runs on, whatever the window system: the
// environment a client needs, the program's window found by its title, its pixels read back from
// the screen, and a close the way a user asks for one.
#pragma once

#include "CImage.h"
#include "CPointer.h"
#include "CProcess.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// How long a native program's window may take to appear. Nearly all of it is SDL creating the
// OpenGL renderer (Mesa's llvmpipe loading LLVM and compiling its shaders), which takes its share
// of the CPU: measured here, the window appears 0.15-0.5 s after start on a quiet machine, about
// 1 s at a load average of 7 and 2 s at 9 on 2 cores; on busy CI machines it has taken over a
// minute. A program that never opens its window still fails the wait, only later.
constexpr std::chrono::seconds kWindowAppearsWithin{120};

struct WindowManager;

// Every display's screen, and a compositor's one output, in the desktop's units: the program's
// 640 x 480 window fits whole with its frame. (labwc's headless output is 1280 x 720, its own.)
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The Wayland socket a compositor is started on, in the session's private runtime folder.
constexpr const char* kWaylandSocket = "mandelbrot-wayland";

class CDisplaySession {
public:
    CDisplaySession() = default;
    CDisplaySession(const CDisplaySession&) = delete;
    CDisplaySession& operator=(const CDisplaySession&) = delete;
    virtual ~CDisplaySession() = default;

    // Starts the display of an entry of the window manager table, in a private folder that is
    // also the home of everything it runs; false, with the reason in error, if it did not start.
    virtual bool Start(const WindowManager& entry, std::string& error) = 0;
    // Ends everything the session started and removes its folder.
    virtual void Stop() = 0;

    // The environment a client of this display needs (added to its own).
    [[nodiscard]] virtual std::vector<std::pair<std::string, std::string>>
    ClientEnvironment() const = 0;
    // Waits for a window with this title and follows it from then on: the operations below act
    // on it. Gives up at the timeout or once owner has exited.
    virtual bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                               CProcess* owner) = 0;
    // Client-area size of the followed window.
    virtual bool WindowSize(int& width, int& height) = 0;
    // What the screen shows in the followed window's client area, as 0xRRGGBB; false if it is
    // gone.
    virtual bool ReadPixels(CImage& image) = 0;
    virtual bool ReadPixel(int x, int y, std::uint32_t& rgb) = 0;
    // What the display shows as a whole, for a failure message: the X screen, or the compositor's
    // output; false where the session cannot read it (rootless Xwayland).
    virtual bool ReadScreen(CImage& /*image*/) { return false; }
    // For a failure message: the windows stacked above the followed window that overlap it (title,
    // class, process), one a line, where the session can tell; "" where it cannot.
    virtual std::string WindowsAbove() { return ""; }
    // Asks the window manager (or compositor) to close the followed window, as a user does.
    virtual void RequestClose() = 0;
    // What a desktop matches the followed window to its desktop entry by: the class of WM_CLASS
    // on X, the app_id on Wayland; false where nothing outside the compositor tells it.
    virtual bool WindowClass(std::string& /*name*/) { return false; }
    // Ends the display server at once, as a crash does (SIGKILL); false where the session cannot.
    virtual bool KillServer() { return false; }
    // For a failure message: the display's state where the session can tell it (on X, the
    // windows with the followed title and whether the window manager still runs) and the end of
    // its logs (its server's, its window manager's ...); "" where the session keeps none.
    virtual std::string Logs() { return ""; }
    // Whether a change of outputs switches the first output off and on again, as a laptop's lid
    // closed and opened does, or keeps it.
    enum class FirstOutput { SwitchedOffAndOn, Kept };
    // What a user does who docks a laptop or plugs in a screen while the window is shown, each
    // step done by the compositor before the next: the output's scale set to 2 and back to 1, a
    // second output plugged in and the window moved there, the first output switched off and on
    // again (unless kept), and the window moved back. False (and why) where the session cannot,
    // or a step failed.
    virtual bool ChangeOutputs(std::string& error,
                               FirstOutput /*first*/ = FirstOutput::SwitchedOffAndOn)
    {
        error = "this display cannot change its outputs";
        return false;
    }
    // Has the compositor reload its configuration while its clients stay, as a user who has
    // edited it does (sway's `swaymsg reload`); false (and why) where the session cannot.
    virtual bool ReloadConfiguration(std::string& error)
    {
        error = "this display cannot reload its configuration";
        return false;
    }
    // How many outputs the compositor has removed (taken away from its clients) during the
    // changes of outputs so far; -1 where the session cannot tell.
    virtual int OutputsRemoved() { return -1; }
    // How many top-level windows of the process owner the window manager has taken on (put into a
    // frame of its own) since the session started: a window opened twice counts twice; the window
    // manager's own (a task bar, a panel) do not count. -1 where the session cannot tell
    // (Wayland). Where listing is given, it gets every window counted or not, for a message.
    virtual int WindowsManaged(pid_t /*owner*/, std::string* /*listing*/ = nullptr) { return -1; }
    // A pointer into the display for another thread (a user's hand, CHand), at the followed
    // window; nullptr where the session cannot move one (a headless compositor without input
    // devices).
    virtual std::unique_ptr<CPointer> NewPointer() { return nullptr; }
};
