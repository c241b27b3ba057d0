// An Xlib connection, opened with the authority a client would have.
#include "CXConnection.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>

namespace {

// Opens and closes one Xlib connection under a chosen XAUTHORITY and answers questions about its
// display. Open and CanConnect both go through OpenAsClient, which changes the process's
// environment around XOpenDisplay and then restores it; Open keeps the connection, while
// CanConnect closes it at once. Root, Screen and OnScreen ask the open display, so a successful
// Open must come first.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/)
{
    return 0;
}

// Xlib reads the authority file's name from the environment, which the whole process shares: one
// connection is opened at a time, so that two threads opening connections to two displays (the
// bench's hands) do not present each other's cookie.
std::mutex openingMutex;

Display* OpenAsClient(const std::string& display, const std::string& authority)
{
    const std::lock_guard<std::mutex> opening(openingMutex);
    const char* before = std::getenv("XAUTHORITY");
    const std::string saved = before != nullptr ? before : "";
    if (authority.empty()) {
        unsetenv("XAUTHORITY");
    } else {
        setenv("XAUTHORITY", authority.c_str(), 1);
    }
    Display* client = XOpenDisplay(display.c_str());
    if (before != nullptr) {
        setenv("XAUTHORITY", saved.c_str(), 1);
    } else {
        unsetenv("XAUTHORITY");
    }
    return client;
}

} // namespace

CXConnection::~CXConnection()
{
    Close();
}

bool CXConnection::Open(const std::string& name, const std::string& authority, std::string& error)
{
    Close();
    display = OpenAsClient(name, authority);
    displayName = name;
    authorityFile = authority;
    if (display == nullptr) {
        error = "cannot connect to the X server on " + name;
        return false;
    }
    // Xlib's default handler ends the process on a protocol error. The handler is set for the
    // whole process, not for this display alone.
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    return true;
}

void CXConnection::Close()
{
    if (display != nullptr) {
        XCloseDisplay(display);
        display = nullptr;
    }
    authorityFile.clear();
}

bool CXConnection::CanConnect(const std::string& name, const std::string& authority)
{
    Display* client = OpenAsClient(name, authority);
    if (client == nullptr) {
        return false;
    }
    XCloseDisplay(client);
    return true;
}

XWindowId CXConnection::Root() const
{
    return DefaultRootWindow(display);
}

CArea CXConnection::Screen() const
{
    return {0, 0, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
}

bool CXConnection::OnScreen(const CArea& area) const
{
    const CArea screen = Screen();
    // The far edges are exclusive: on a screen 1024 wide, left 1000 with width 24 still fits, and
    // width 25 does not.
    return area.left >= 0 && area.top >= 0 && area.left + area.width <= screen.width &&
           area.top + area.height <= screen.height;
}

std::vector<std::pair<std::string, std::string>> CXConnection::ClientEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> env = {{"DISPLAY", displayName}};
    if (!authorityFile.empty()) {
        env.emplace_back("XAUTHORITY", authorityFile);
    }
    return env;
}
