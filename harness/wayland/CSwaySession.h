// A private Wayland display for running the program for real: sway on its headless backend with
// the pixman renderer, the program's window found and closed through sway's IPC (swaymsg), its
// pixels read back from the screen with grim. Run as root, sway runs as the unprivileged user
// nobody (it refuses root); its runtime folder, which holds its sockets, is private to that user.
#pragma once

#include "CDisplaySession.h"
#include "WindowManager.h"

#include <string>

class CSwaySession : public CDisplaySession {
public:
    CSwaySession() = default;
    ~CSwaySession() override;

    // Starts sway with a configuration of the session's own: one output of 1024 x 768 logical
    // pixels (scaled as the entry says), no borders, the program's window floating at the top left
    // (a tiling layout would stretch it).
    bool Start(const WindowManager& windowManager, std::string& error);
    void Stop();

    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const override;
    bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                       CProcess* owner) override;
    bool WindowSize(int& width, int& height) override;
    // On a scaled output, a pixel whose block of device pixels is not of one colour reads as
    // kMixedBlock, which is no colour: it never matches the picture.
    static constexpr std::uint32_t kMixedBlock = 0x1000000;
    bool ReadPixels(CImage& image) override;
    bool ReadPixel(int x, int y, std::uint32_t& rgb) override;
    // Asks sway to close the window (`kill`), as its close binding does.
    void RequestClose() override;
    bool WindowClass(std::string& name) override;
    bool KillServer() override;

private:
    struct Geometry {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    // Asks sway's tree for `field` (a jq expression) of the first window with the followed title
    // that also meets `select` (a jq condition joined with "and", or ""); false if there is none.
    bool AskTree(const std::string& select, const std::string& field, std::string& answer);
    // The followed window's client area on the output, from sway's tree; false if not shown.
    bool Locate(Geometry& geometry);
    // Runs a tool against the session, with its environment; its standard output, or false.
    bool Tool(const std::vector<std::string>& argv, std::string& output);
    // The client area's pixels at (left, top) of the output, through grim, one a logical pixel:
    // on a scaled output, the colour of its block of device pixels, or kMixedBlock.
    bool Grab(const Geometry& area, CImage& image);
    CProcess compositor;
    std::string runtimeDir;
    std::string displayName;
    std::string ipcSocket;
    std::string followedTitle;
    Geometry followed;
    int scale = 1;
};
