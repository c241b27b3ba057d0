// The Xlib client: windows found, read, moved and closed.
#include "CXClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// A window that disappears between two requests is normal here; never let Xlib exit over it.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/)
{
    return 0;
}

int MaskShift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::uint32_t RgbAt(XImage* shot, int col, int row)
{
    const unsigned long p = XGetPixel(shot, col, row);
    const auto r = static_cast<std::uint32_t>((p & shot->red_mask) >> MaskShift(shot->red_mask));
    const auto g =
        static_cast<std::uint32_t>((p & shot->green_mask) >> MaskShift(shot->green_mask));
    const auto b = static_cast<std::uint32_t>((p & shot->blue_mask) >> MaskShift(shot->blue_mask));
    return (r << 16) | (g << 8) | b;
}

// Connects to display as a client whose XAUTHORITY is authority ("" for none) does.
Display* OpenAsClient(const std::string& display, const std::string& authority)
{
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

// The image's pixels as 0xRRGGBB, and the image released; false if there is none.
bool CopyImage(XImage* shot, CImage& image)
{
    if (shot == nullptr) {
        return false;
    }
    image.width = shot->width;
    image.height = shot->height;
    image.rgb.resize(static_cast<std::size_t>(shot->width) *
                     static_cast<std::size_t>(shot->height));
    std::size_t i = 0;
    for (int row = 0; row < shot->height; ++row) {
        for (int col = 0; col < shot->width; ++col) {
            image.rgb[i++] = RgbAt(shot, col, row);
        }
    }
    XDestroyImage(shot);
    return true;
}

} // namespace

struct CXClient::Connection {
    Display* display = nullptr;
    ~Connection()
    {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

CXClient::CXClient() : x(std::make_unique<Connection>())
{
}

CXClient::~CXClient()
{
    Disconnect();
}

bool CXClient::Connect(const std::string& display, const std::string& authority, std::string& error)
{
    x->display = OpenAsClient(display, authority);
    displayName = display;
    authorityFile = authority;
    rootless = false;
    return Opened(error);
}

bool CXClient::Attach(const std::string& display, const std::string& authority, std::string& error)
{
    x->display = OpenAsClient(display, authority);
    displayName = display;
    authorityFile = authority;
    rootless = true;
    return Opened(error);
}

bool CXClient::Opened(std::string& error)
{
    if (x->display == nullptr) {
        error = "cannot connect to the X server on " + displayName;
        return false;
    }
    XSetErrorHandler(IgnoreXError);
    // Watched from now on, for the windows the window manager takes on.
    XSelectInput(x->display, DefaultRootWindow(x->display), SubstructureNotifyMask);
    return true;
}

void CXClient::Disconnect()
{
    if (x->display != nullptr) {
        XCloseDisplay(x->display);
        x->display = nullptr;
    }
    authorityFile.clear();
    followed = 0;
    managed = 0;
}

std::vector<std::pair<std::string, std::string>> CXClient::ClientEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> env = {{"DISPLAY", displayName}};
    if (!authorityFile.empty()) {
        env.emplace_back("XAUTHORITY", authorityFile);
    }
    return env;
}

bool CXClient::HasWindowManager()
{
    Display* d = x->display;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(d, DefaultRootWindow(d),
                                       XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                                       False, XA_WINDOW, &type, &format, &count, &after, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return got == Success && count == 1;
}

bool CXClient::HasCompositingManager()
{
    Display* d = x->display;
    const Atom selection =
        XInternAtom(d, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(d))).c_str(), False);
    return XGetSelectionOwner(d, selection) != None;
}

bool CXClient::CanConnect(const std::string& display, const std::string& authorityFile)
{
    Display* client = OpenAsClient(display, authorityFile);
    if (client == nullptr) {
        return false;
    }
    XCloseDisplay(client);
    return true;
}

XWindowId CXClient::FindWindowBelow(const std::string& title, XWindowId top)
{
    Display* d = x->display;
    std::vector<Window> pending{top};
    Window found = 0;
    while (!pending.empty()) {
        const Window current = pending.back();
        pending.pop_back();

        char* name = nullptr;
        if (current != top && XFetchName(d, current, &name) != 0 && name != nullptr) {
            const bool match = title == name;
            XFree(name);
            if (match && IsShown(current)) {
                // From here on only inside it: a window there with the same title is the client.
                found = current;
                pending.clear();
            }
        }

        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, current, &root, &parent, &children, &count) != 0) {
            pending.insert(pending.end(), children, children + count);
            if (children != nullptr) {
                XFree(children);
            }
        }
    }
    return found;
}

