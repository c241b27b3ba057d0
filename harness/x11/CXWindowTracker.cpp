// Windows found by their title in the X window tree.
#include "CXWindowTracker.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <sstream>
#include <vector>

// Finds a window by walking the X tree for its title and remembers the match in followed. Current
// is the hub: Placement, Size, Class and the wait here all go through it, so each call first
// checks that the window is still shown and searches again from the root if not. Follow must set
// title first, and zeroing followed makes the first check a fresh search.
bool CXWindowTracker::Follow(const std::string& windowTitle, std::chrono::milliseconds timeout,
                             CProcess* owner)
{
    title = windowTitle;
    followed = 0;
    return WaitUntil([this] { return Current() != 0; }, timeout, owner,
                     std::chrono::milliseconds(20));
}

void CXWindowTracker::Forget()
{
    title.clear();
    followed = 0;
}

XWindowId CXWindowTracker::Current()
{
    // A window still shown is kept without a search from the root; only its own subtree is looked
    // at.
    if (followed != 0 && IsShown(followed)) {
        // A frame that carries its client's title can be found before the client is inside it.
        const XWindowId client = FindBelow(followed);
        if (client != 0) {
            followed = client;
        }
        return followed;
    }
    followed = FindBelow(x.Root());
    // Stepping from a frame to its client returned above, so the pointer moves only after a search
    // from the root.
    if (followed != 0) {
        CArea area;
        Origin(followed, area.left, area.top);
        SizeOf(followed, area.width, area.height);
        input.MovePointerAway(area);
    }
    return followed;
}

bool CXWindowTracker::Placement(CArea& area)
{
    const XWindowId window = Current();
    // On false, area may already hold a new left and top.
    return window != 0 && Origin(window, area.left, area.top) &&
           SizeOf(window, area.width, area.height);
}

bool CXWindowTracker::Size(int& width, int& height)
{
    const XWindowId window = Current();
    return window != 0 && SizeOf(window, width, height);
}

bool CXWindowTracker::Class(std::string& name)
{
    const XWindowId window = Current();
    XClassHint hint{};
    if (window == 0 || XGetClassHint(x.Get(), window, &hint) == 0) {
        return false;
    }
    // A missing class gives an empty name and still returns true.
    name = hint.res_class != nullptr ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

// Walks depth first with an explicit stack and returns the innermost match. With a frame and its
// client both titled alike, the frame is found first, the stack is cleared, and the client among
// its descendants then replaces it.
XWindowId CXWindowTracker::FindBelow(XWindowId top)
{
    Display* d = x.Get();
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
            // XQueryTree lists children bottom to top, so taking from the back visits the topmost
            // sibling first.
            pending.insert(pending.end(), children, children + count);
            if (children != nullptr) {
                XFree(children);
            }
        }
    }
    return found;
}

std::string CXWindowTracker::Describe()
{
    Display* d = x.Get();
    if (d == nullptr) {
        return "no connection to the display\n";
    }
    std::ostringstream out;
    out << "windows titled \"" << title << "\":";
    int count = 0;
    std::vector<Window> pending{x.Root()};
    while (!pending.empty()) {
        const Window current = pending.back();
        pending.pop_back();
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int number = 0;
        if (XQueryTree(d, current, &root, &parent, &children, &number) == 0) {
            continue;
        }
        pending.insert(pending.end(), children, children + number);
        if (children != nullptr) {
            XFree(children);
        }
        char* name = nullptr;
        if (current == x.Root() || XFetchName(d, current, &name) == 0 || name == nullptr) {
            continue;
        }
        const bool match = title == name;
        XFree(name);
        XWindowAttributes attributes;
        if (!match || XGetWindowAttributes(d, current, &attributes) == 0) {
            continue;
        }
        static const char* const kMapStates[] = {"unmapped", "unviewable", "viewable"};
        out << " 0x" << std::hex << current << std::dec << " "
            << kMapStates[std::clamp(attributes.map_state, 0, 2)] << ", " << attributes.width
            << " x " << attributes.height << ", "
            << (parent == x.Root() ? "a child of the root" : "in a frame")
            << (IsShown(current) ? ", shown" : "") << ";";
        ++count;
    }
    out << (count == 0 ? " none" : "") << "\n";
    return out.str();
}

