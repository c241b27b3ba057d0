// A private X display for running the program for real: Xvfb, optionally a window manager,
// finding a window by title, reading its pixels back and closing it the way a user does.
#pragma once

#include "CImage.h"
#include "CProcess.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

using XWindowId = unsigned long;

class CXSession {
public:
    CXSession();
    CXSession(const CXSession&) = delete;
    CXSession& operator=(const CXSession&) = delete;
    ~CXSession();

    // Starts Xvfb on a free display (and openbox when asked) and connects to it.
    bool Start(bool withWindowManager, std::string& error);
    // Ends the window manager and Xvfb and removes the session's temporary files.
    void Stop();

    // ":N", the value for DISPLAY.
    const std::string& DisplayName() const { return displayName; }
    pid_t ServerPid() const { return server.Pid(); }
    pid_t WindowManagerPid() const { return windowManager.Pid(); }

    // The viewable window with this title, or 0.
    XWindowId FindWindow(const std::string& title);
    // Waits for the window to appear; gives up (returning 0) at the timeout or once owner has
    // exited.
    XWindowId WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                            CProcess* owner);
    bool WindowExists(XWindowId window);
    // Client-area size of the window.
    bool WindowSize(XWindowId window, int& width, int& height);

    // Moves the pointer to a corner of the screen outside the window, so no cursor covers it.
    void MovePointerAway(XWindowId window);
    // The window's pixels as 0xRRGGBB; false if the window is gone.
    bool ReadPixels(XWindowId window, CImage& image);
    bool ReadPixel(XWindowId window, int x, int y, std::uint32_t& rgb);
    // Asks the window manager to close the window (_NET_CLOSE_WINDOW), as its close button does.
    void RequestClose(XWindowId window);

private:
    bool WaitForWindowManager(std::chrono::milliseconds timeout);

    struct Connection;
    std::unique_ptr<Connection> x;
    CProcess server;
    CProcess windowManager;
    std::string displayName;
    std::string tempDir;
};