bool CXClient::IsShown(XWindowId window)
{
    // A compositing window manager (mutter, KWin) keeps a minimized window, or one on another
    // desktop, mapped and only leaves it out of the picture; its WM_STATE says so either way.
    Display* d = x->display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool iconic = XGetWindowProperty(d, window, wmState, 0, 1, False, wmState, &type, &format,
                                           &count, &after, &data) == Success &&
                        format == 32 && count == 1 &&
                        reinterpret_cast<const long*>(data)[0] == IconicState;
    if (data != nullptr) {
        XFree(data);
    }
    return !iconic;
}

XWindowId CXClient::Current()
{
    if (followed != 0 && IsShown(followed)) {
        // A frame that carries its client's title can be found before the client is inside it.
        const XWindowId client = FindWindowBelow(followedTitle, followed);
        if (client != 0) {
            followed = client;
        }
        return followed;
    }
    followed = FindWindowBelow(followedTitle, DefaultRootWindow(x->display));
    if (followed != 0) {
        MovePointerAway(followed);
    }
    return followed;
}

bool CXClient::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                             CProcess* owner)
{
    followedTitle = title;
    followed = 0;
    return WaitUntil([this] { return Current() != 0; }, timeout, owner,
                     std::chrono::milliseconds(20));
}

bool CXClient::WindowExists()
{
    return Current() != 0;
}

bool CXClient::WindowSize(int& width, int& height)
{
    XWindowAttributes attributes;
    const XWindowId window = Current();
    if (window == 0 || XGetWindowAttributes(x->display, window, &attributes) == 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

void CXClient::MovePointerAway(XWindowId window)
{
    Display* d = x->display;
    const Window root = DefaultRootWindow(d);
    const int screenWidth = DisplayWidth(d, DefaultScreen(d));
    const int screenHeight = DisplayHeight(d, DefaultScreen(d));
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Window child = 0;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, window, &attributes) != 0) {
        width = attributes.width;
        height = attributes.height;
        XTranslateCoordinates(d, window, root, 0, 0, &left, &top, &child);
    }
    const int corners[4][2] = {
        {screenWidth - 1, screenHeight - 1}, {0, 0}, {screenWidth - 1, 0}, {0, screenHeight - 1}};
    for (const auto& corner : corners) {
        const bool inside = corner[0] >= left && corner[0] < left + width && corner[1] >= top &&
                            corner[1] < top + height;
        if (!inside) {
            XWarpPointer(d, None, root, 0, 0, 0, 0, corner[0], corner[1]);
            break;
        }
    }
    XSync(d, False);
}

bool CXClient::ReadPixels(CImage& image)
{
    // What the screen shows where the window is (under a compositing manager that is the
    // composited picture, not the window's own buffer); the window must be wholly on screen.
    // Where the screen cannot be read (rootless Xwayland), the window's own contents.
    Area area;
    if (!Placement(area)) {
        return false;
    }
    if (!rootless) {
        return ReadScreen(area.left, area.top, area.width, area.height, image);
    }
    return ReadWindowContents(image);
}

bool CXClient::ReadWindowContents(CImage& image)
{
    Area area;
    if (!Placement(area)) {
        return false;
    }
    XImage* shot = XGetImage(x->display, area.window, 0, 0, static_cast<unsigned int>(area.width),
                             static_cast<unsigned int>(area.height), AllPlanes, ZPixmap);
    return CopyImage(shot, image);
}