std::vector<XWindowId> CXWindowTracker::Children(XWindowId window, XWindowId* parent)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<XWindowId> list;
    if (XQueryTree(x.Get(), window, &root, &up, &children, &count) != 0) {
        list.assign(children, children + count);
        if (children != nullptr) {
            XFree(children);
        }
    }
    if (parent != nullptr) {
        *parent = up;
    }
    return list;
}

XWindowId CXWindowTracker::ClientOf(XWindowId topLevel)
{
    Display* d = x.Get();
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    std::vector<XWindowId> pending{topLevel};
    while (!pending.empty()) {
        const XWindowId current = pending.front();
        pending.erase(pending.begin());
        int count = 0;
        Atom* properties = XListProperties(d, current, &count);
        const bool hasState =
            std::find(properties, properties + count, wmState) != properties + count;
        if (properties != nullptr) {
            XFree(properties);
        }
        if (hasState) {
            return current;
        }
        const auto children = Children(current);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return topLevel;
}

std::string CXWindowTracker::Name(XWindowId window)
{
    Display* d = x.Get();
    std::ostringstream out;
    out << "0x" << std::hex << window << std::dec;
    char* name = nullptr;
    if (XFetchName(d, window, &name) != 0 && name != nullptr) {
        out << " \"" << name << "\"";
        XFree(name);
    } else {
        out << " (no title)";
    }
    XClassHint hint{};
    if (XGetClassHint(d, window, &hint) != 0) {
        out << " class " << (hint.res_class != nullptr ? hint.res_class : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        format == 32 && count == 1) {
        out << " process " << reinterpret_cast<const long*>(data)[0];
    }
    if (data != nullptr) {
        XFree(data);
    }
    return out.str();
}

std::string CXWindowTracker::WindowsAbove()
{
    const XWindowId window = Current();
    CArea area;
    if (window == 0 || !Placement(area)) {
        return "the window is not shown\n";
    }
    // The followed window's top-level ancestor, then the top-levels above it in the stacking order.
    XWindowId topLevel = window;
    for (XWindowId parent = 0;; topLevel = parent) {
        Children(topLevel, &parent);
        if (parent == 0 || parent == x.Root()) {
            break;
        }
    }
    const auto stack = Children(x.Root());
    auto above = std::find(stack.begin(), stack.end(), topLevel);
    std::vector<std::string> lines;
    for (auto it = above == stack.end() ? above : above + 1; it != stack.end(); ++it) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x.Get(), *it, &attributes) == 0 ||
            attributes.map_state != IsViewable || attributes.x >= area.left + area.width ||
            attributes.y >= area.top + area.height ||
            attributes.x + attributes.width <= area.left ||
            attributes.y + attributes.height <= area.top) {
            continue;
        }
        std::ostringstream line;
        line << Name(ClientOf(*it)) << ", " << attributes.width << " x " << attributes.height
             << " at " << attributes.x << ", " << attributes.y
             << (attributes.override_redirect != False ? ", override-redirect" : "") << "\n";
        lines.insert(lines.begin(), line.str());
    }
    std::string text;
    for (const auto& line : lines) {
        text += line;
    }
    return text.empty() ? "none\n" : text;
}

bool CXWindowTracker::IsShown(XWindowId window)
{
    Display* d = x.Get();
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
    // A window without WM_STATE gives count 0 and so counts as not minimized. Xlib returns format
    // 32 data as longs, whatever their size.
    const bool iconic = XGetWindowProperty(d, window, wmState, 0, 1, False, wmState, &type, &format,
                                           &count, &after, &data) == Success &&
                        format == 32 && count == 1 &&
                        reinterpret_cast<const long*>(data)[0] == IconicState;
    if (data != nullptr) {
        XFree(data);
    }
    return !iconic;
}

bool CXWindowTracker::Origin(XWindowId window, int& left, int& top)
{
    Window child = 0;
    // Translating the window's own (0, 0) to the root accounts for every frame around it.
    return window != 0 &&
           XTranslateCoordinates(x.Get(), window, x.Root(), 0, 0, &left, &top, &child) != 0;
}

bool CXWindowTracker::InAFrame()
{
    const XWindowId window = Current();
    XWindowId parent = 0;
    Children(window, &parent);
    return window != 0 && parent != 0 && parent != x.Root();
}

bool CXWindowTracker::SizeOf(XWindowId window, int& width, int& height)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x.Get(), window, &attributes) == 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}
