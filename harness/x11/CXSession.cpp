// Xvfb with a window manager, driven through Xlib.
#include "CXSession.h"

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
    const auto hasWindowManager = [this] { return x.windowManager.Runs(); };
    return server.Start(*windowManager.server, error) &&
           x.Connect(server.DisplayName(), server.AuthorityFile(), error) &&
           server.StartWindowManager(windowManager, hasWindowManager, error);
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
