// A desktop's own Wayland compositor (an Xwayland entry of the window manager table: GNOME's
// mutter, KDE's KWin, labwc) on its headless backend, with Xwayland for X clients, as a user's
// Wayland session has it: DISPLAY and WAYLAND_DISPLAY both set, so that SDL 2 opens its window
// through Xwayland. The window is found, read and closed through Xwayland, whose window manager is
// the compositor.
#pragma once

#include "CProcess.h"
#include "CXClientSession.h"
#include "WindowManager.h"

#include <string>
#include <utility>
#include <vector>

class CXwaylandSession : public CXClientSession {
public:
    CXwaylandSession() = default;
    ~CXwaylandSession() override;

    // Starts the compositor with one output (1024 x 768; labwc's headless one 1280 x 720), on a
    // session bus of its own, and connects to its Xwayland.
    bool Start(const WindowManager& entry, std::string& error) override;
    void Stop() override;

    // The session's environment: both displays, its runtime folder and its bus.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>>
    ClientEnvironment() const override;
    // Xwayland is rootless: its screen cannot be read as a whole, so the window itself is read.
    bool ReadPixels(CImage& image) override;
    // The close request through X, or where the entry says so, a task bar's close.
    void RequestClose() override;
    // The compositor killed, and its Xwayland with it; this process's own connection to Xwayland
    // closed first (Xlib would end the process).
    bool KillServer() override;

private:
    // The session's environment as the compositor gave it to its session program.
    bool ReadSessionEnvironment(const std::string& path, std::string& error);

    CProcess compositor;
    std::string runtimeDir;
    std::string waylandDisplay;
    std::string xDisplay;
    std::string xAuthority;
    std::string sessionBus;
    bool closeFromTaskBar = false;
};
