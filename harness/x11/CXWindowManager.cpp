// Window manager probes and requests through Xlib.
#include "CXWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sstream>
#include <string>

bool CXWindowManager::Runs(bool announces)
{
    long window = 0;
    long itself = 0;
    if (announces) {
        // The check window names itself too while its window manager runs; one that has ended
        // (killed) leaves the root's property behind, naming a window gone with it.
        return Property32(x.Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, window) &&
               Property32(static_cast<XWindowId>(window), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                          itself) &&
               itself == window;
    }
    XWindowAttributes attributes;
    return XGetWindowAttributes(x.Get(), x.Root(), &attributes) != 0 &&
           (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

bool CXWindowManager::HoldsSelection()
{
    Display* d = x.Get();
    const Atom selection =
        XInternAtom(d, ("WM_S" + std::to_string(DefaultScreen(d))).c_str(), False);
    return XGetSelectionOwner(d, selection) != None;
}

bool CXWindowManager::Composites()
{
    Display* d = x.Get();
    const Atom selection =
        XInternAtom(d, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(d))).c_str(), False);
    return XGetSelectionOwner(d, selection) != None;
}

int CXWindowManager::WindowsManaged(pid_t owner, std::string* listing)
{
    // A window manager takes a window on by reparenting it from the root into its frame. A
    // compositing one also moves its own output window into the Composite overlay window, which
    // is override-redirect and covers the whole screen, unlike a frame (some frames, i3's, are
    // override-redirect too; a frame gone already counts: it framed a window).
    Display* d = x.Get();
    const Window root = x.Root();
    const CArea screen = x.Screen();
    XEvent event;
    while (XCheckWindowEvent(d, root, SubstructureNotifyMask, &event) != 0) {
        if (event.type != ReparentNotify || event.xreparent.parent == root) {
            continue;
        }
        XWindowAttributes parent;
        if (XGetWindowAttributes(d, event.xreparent.parent, &parent) == 0 ||
            parent.override_redirect == False || parent.width != screen.width ||
            parent.height != screen.height) {
            framed.push_back(event.xreparent.window);
        }
    }
    int managed = 0;
    std::ostringstream out;
    for (const XWindowId window : framed) {
        XWindowAttributes attributes;
        const bool gone = XGetWindowAttributes(d, window, &attributes) == 0;
        long pid = 0;
        if (!gone) {
            Property32(window, "_NET_WM_PID", XA_CARDINAL, pid);
        }
        const bool counted = gone || pid == owner;
        managed += counted ? 1 : 0;
        out << "0x" << std::hex << window << std::dec
            << (gone ? " (gone)" : TitleAndClass(window) + " process " + std::to_string(pid))
            << (counted ? ", counted" : ", not the program's") << "; ";
    }
    if (listing != nullptr) {
        *listing = framed.empty() ? "no window framed" : out.str();
    }
    return managed;
}

std::string CXWindowManager::TitleAndClass(XWindowId window)
{
    Display* d = x.Get();
    std::string text;
    char* name = nullptr;
    const bool named = XFetchName(d, window, &name) != 0 && name != nullptr;
    text = " \"" + std::string(named ? name : "") + "\"";
    if (named) {
        XFree(name);
    }
    XClassHint hint{};
    if (XGetClassHint(d, window, &hint) != 0) {
        text += " class " + std::string(hint.res_class != nullptr ? hint.res_class : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return text;
}

bool CXWindowManager::Property32(XWindowId window, const char* property, unsigned long type,
                                 long& value)
{
    Display* d = x.Get();
    Atom got = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, 1, False,
                                         type, &got, &format, &count, &after, &data) == Success &&
                      format == 32 && count == 1;
    if (read) {
        value = reinterpret_cast<const long*>(data)[0];
    }
    if (data != nullptr) {
        XFree(data);
    }
    return read;
}

void CXWindowManager::Close(XWindowId window)
{
    // The request comes from the user, through a pager or taskbar (source 2).
    Send(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

bool CXWindowManager::Minimize(XWindowId window)
{
    Display* d = x.Get();
    const bool sent = XIconifyWindow(d, window, DefaultScreen(d)) != 0;
    XSync(d, False);
    return sent;
}

void CXWindowManager::Activate(XWindowId window)
{
    Send(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
}

void CXWindowManager::ShowDesktop(long desktop)
{
    Send(x.Root(), "_NET_CURRENT_DESKTOP", {desktop, CurrentTime});
}

void CXWindowManager::Move(XWindowId window, int left, int top)
{
    // x and y given, static gravity (the position is the client area's own), and a request
    // from a user's tool.
    Send(window, "_NET_MOVERESIZE_WINDOW",
         {StaticGravity | (1L << 8) | (1L << 9) | (2L << 12), left, top});
}

void CXWindowManager::Send(XWindowId window, const char* message, std::initializer_list<long> data)
{
    Display* d = x.Get();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, message, False);
    event.xclient.format = 32;
    int i = 0;
    for (const long value : data) {
        event.xclient.data.l[i++] = value;
    }
    XSendEvent(d, x.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(d, False);
}
