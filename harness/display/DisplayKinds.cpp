// The kinds of display, one record each, and the list of them that the start walks.
#include "DisplayKind.h"

#include "CNestedWaylandSession.h"
#include "CScreenCastSession.h"
#include "CWlrootsSession.h"
#include "CXSession.h"
#include "CXwaylandSession.h"

// An X11 window manager on its entry's X server (Xvfb, or one nested in Xvfb): the screen read
// through Xlib.
const DisplayKind kX11Display = {"X11", true, Ways({CloseBy::Request, CloseBy::Shortcut}),
                                 StartSession<CXSession>};

// A Wayland compositor, headless, with Xwayland: DISPLAY and WAYLAND_DISPLAY both set, as a
// desktop's Wayland session has them; X windows closed through X, or from a task bar.
const DisplayKind kXwaylandDisplay = {"Wayland with Xwayland, headless", true,
                                      Ways({CloseBy::Request, CloseBy::TaskBar}),
                                      StartSession<CXwaylandSession>};

// A Wayland compositor nested in Xvfb: only WAYLAND_DISPLAY, its output read from Xvfb. From
// outside, its window can be closed only through its input: the compositor's shortcut or a click
// on the title bar.
const DisplayKind kNestedWaylandDisplay = {"Wayland, nested in Xvfb", false,
                                           Ways({CloseBy::Shortcut, CloseBy::TitleBarButton}),
                                           StartSession<CNestedWaylandSession>};

// GNOME's compositor, headless and Wayland only: read through its ScreenCast interface, keys
// through its RemoteDesktop interface, so closed by its shortcut, Alt+F4, pressed there.
const DisplayKind kScreenCastDisplay = {"Wayland, headless, read by screen casting", false,
                                        Ways({CloseBy::Shortcut}),
                                        StartSession<CScreenCastSession>};

// A wlroots compositor on its headless backend: read with grim, driven by swaymsg (sway) or
// wlrctl (labwc); a kiosk (cage) has its program stopped.
const DisplayKind kWlrootsDisplay = {
    "Wayland, headless (wlroots)", false,
    Ways({CloseBy::Request, CloseBy::TaskBar, CloseBy::ServiceStop}),
    StartSession<CWlrootsSession>};

const std::vector<const DisplayKind*>& DisplayKinds()
{
    static const std::vector<const DisplayKind*> kKinds = {&kX11Display, &kXwaylandDisplay,
                                                           &kNestedWaylandDisplay,
                                                           &kScreenCastDisplay, &kWlrootsDisplay};
    return kKinds;
}
