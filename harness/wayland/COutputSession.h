// A Wayland compositor's display whose followed window is read from the compositor's output, as a
// user sees it: each session starts its compositor and grabs the output its own way, and finds the
// window again where it can ask the compositor where it is. What its clients need is the same on
// each: the compositor's socket in the session's runtime folder, and what a session adds.
#pragma once

#include "CDisplaySession.h"
#include "CImage.h"
#include "COutputReader.h"
#include "CProcess.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class COutputSession : public CDisplaySession {
public:
    // The session's home, WAYLAND_DISPLAY and XDG_RUNTIME_DIR, then MoreEnvironment().
    [[nodiscard]] std::vector<std::pair<std::string, std::string>>
    ClientEnvironment() const override;
    // The compositor killed, as a crash ends it.
    bool KillServer() override { return compositor.Kill(); }
    bool WindowSize(int& width, int& height) override
    {
        return Relocate() && output.Size(width, height);
    }
    bool ReadPixels(CImage& image) override { return Relocate() && output.ReadPixels(image); }
    // Where the window was last seen: one grab per pixel, the compositor not asked again.
    bool ReadPixel(int x, int y, std::uint32_t& rgb) override
    {
        return output.ReadPixel(x, y, rgb);
    }
    // The compositor's whole output.
    bool ReadScreen(CImage& image) override { return Grab(nullptr, image); }

protected:
    // What a client of this session needs besides (its session bus, Xwayland's DISPLAY).
    [[nodiscard]] virtual std::vector<std::pair<std::string, std::string>> MoreEnvironment() const
    {
        return {};
    }
    // Asks the compositor again where the window is, where it can be asked (it may have moved);
    // elsewhere the area found first stands: it cannot be measured again once the window draws.
    virtual bool Relocate() { return true; }
    // That area of the output (the whole of it for nullptr).
    virtual bool Grab(const CArea* area, CImage& image) = 0;

    CProcess compositor;
    std::string runtimeDir;     // the session's private folder, also the home of what it runs
    std::string waylandDisplay; // the compositor's socket, in runtimeDir
    COutputReader output{[this](const CArea* area, CImage& image) { return Grab(area, image); }};
};
