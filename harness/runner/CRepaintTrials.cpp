// The repaint trials, through the window manager's requests and XTest.
#include "CRepaintTrials.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// The window manager acts a moment after a request; on a loaded machine that moment can stretch
// to seconds, so each wait below allows 10 s, asking every 20 ms.
constexpr auto kWindowManagerTimeout = std::chrono::seconds(10);
constexpr auto kEvery = std::chrono::milliseconds(20);

} // namespace

bool CRepaintTrials::WaitShown(XWindowId window, bool shown)
{
    return WaitUntil([&] { return x.windows.IsShown(window) == shown; }, kWindowManagerTimeout,
                     nullptr, kEvery);
}

bool CRepaintTrials::MoveTo(XWindowId window, int left, int top)
{
    const auto arrived = [&] {
        int nowLeft = 0;
        int nowTop = 0;
        return x.windows.Origin(window, nowLeft, nowTop) && nowLeft == left && nowTop == top;
    };
    x.windowManager.Move(window, left, top);
    if (WaitUntil(arrived, kWindowManagerTimeout, nullptr, kEvery)) {
        return true;
    }
    // mutter keeps a window that is moved on request wholly on screen; only a user's drag of its
    // title bar takes it partly off. Dragged, then, by the middle of the title bar.
    int fromLeft = 0;
    int fromTop = 0;
    if (!x.windows.Origin(window, fromLeft, fromTop)) {
        return false;
    }
    const int grabX = fromLeft + 100;
    const int grabY = fromTop - 10;
    x.input.Drag(grabX, grabY, grabX + left - fromLeft, grabY + top - fromTop);
    const bool moved = WaitUntil(arrived, kWindowManagerTimeout, nullptr, kEvery);
    CArea area;
    x.windows.Placement(area);
    x.input.MovePointerAway(area);
    return moved;
}

bool CRepaintTrials::MinimizeAndRestore()
{
    const XWindowId window = x.windows.Current();
    if (window == 0 || !x.windowManager.Minimize(window) || !WaitShown(window, false)) {
        return false;
    }
    x.windowManager.Activate(window);
    return WaitShown(window, true);
}

bool CRepaintTrials::SwitchDesktopAwayAndBack()
{
    const XWindowId window = x.windows.Current();
    if (window == 0) {
        return false;
    }
    x.windowManager.ShowDesktop(1);
    if (!WaitShown(window, false)) {
        return false;
    }
    x.windowManager.ShowDesktop(0);
    return WaitShown(window, true);
}

bool CRepaintTrials::DragOffScreenAndBack()
{
    CArea area;
    if (!x.windows.Placement(area)) {
        return false;
    }
    const XWindowId window = x.windows.Current();
    const bool moved = MoveTo(window, x.connection.Screen().width - area.width / 4, area.top);
    return MoveTo(window, area.left, area.top) && moved;
}

bool CRepaintTrials::CoverAndUncover()
{
    CArea area;
    if (!x.windows.Placement(area)) {
        return false;
    }
    Display* d = x.connection.Get();
    const CArea screen = x.connection.Screen();
    constexpr int kW = 200;
    constexpr int kH = 150;
    // A popup in a colour the picture never has: menus and tooltips bypass the window manager.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF00FF;
    const Window popup =
        XCreateWindow(d, x.connection.Root(), area.left + (area.width - kW) / 2,
                      area.top + (area.height - kH) / 2, kW, kH, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, popup);
    XSync(d, False);
    // Long enough for the server (or a compositor) to show it; it is drawn by the server alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Off the screen's bottom right corner: it covers nothing there, wherever the window is.
    XMoveWindow(d, popup, screen.width, screen.height);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XDestroyWindow(d, popup);
    XSync(d, False);
    return true;
}
