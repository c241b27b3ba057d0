// GNOME's compositor as GNOME 49 and later run it (a ScreenCast entry of the window manager table):
// mutter, Wayland only, headless, in a D-Bus session of its own beside PipeWire and its session
// manager. mutter has no X display to read and no input devices here: its screen is recorded
// through its ScreenCast interface and keys go in through its RemoteDesktop interface, both held by
// a helper (screencast.py) that keeps the D-Bus connection those sessions live on and answers
// requests through a FIFO. The program gets WAYLAND_DISPLAY and, where mutter runs Xwayland,
// DISPLAY, as a GNOME session gives them; its window is where the output turned black (a new
// window's undrawn contents), which must be its only window.
#pragma once

#include "CImage.h"
#include "COutputSession.h"
#include "CProcess.h"
#include "WindowManager.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CScreenCastSession : public COutputSession {
public:
    ~CScreenCastSession() override;

    // Starts the session bus, PipeWire, its session manager, the compositor (one 1024 x 768
    // virtual monitor, and a session program that tells its environment) and the helper, and
    // keeps the output as it is before any window.
    bool Start(const WindowManager& windowManager, std::string& error) override;
    void Stop() override;

    // Waits until the output shows a black area of 640 x 480 or more.
    bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                       CProcess* owner) override;
    // The entry's close shortcut (Alt+F4), as a user closes the focused window.
    void RequestClose() override;
    // Through the helper's remote desktop session: relative moves, from the screen's top left
    // corner, where the pointer is sent first.
    std::unique_ptr<CPointer> NewPointer() override;

private:
    // The session bus, and DISPLAY where there is Xwayland, as a desktop session gives them.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> MoreEnvironment() const override;
    // Starts one process of the session, with the session's environment and extra, its output in
    // its own log; false (and why) if it ends or ready() does not hold within a minute.
    bool StartPart(const std::string& name, const std::vector<std::string>& argv,
                   const std::vector<std::pair<std::string, std::string>>& extra, CProcess& part,
                   const std::function<bool()>& ready, std::string& error);
    // Sends a request to the helper and waits for its answer, the file at answer; false if none
    // came (a grab before the first frame, an area off the output).
    bool Ask(const std::string& request, const std::string& answer);
    // Through the helper.
    bool Grab(const CArea* part, CImage& image) override;

    CProcess bus;
    CProcess pipewire;
    CProcess sessionManager;
    CProcess helper;
    std::string requests;     // the helper's FIFO
    std::string closeKeysyms; // the close shortcut's keys, as the helper takes them
    int asked = 0;            // requests so far, which name their answers
    std::vector<std::pair<std::string, std::string>> xEnvironment; // Xwayland's, if it has one
};
