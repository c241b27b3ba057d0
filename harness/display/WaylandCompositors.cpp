// The Wayland compositors of the window manager table: GNOME's and KDE's with Xwayland, nested in
// Xvfb and headless, weston, and the wlroots compositors (sway, labwc, cage), headless.
#include "WindowManagerEntry.h"

namespace {

// A wlroots compositor's environment for its headless backend, with the pixman renderer and no
// input devices.
const std::vector<std::pair<std::string, std::string>> kWlrootsHeadless = {
    {"WLR_BACKENDS", "headless"}, {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}};

// A wlroots compositor on its headless backend, read with grim.
Entry Wlroots(const char* name, std::vector<std::string> command, std::vector<std::string> packages)
{
    packages.emplace_back("grim");
    return Entry(name, std::move(command), std::move(packages))
        .RunsAs(kWlrootsDisplay)
        .NoSessionBus()
        .Environment(kWlrootsHeadless)
        .ShowsPointer();
}

Entry Sway(const char* name)
{
    return Wlroots(name, {"sway", "--config", "{config}"}, {"sway", "jq"});
}

Entry Labwc(const char* name)
{
    return Wlroots(name, {"labwc", "--startup", "swaybg --color 3465a4"},
                   {"labwc", "swaybg", "wlrctl"})
        .FoundBy(FindBy::NewBlackArea)
        .ClosedBy(CloseBy::TaskBar)
        .ReloadsOnHangup()
        .Writes(".config/labwc/themerc-override",
                "window.active.label.text.color: #202020\n"
                "window.inactive.label.text.color: #202020\n"
                "window.active.button.unpressed.image.color: #202020\n"
                "window.inactive.button.unpressed.image.color: #202020\n");
}

// KWin nested in Xvfb. Without Plasma's shell it shows a black desktop, the colour of an undrawn
// window, and draws no frame without the Breeze plugin: it is asked where the window is.
Entry KWinNested(const char* name)
{
    return Entry(name,
                 {"kwin_wayland", "--x11-display", "{display}", "--socket", "{socket}", "--width",
                  "{width}", "--height", "{height}"},
                 {"kwin-wayland", "dbus-bin"})
        .RunsAs(kNestedWaylandDisplay)
        .ClosedBy(CloseBy::Shortcut)
        .FoundBy(FindBy::KWinScript);
}

// weston nested in Xvfb, its X11 backend and pixman renderer chosen by these options.
Entry WestonNested(const char* name, std::vector<std::string> backend)
{
    std::vector<std::string> command = {"weston"};
    command.insert(command.end(), backend.begin(), backend.end());
    command.insert(command.end(), {"--width={width}", "--height={height}", "--socket={socket}"});
    return Entry(name, std::move(command), {"weston"})
        .RunsAs(kNestedWaylandDisplay)
        .NoSessionBus()
        .FoundBy(FindBy::NewBlackArea);
}

} // namespace

