// Xvfb with a window manager, driven through Xlib.
#include "CXSession.h"

CXSession::~CXSession()
{
    Stop();
}

bool CXSession::Start(const WindowManager& windowManager, std::string& error)
{
    if (windowManager.display != DisplayKind::X11) {
        error = std::string(windowManager.name) + " is not an X11 window manager";
        return false;
    }
    manager = &windowManager;
    const auto hasWindowManager = [this] { return HasWindowManager(); };
    return server.Start(error) && Connect(server.DisplayName(), server.AuthorityFile(), error) &&
           server.StartWindowManager(windowManager, hasWindowManager, error);
}

bool CXSession::Start(const std::string& windowManager, std::string& error)
{
    const WindowManager* entry = FindWindowManager(windowManager);
    if (entry == nullptr) {
        error = "no window manager named " + windowManager;
        return false;
    }
    return Start(*entry, error);
}

void CXSession::Stop()
{
    // The connection first: the server ends with the session.
    Disconnect();
    server.Stop();
}

bool CXSession::StartCompositor(std::string& error)
{
    return server.StartCompositingManager([this] { return HasCompositingManager(); }, error);
}