bool CXClient::ReadScreen(int left, int top, int width, int height, CImage& image)
{
    Display* d = x->display;
    if (left < 0 || top < 0 || left + width > DisplayWidth(d, DefaultScreen(d)) ||
        top + height > DisplayHeight(d, DefaultScreen(d))) {
        return false;
    }
    XImage* shot = XGetImage(d, DefaultRootWindow(d), left, top, static_cast<unsigned int>(width),
                             static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    return CopyImage(shot, image);
}

void CXClient::PressShortcut(int left, int top, std::initializer_list<const char*> keys)
{
    Display* d = x->display;
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, left, top);
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    std::vector<unsigned int> codes;
    for (const char* key : keys) {
        codes.push_back(XKeysymToKeycode(d, XStringToKeysym(key)));
        XTestFakeKeyEvent(d, codes.back(), True, CurrentTime);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(d, *code, False, CurrentTime);
    }
    XSync(d, False);
}

void CXClient::MovePointer(int left, int top)
{
    Display* d = x->display;
    XTestFakeMotionEvent(d, DefaultScreen(d), left, top, CurrentTime);
    XSync(d, False);
}

void CXClient::Click(int left, int top)
{
    constexpr std::chrono::milliseconds kMoment{150};
    Display* d = x->display;
    MovePointer(left - 4, top - 4);
    std::this_thread::sleep_for(kMoment);
    MovePointer(left, top);
    std::this_thread::sleep_for(kMoment);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(kMoment);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

bool CXClient::ReadPixel(int px, int py, std::uint32_t& rgb)
{
    const XWindowId window = Current();
    if (window == 0) {
        return false;
    }
    XImage* shot = XGetImage(x->display, window, px, py, 1, 1, AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return false;
    }
    rgb = RgbAt(shot, 0, 0);
    XDestroyImage(shot);
    return true;
}

void CXClient::SendInput(int events)
{
    const XWindowId window = Current();
    int width = 0;
    int height = 0;
    if (window == 0 || !WindowSize(width, height)) {
        return;
    }
    Display* d = x->display;
    int left = 0;
    int top = 0;
    Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &left, &top, &child);
    const auto key = static_cast<unsigned int>(XKeysymToKeycode(d, XK_a));
    for (int i = 0; i < events; ++i) {
        if (i % 10 == 5 && key != 0) {
            XTestFakeKeyEvent(d, key, True, CurrentTime);
            XTestFakeKeyEvent(d, key, False, CurrentTime);
        } else if (i % 20 == 7) {
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
        } else {
            // Points spread over the client area; consecutive ones always differ.
            XTestFakeMotionEvent(d, DefaultScreen(d), left + (i * 37) % width,
                                 top + (i * 53) % height, CurrentTime);
        }
    }
    XSync(d, False);
    MovePointerAway(window);
}

void CXClient::RequestClose()
{
    const XWindowId window = Current();
    if (window != 0) {
        // The request comes from the user, through a pager or taskbar (source 2).
        SendToWindowManager(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
    }
}

bool CXClient::Origin(XWindowId window, int& left, int& top)
{
    Display* d = x->display;
    Window child = 0;
    return window != 0 &&
           XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &left, &top, &child) != 0;
}

void CXClient::SendToWindowManager(XWindowId window, const char* message,
                                   std::initializer_list<long> data)
{
    Display* d = x->display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, message, False);
    event.xclient.format = 32;
    int i = 0;
    for (const long value : data) {
        event.xclient.data.l[i++] = value;
    }
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(d, False);
}

