// Xvfb with a window manager, driven through Xlib.
#include "CXSession.h"

// Ties a private X server to an Xlib client of it and passes requests on to the two. Start
// connects after the server is up but before the window manager starts, because the readiness test
// asks over that connection whether one runs.
CXSession::~CXSession()
{
    Stop();
}

bool CXSession::Start(const WindowManager& windowManager, std::string& error)
{
    if (windowManager.display != &kX11Display) {
        error = std::string(windowManager.name) + " is not an X11 window manager";
        return false;
    }
    manager = &windowManager;
    framesXWindows = windowManager.framesXWindows;
    // Up once the window manager runs, and where its desktop composites the screen, the
    // compositing manager too (picom beside openbox starts a moment after it).
    const auto hasWindowManager = [this, &windowManager] {
        return x.windowManager.Runs(windowManager.announcesItself) &&
               (!windowManager.composites || x.windowManager.Composites());
    };
    if (!server.Start(*windowManager.server, error) ||
        !x.Connect(server.DisplayName(), server.AuthorityFile(), error)) {
        return false;
    }
    if (!server.StartWindowManager(windowManager, hasWindowManager, error)) {
        error += std::string("\nthe display ") +
                 (x.windowManager.Runs(windowManager.announcesItself)
                      ? "shows it running"
                      : "does not show it running (it has not announced itself)");
        return false;
    }
    return true;
}

bool CXSession::ChangeWindowManager(const WindowManager& next, bool killFirst, std::string& error)
{
    if (next.display != &kX11Display || manager == nullptr || next.server != manager->server) {
        error = std::string(next.name) + " is not an X11 window manager of this X server";
        return false;
    }
    const auto hasWindowManager = [this, &next] {
        return (x.windowManager.Runs(next.announcesItself) || x.windowManager.HoldsSelection()) &&
               (!next.composites || x.windowManager.Composites());
    };
    if (!server.ChangeWindowManager(next, killFirst, hasWindowManager, error)) {
        return false;
    }
    manager = &next;
    framesXWindows = next.framesXWindows;
    // Its close reaches the followed window once it has taken the window on: put it into a frame
    // of its own, where it frames windows (the one before left the window a child of the root).
    if (next.framesXWindows && x.windows.Current() != 0 &&
        !WaitUntil([this] { return x.windows.InAFrame(); }, std::chrono::seconds(30), nullptr,
                   std::chrono::milliseconds(20))) {
        error = std::string(next.name) + " did not take the window on within 30 s";
        return false;
    }
    return true;
}

void CXSession::RequestClose()
{
    CArea window;
    // The window manager gives the window the keyboard, as it does when a user clicks it.
    if (manager != nullptr && manager->close == CloseBy::Shortcut && x.windows.Placement(window)) {
        x.windowManager.Activate(x.windows.Current());
        x.input.MovePointer(window.left + window.width / 2, window.top + window.height / 2);
        x.input.PressKeys(manager->closeKeys);
        return;
    }
    CXClientSession::RequestClose();
}

void CXSession::Stop()
{
    // The connection first: the server ends with the session.
    x.Disconnect();
    server.Stop();
}

bool CXSession::StartCompositor(std::string& error)
{
    return server.StartCompositingManager([this] { return x.windowManager.Composites(); }, error);
}

bool CXSession::ReadPixels(CImage& image)
{
    CArea area;
    return x.windows.Placement(area) && x.screen.ReadScreen(area, image);
}

bool CXSession::ReadScreen(CImage& image)
{
    return x.screen.ReadScreen({0, 0, kScreenWidth, kScreenHeight}, image);
}

std::string CXSession::Logs()
{
    return x.windows.Describe() + server.ClientsState() + server.Logs();
}

bool CXSession::KillServer()
{
    x.Disconnect();
    return server.Kill();
}
