// A display whose program is an X client, on Xvfb or a compositor's Xwayland: its window found,
// measured, read, classed, counted and closed through this process's own X client of that display.
#pragma once

#include "CDisplaySession.h"
#include "CXClient.h"
#include "CXPointer.h"

#include <cstdint>
#include <memory>
#include <string>

class CXClientSession : public CDisplaySession {
public:
    bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                       CProcess* owner) override
    {
        return x.windows.Follow(title, timeout, owner);
    }
    bool WindowSize(int& width, int& height) override { return x.windows.Size(width, height); }
    bool ReadPixel(int left, int top, std::uint32_t& rgb) override
    {
        return x.screen.ReadWindowPixel(x.windows.Current(), left, top, rgb);
    }
    // The window manager's close (_NET_CLOSE_WINDOW), as its close button asks for it.
    void RequestClose() override
    {
        if (const XWindowId window = x.windows.Current(); window != 0) {
            x.windowManager.Close(window);
        }
    }
    bool WindowClass(std::string& name) override { return x.windows.Class(name); }
    std::string WindowsAbove() override { return x.windows.WindowsAbove(); }
    // Counted where the entry puts each X window into a frame of its own (-1 elsewhere).
    int WindowsManaged(pid_t owner, std::string* listing = nullptr) override
    {
        return framesXWindows ? x.windowManager.WindowsManaged(owner, listing) : -1;
    }

    // Through XTest, on a connection of its own to the same display.
    std::unique_ptr<CPointer> NewPointer() override
    {
        CArea window;
        if (!x.windows.Placement(window)) {
            return nullptr;
        }
        return CXPointer::Open(x.connection, window);
    }

protected:
    CXClient x;
    bool framesXWindows = true; // the entry's (WindowManager::framesXWindows), set at start
};
