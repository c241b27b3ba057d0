// A desktop's own Wayland compositor, GNOME's (mutter) or KDE's (KWin), on its headless backend,
// with Xwayland for X clients, as a user's Wayland session has it: DISPLAY and WAYLAND_DISPLAY both
// set, so that SDL 2 opens its window through Xwayland. The window is found, read and closed
// through Xwayland, whose window manager is the compositor.
#pragma once

#include "CDisplaySession.h"
#include "CProcess.h"
#include "CXSession.h"

#include <string>
#include <utility>
#include <vector>

enum class Compositor { Mutter, KWin };

class CWaylandDesktopSession : public CDisplaySession {
public:
    CWaylandDesktopSession() = default;
    ~CWaylandDesktopSession() override;

    // Starts the compositor with one 1024 x 768 output, on a session bus of its own, and connects
    // to its Xwayland.
    bool Start(Compositor compositor, std::string& error);
    void Stop();

    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const override;
    bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                       CProcess* owner) override;
    bool WindowSize(int& width, int& height) override;
    bool ReadPixels(CImage& image) override;
    bool ReadPixel(int x, int y, std::uint32_t& rgb) override;
    void RequestClose() override;
    bool WindowClass(std::string& name) override;
    int WindowsManaged() override;

private:
    // The session's environment as the compositor gave it to its session program.
    bool ReadSessionEnvironment(const std::string& path, std::string& error);

    CProcess compositor;
    CXSession x;
    std::string runtimeDir;
    std::string waylandDisplay;
    std::string xDisplay;
    std::string xAuthority;
    std::string sessionBus;
};