namespace {

// The window manager acts a moment after a request; on a loaded machine that moment can stretch
// to seconds, so each wait below allows 10 s.
constexpr auto kWindowManagerTimeout = std::chrono::seconds(10);

// Whether done() holds within kWindowManagerTimeout, asked every 20 ms.
template <typename Done> bool PollUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + kWindowManagerTimeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

bool CXClient::WaitShown(XWindowId window, bool shown)
{
    return PollUntil([&] { return IsShown(window) == shown; });
}

bool CXClient::MoveTo(XWindowId window, int left, int top)
{
    const auto arrived = [&] {
        int nowLeft = 0;
        int nowTop = 0;
        return Origin(window, nowLeft, nowTop) && nowLeft == left && nowTop == top;
    };
    // x and y given, static gravity (the position is the client area's own), and a request
    // from a user's tool.
    SendToWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                        {StaticGravity | (1L << 8) | (1L << 9) | (2L << 12), left, top});
    if (PollUntil(arrived)) {
        return true;
    }
    // mutter keeps a window that is moved on request wholly on screen; only a user's drag of its
    // title bar takes it partly off. Dragged, then, by the middle of the title bar.
    int fromLeft = 0;
    int fromTop = 0;
    if (!Origin(window, fromLeft, fromTop)) {
        return false;
    }
    Display* d = x->display;
    const int screen = DefaultScreen(d);
    const int grabX = fromLeft + 100;
    const int grabY = fromTop - 10;
    XTestFakeMotionEvent(d, screen, grabX, grabY, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XTestFakeMotionEvent(d, screen, grabX + (left - fromLeft) * step / kSteps,
                             grabY + (top - fromTop) * step / kSteps, CurrentTime);
        XSync(d, False);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    const bool moved = PollUntil(arrived);
    MovePointerAway(window);
    return moved;
}

bool CXClient::MinimizeAndRestore()
{
    const XWindowId window = Current();
    Display* d = x->display;
    if (window == 0 || XIconifyWindow(d, window, DefaultScreen(d)) == 0) {
        return false;
    }
    XSync(d, False);
    if (!WaitShown(window, false)) {
        return false;
    }
    SendToWindowManager(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
    return WaitShown(window, true);
}

bool CXClient::SwitchDesktopAwayAndBack()
{
    const XWindowId window = Current();
    if (window == 0) {
        return false;
    }
    const XWindowId root = DefaultRootWindow(x->display);
    SendToWindowManager(root, "_NET_CURRENT_DESKTOP", {1, CurrentTime});
    if (!WaitShown(window, false)) {
        return false;
    }
    SendToWindowManager(root, "_NET_CURRENT_DESKTOP", {0, CurrentTime});
    return WaitShown(window, true);
}

bool CXClient::Placement(Area& area)
{
    area.window = Current();
    return area.window != 0 && Origin(area.window, area.left, area.top) &&
           WindowSize(area.width, area.height);
}

bool CXClient::DragOffScreenAndBack()
{
    Area area;
    if (!Placement(area)) {
        return false;
    }
    Display* d = x->display;
    const int screenWidth = DisplayWidth(d, DefaultScreen(d));
    const bool moved = MoveTo(area.window, screenWidth - area.width / 4, area.top);
    return MoveTo(area.window, area.left, area.top) && moved;
}

bool CXClient::CoverAndUncover()
{
    Area area;
    if (!Placement(area)) {
        return false;
    }
    Display* d = x->display;
    constexpr int kW = 200;
    constexpr int kH = 150;
    // A popup in a colour the picture never has: menus and tooltips bypass the window manager.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF00FF;
    const Window popup =
        XCreateWindow(d, DefaultRootWindow(d), area.left + (area.width - kW) / 2,
                      area.top + (area.height - kH) / 2, kW, kH, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, popup);
    XSync(d, False);
    // Long enough for the server (or a compositor) to show it; it is drawn by the server alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Off the screen's bottom right corner: it covers nothing there, wherever the window is.
    XMoveWindow(d, popup, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XDestroyWindow(d, popup);
    XSync(d, False);
    return true;
}

int CXClient::WindowsManaged()
{
    // A window manager takes a window on by reparenting it from the root into its frame. A
    // compositing one also moves its own output window into the Composite overlay window, which
    // is override-redirect and covers the whole screen, unlike a frame (some frames, i3's, are
    // override-redirect too; a frame gone already counts: it framed a window).
    Display* d = x->display;
    const Window root = DefaultRootWindow(d);
    const int screen = DefaultScreen(d);
    XEvent event;
    while (XCheckWindowEvent(d, root, SubstructureNotifyMask, &event) != 0) {
        if (event.type != ReparentNotify || event.xreparent.parent == root) {
            continue;
        }
        XWindowAttributes parent;
        if (XGetWindowAttributes(d, event.xreparent.parent, &parent) == 0 ||
            parent.override_redirect == False || parent.width != DisplayWidth(d, screen) ||
            parent.height != DisplayHeight(d, screen)) {
            ++managed;
        }
    }
    return managed;
}

bool CXClient::WindowClass(std::string& name)
{
    const XWindowId window = Current();
    XClassHint hint{};
    if (window == 0 || XGetClassHint(x->display, window, &hint) == 0) {
        return false;
    }
    name = hint.res_class != nullptr ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}