// The compositors' outputs are kScreenWidth x kScreenHeight, {width} x {height} in their command
// lines ({size} as WIDTHxHEIGHT).
std::vector<WindowManager> WaylandCompositors()
{
    return {
        // GNOME's and KDE's Wayland compositors as a user's session starts them, with Xwayland.
        Entry("mutter-xwayland",
              {"mutter", "--headless", "--wayland", "--virtual-monitor", "{size}",
               "--wayland-display", "{socket}", "--", "{session}"},
              {"mutter", "xwayland"})
            .RunsAs(kXwaylandDisplay),
        Entry("kwin-xwayland",
              {"kwin_wayland", "--virtual", "--xwayland", "--width", "{width}", "--height",
               "{height}", "--socket", "{socket}", "--exit-with-session", "{session}"},
              {"kwin-wayland", "xwayland"})
            .RunsAs(kXwaylandDisplay)
            .RunFromACopy(),
        // GNOME's and KDE's compositors nested in Xvfb, without Xwayland. SDL draws no title bar
        // on Wayland without libdecor's plugin, so a user closes the window with Alt+F4.
        Entry("mutter-nested",
              {"mutter", "--wayland", "--nested", "--no-x11", "--wayland-display", "{socket}"},
              {"mutter"})
            .RunsAs(kNestedWaylandDisplay)
            .ClosedBy(CloseBy::Shortcut)
            .Environment({{"MUTTER_DEBUG_DUMMY_MODE_SPECS", "{size}"}})
            .FoundBy(FindBy::NewBlackArea)
            .ShowsPointer(),
        // mutter 3.38 (Debian 11) the same: it takes no socket name, and its private runtime
        // folder's first is wayland-0.
        Entry("mutter338-nested", {"mutter", "--wayland", "--nested", "--no-x11"}, {"mutter"})
            .RunsAs(kNestedWaylandDisplay)
            .ClosedBy(CloseBy::Shortcut)
            .Environment({{"MUTTER_DEBUG_DUMMY_MODE_SPECS", "{size}"}})
            .FoundBy(FindBy::NewBlackArea)
            .ListensOn("wayland-0"),
        // GNOME 49 and later: mutter has no X11 session, nor nested or replacing modes. It runs
        // headless, read and driven through its screen casting and remote desktop interfaces
        // (PipeWire, GStreamer and Python's GObject bindings for the harness's helper), with
        // Xwayland as a GNOME session has it. It draws no title bars, so SDL decorates a Wayland
        // window through libdecor.
        Entry("mutter-headless",
              {"mutter", "--headless", "--wayland", "--virtual-monitor", "{size}",
               "--wayland-display", "{socket}", "--", "{session}"},
              {"mutter", "xwayland", "pipewire", "wireplumber", "gstreamer1.0-pipewire",
               "gstreamer1.0-plugins-base", "gir1.2-gstreamer-1.0", "gir1.2-gst-plugins-base-1.0",
               "python3-gi"})
            .RunsAs(kScreenCastDisplay)
            .ClosedBy(CloseBy::Shortcut)
            .FoundBy(FindBy::NewBlackArea),
        KWinNested("kwin-nested").RunFromACopy(),
        // weston, the reference Wayland compositor, nested in Xvfb: it draws no title bars, so SDL
        // decorates the window through libdecor, as on GNOME.
        WestonNested("weston-nested", {"--backend=x11", "--renderer=pixman"})
            .ClosedBy(CloseBy::TitleBarButton),
        // weston 9 (Debian 11) the same: its X11 backend named by its module, the pixman renderer
        // by a flag of its own. SDL 2.0.14 draws no title bar (it has no libdecor), and weston has
        // no close shortcut: the program is interrupted where it was started.
        WestonNested("weston9-nested", {"--backend=x11-backend.so", "--use-pixman"})
            .ClosedBy(CloseBy::Interrupt),
        // weston 10 (Debian 12) takes the same options. Without a libdecor plugin installed (this
        // system has none) SDL draws no title bar either, so the program is interrupted too.
        WestonNested("weston10-nested", {"--backend=x11-backend.so", "--use-pixman"})
            .ClosedBy(CloseBy::Interrupt),
        // A tiling Wayland compositor, headless, with the pixman renderer; and the same with its
        // output scaled by 2, as on a HiDPI screen.
        Sway("sway").ChangesOutputs(),
        Sway("sway-scale2").ScaledBy(2),
        // Raspberry Pi OS's compositor as its desktop runs it, with Xwayland; its window closed
        // from the task bar, as labwc 0.8 takes no close request through X.
        Entry("labwc-xwayland", {"labwc", "--session", "{session}"},
              {"labwc", "xwayland", "wlrctl"})
            .RunsAs(kXwaylandDisplay)
            .FramesXWindowsItself()
            .ClosedBy(CloseBy::TaskBar)
            .Environment(kWlrootsHeadless),
        // The stacking compositor of Raspberry Pi OS's desktop, with a wallpaper of one colour
        // (nowhere black), as a desktop starts one. It draws the window's title bar; the theme's
        // glyphs there are dark grey, not the black that marks the new window.
        Labwc("labwc"),
        // The same asking its clients to draw their own decorations, as KWin does without a
        // decoration theme: SDL decorates the window through libdecor.
        Labwc("labwc-client")
            .Writes(".config/labwc/rc.xml",
                    "<?xml version=\"1.0\"?>\n<labwc_config><core>"
                    "<decoration>client</decoration></core></labwc_config>\n"),
        // The kiosk compositor of single-window displays. A kiosk runs its one application as
        // cage's; here that stands in for it and stays, and the program joins as a client:
        // cage maximizes every window without a parent alike, so the program's fixed 640 x 480
        // one sits at the output's top left, on black. No user closes it: it ends when the
        // kiosk's service stops. cage starts its Xwayland with it and ends where there is none.
        Wlroots("cage", {"cage", "--", "sleep", "infinity"}, {"cage", "xwayland"})
            .FoundBy(FindBy::KioskCorner)
            .ClosedBy(CloseBy::ServiceStop),
    };
}
