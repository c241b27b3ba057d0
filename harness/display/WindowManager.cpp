// The table of window managers and compositors.
#include "WindowManager.h"

#include "ExecutableCopy.h"

#include <unistd.h>

#include <string>
#include <utility>

namespace {

// An entry under construction: its name, command line and packages, then only what differs from
// the defaults most desktops share, each said by name.
struct Entry : WindowManager {
    Entry(const char* name_, std::vector<std::string> command_, std::vector<std::string> packages_)
    {
        name = name_;
        command = std::move(command_);
        packages = std::move(packages_);
    }
    Entry& RunsAs(const DisplayKind& kind)
    {
        display = &kind;
        return *this;
    }
    Entry& NoSessionBus()
    {
        sessionBus = false;
        return *this;
    }
    Entry& DoesNotComposite()
    {
        composites = false;
        return *this;
    }
    Entry& DoesNotAnnounceItself()
    {
        announcesItself = false;
        return *this;
    }
    Entry& FramesXWindowsItself()
    {
        framesXWindows = false;
        return *this;
    }
    Entry& ClosedBy(CloseBy way)
    {
        close = way;
        return *this;
    }
    // Closed by its own shortcut, these keys pressed together, not Alt+F4.
    Entry& ClosedByShortcut(std::vector<std::string> keys)
    {
        close = CloseBy::Shortcut;
        closeKeys = std::move(keys);
        return *this;
    }
    Entry& Environment(std::vector<std::pair<std::string, std::string>> values)
    {
        env = std::move(values);
        return *this;
    }
    Entry& FindsInRun(std::string file)
    {
        runFiles.push_back(std::move(file));
        return *this;
    }
    Entry& RunFromACopy()
    {
        copyExecutable = true;
        return *this;
    }
    Entry& FoundBy(FindBy way)
    {
        findBy = way;
        return *this;
    }
    Entry& Writes(std::string path, std::string contents)
    {
        files.emplace_back(std::move(path), std::move(contents));
        return *this;
    }
    Entry& ScaledBy(int scale)
    {
        outputScale = scale;
        return *this;
    }
    Entry& GivesTheWindow(int width, int height)
    {
        windowWidth = width;
        windowHeight = height;
        return *this;
    }
    Entry& ChangesOutputs()
    {
        changesOutputs = true;
        return *this;
    }
    Entry& ShowsPointer()
    {
        showsPointer = true;
        return *this;
    }
    Entry& ListensOn(const char* socket)
    {
        socketName = socket;
        return *this;
    }
    Entry& OnServer(const XServerRecipe& recipe)
    {
        server = &recipe;
        return *this;
    }
};

// openbox: it announces itself (_NET_SUPPORTING_WM_CHECK) before it has started whole, and a
// window mapped in between stays unmapped until some other event reaches it (openbox 3.6 reads the
// map request into a queue of its own that its main loop does not look at first), while SDL waits
// for the map: its --startup command, run once it runs, tells.
Entry Openbox(const char* name)
{
    return Entry(name, {"openbox", "--sm-disable", "--startup", "touch {ready}"}, {"openbox"})
        .NoSessionBus()
        .DoesNotComposite();
}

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

const XServerRecipe kXvfb = {"Xvfb",
                             {"Xvfb", "-displayfd", "{displayfd}", "-auth", "{auth}", "-screen",
                              "0", "{width}x{height}x24", "-nolisten", "tcp", "-noreset"},
                             {"xvfb"}};
// Its screen a window of the host's screen size; its depth the host's.
const XServerRecipe kXephyr = {"Xephyr in Xvfb",
                               {"Xephyr", "-displayfd", "{displayfd}", "-auth", "{auth}", "-screen",
                                "{width}x{height}", "-nolisten", "tcp", "-noreset"},
                               {"xserver-xephyr"},
                               &kXvfb};

// The compositors' outputs are kScreenWidth x kScreenHeight, {width} x {height} in their command
// lines ({size} as WIDTHxHEIGHT). (A function's static, so that other static tables may use it.)
const std::vector<WindowManager>& WindowManagers()
{
    static const std::vector<WindowManager> kWindowManagers = {
        // A bare X server, and openbox: neither composites nor needs a session bus.
        Entry("none", {}, {}).NoSessionBus().DoesNotComposite(),
        Openbox("openbox"),
        // openbox on an X server that is a client of another, as in a nested desktop session.
        Openbox("openbox-xephyr").OnServer(kXephyr),
        // A tiling window manager; it floats a window of fixed size, as the program's is. With no
        // configuration it starts no bar, a window it would frame too.
        Entry("i3", {"i3", "-c", "/dev/null"}, {"i3-wm"}).NoSessionBus().DoesNotComposite(),
        // The other tiling window managers, each as its users run it, with the configuration its
        // package brings (awesome's and herbstluftwm's in /etc/xdg, xmonad's built in). A window
        // of fixed size floats at its own size under each but xmonad, which tiles it: it is
        // given 638 x 478, its border of 1 pixel taken from the size it asks for. dwm, xmonad and
        // bspwm draw their borders on the window itself, in no frame; dwm and xmonad take no close
        // request, and a user closes the window with their binding, Alt+Shift+C.
        Entry("awesome", {"awesome"}, {"awesome"}).NoSessionBus().DoesNotComposite(),
        Entry("dwm", {"dwm"}, {"dwm"})
            .NoSessionBus()
            .DoesNotAnnounceItself()
            .DoesNotComposite()
            .FramesXWindowsItself()
            .ClosedByShortcut({"Alt_L", "Shift_L", "c"}),
        Entry("xmonad", {"xmonad"}, {"xmonad"})
            .NoSessionBus()
            .DoesNotAnnounceItself()
            .DoesNotComposite()
            .FramesXWindowsItself()
            .ClosedByShortcut({"Alt_L", "Shift_L", "c"})
            .GivesTheWindow(638, 478),
        // bspwm with its hotkey daemon, sxhkd, which its users run for its bindings, and their
        // configurations as bspwm's guide has a new user copy them from its examples. bspwm runs
        // its configuration, a script, once it has announced itself; the script tells when done.
        Entry("bspwm",
              {"sh", "-c",
               "mkdir -p ~/.config/bspwm ~/.config/sxhkd && "
               "cp /usr/share/doc/bspwm/examples/sxhkdrc ~/.config/sxhkd/ && "
               "cp /usr/share/doc/bspwm/examples/bspwmrc ~/.config/bspwm/ && "
               "echo 'touch {ready}' >> ~/.config/bspwm/bspwmrc || exit 125; sxhkd & exec bspwm"},
              {"bspwm", "sxhkd"})
            .NoSessionBus()
            .DoesNotComposite()
            .FramesXWindowsItself(),
        Entry("herbstluftwm", {"herbstluftwm"}, {"herbstluftwm"}).NoSessionBus().DoesNotComposite(),
        // IceWM as its users run it, with its task bar, a window it frames too, a little after it
        // has announced itself.
        Entry("icewm", {"icewm"}, {"icewm"}).NoSessionBus().DoesNotComposite(),
        // fluxbox as Debian installs it, with feh, the wallpaper setter it recommends: without one,
        // its wallpaper helper (fbsetbg) puts a message window over the screen at its first start.
        Entry("fluxbox", {"fluxbox"}, {"fluxbox", "feh"}).NoSessionBus().DoesNotComposite(),
        // picom, the compositing manager users of the light window managers run beside them, over
        // openbox and over i3: the pixels read are what picom shows. Its users name a backend in
        // their configuration; picom 12 (Debian 13) refuses to start without one, and XRender's
        // needs no GPU.
        Entry("picom-openbox",
              {"sh", "-c",
               "picom --backend xrender & exec openbox --sm-disable --startup 'touch {ready}'"},
              {"openbox", "picom"})
            .NoSessionBus(),
        Entry("picom-i3", {"sh", "-c", "picom --backend xrender & exec i3 -c /dev/null"},
              {"i3-wm", "picom"})
            .NoSessionBus(),
        // The window managers of GNOME, KDE, Cinnamon (Linux Mint), Xfce and MATE on X11, each
        // its desktop's compositing manager too. muffin and marco abort at start without their
        // settings daemons' schemas. muffin 6.6 starts as a Wayland compositor unless the session
        // says X11, as a Cinnamon login on X11 does.
        Entry("mutter", {"mutter", "--x11", "--replace", "--sm-disable"}, {"mutter"}),
        Entry("kwin_x11", {"kwin_x11", "--replace"}, {"kwin-x11"}),
        Entry("muffin", {"muffin", "--replace", "--sm-disable"},
              {"muffin", "cinnamon-settings-daemon"})
            .Environment({{"XDG_SESSION_TYPE", "x11"}}),
        Entry("xfwm4", {"xfwm4", "--replace", "--compositor=on"}, {"xfwm4"}),
        Entry("marco", {"marco", "--replace", "--sm-disable", "--composite"},
              {"marco", "mate-settings-daemon-common"}),
        // Xfce, MATE and LXDE (Raspberry Pi OS Legacy's desktop) as their users run them: the
        // window manager with the desktop's panel beside it, which it frames or docks.
        Entry("xfwm4-panel", {"sh", "-c", "xfce4-panel & exec xfwm4 --replace --compositor=on"},
              {"xfwm4", "xfce4-panel"}),
        Entry("marco-panel",
              {"sh", "-c", "mate-panel & exec marco --replace --sm-disable --composite"},
              {"marco", "mate-settings-daemon-common", "mate-panel"}),
        Entry("lxde", {"sh", "-c", "lxpanel & exec openbox --sm-disable --startup 'touch {ready}'"},
              {"openbox", "lxpanel"})
            .DoesNotComposite(),
        // LXQt (Lubuntu) with the window manager Debian's LXQt brings, xfwm4.
        Entry("lxqt", {"sh", "-c", "lxqt-panel & exec xfwm4 --replace --compositor=on"},
              {"xfwm4", "lxqt-panel"}),
        // Budgie (Ubuntu Budgie) with its panel; budgie-wm is a mutter of its own, which needs the
        // session to say X11, as muffin does. On a new home, budgie-panel crashes once while it
        // makes its first layout (without UPower on a system bus), and Budgie's session starts
        // it again; its plugins need the introspection data budgie-desktop recommends. Its session
        // names the desktop (DesktopNames=Budgie;GNOME), which picks Budgie's settings overrides:
        // mutter 48's own default overlay key, "Super", is none that magpie 0.9 (Debian 13's
        // budgie-wm) can read, and it aborts at start without Budgie's "Super_L".
        Entry(
            "budgie",
            {"sh", "-c", "(budgie-panel || budgie-panel) & exec budgie-wm --replace --sm-disable"},
            {"budgie-core", "gir1.2-budgie-1.0"})
            .Environment({{"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}),
        // UKUI (Ubuntu Kylin) with its panel, whose task bar crashes without UKUI's style
        // settings (qt5-ukui-platformtheme); ukwm needs the session to say X11.
        Entry("ukui", {"sh", "-c", "ukui-panel & exec ukwm --replace --sm-disable"},
              {"ukwm", "ukui-panel", "qt5-ukui-platformtheme"})
            .Environment({{"XDG_SESSION_TYPE", "x11"}}),
        // compiz with the plugins that move, place and frame windows: its decoration plugin starts
        // the GTK window decorator, which draws the frames and their close buttons. (Started with
        // ccp, compiz loads no plugin here from a new home's empty profile.)
        Entry("compiz", {"compiz", "--replace", "decoration", "move", "resize", "place"},
              {"compiz-core", "compiz-plugins", "compiz-gnome"})
            .FramesXWindowsItself(),
        // Enlightenment (Bodhi Linux) as a user has it once its first-start wizard has run: the
        // profile the wizard leaves, standard, with its shelf, named for a new home, where the
        // wizard would cover the screen. Its splash covers the screen after it has announced
        // itself, until it has run its start-up applications: one of them tells. It takes no
        // close request from outside; its users close a window with the frame's button or the
        // profile's shortcut, Ctrl+Alt+X (Alt+F4 there goes to the fourth desktop). Its users
        // run acpid, which Debian's enlightenment recommends: where /proc/acpi shows and acpid's
        // socket does not, it puts an error dialog over the screen 5 s after start. A private run
        // cannot have the system's acpid; given the socket's file, Enlightenment finds no acpid
        // behind it and goes on without its events, no dialog shown. Its canvas renders in a
        // thread of its own, which in 3 of about 520 first starts of Debian 12's 0.25.4 read an
        // image's pixels after the main thread had unmapped them: the crash handler stops that
        // thread ("PAUSE !" in ~/.e-log.log) and the compositor never draws again. EFL's switch
        // ECORE_EVAS_FORCE_SYNC_RENDER renders in the main thread, where that cannot happen.
        Entry("enlightenment",
              {"sh", "-c",
               "mkdir -p ~/.e/e/applications/startup && "
               "printf '[Desktop Entry]\\nType=Application\\nName=ready\\nExec=touch %s\\n' "
               "'{ready}' > ~/.e/ready.desktop && echo ~/.e/ready.desktop > "
               "~/.e/e/applications/startup/.order && exec enlightenment_start"},
              {"enlightenment"})
            .Environment({{"E_CONF_PROFILE", "standard"}, {"ECORE_EVAS_FORCE_SYNC_RENDER", "1"}})
            .FindsInRun("acpid.socket")
            .ClosedByShortcut({"Control_L", "Alt_L", "x"}),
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
        // kiosk's service stops.
        Wlroots("cage", {"cage", "--", "sleep", "infinity"}, {"cage"})
            .FoundBy(FindBy::KioskCorner)
            .ClosedBy(CloseBy::ServiceStop),
    };
    return kWindowManagers;
}

const WindowManager* FindWindowManager(const std::string& name)
{
    for (const auto& entry : WindowManagers()) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<std::string> Packages(const WindowManager& windowManager)
{
    std::vector<std::string> packages = windowManager.packages;
    for (const XServerRecipe* server = windowManager.server; server != nullptr && server != &kXvfb;
         server = server->host) {
        packages.insert(packages.end(), server->packages.begin(), server->packages.end());
    }
    if (windowManager.sessionBus) {
        packages.emplace_back("dbus-daemon");
    }
    return packages;
}

namespace {

// The words with their placeholders ({name}) replaced by the values given and the screen's size.
std::vector<std::string> Filled(std::vector<std::string> words,
                                std::vector<std::pair<std::string, std::string>> values)
{
    const std::string width = std::to_string(kScreenWidth);
    const std::string height = std::to_string(kScreenHeight);
    values.insert(values.end(),
                  {{"width", width}, {"height", height}, {"size", width + "x" + height}});
    for (auto& word : words) {
        for (const auto& [key, value] : values) {
            const std::string placeholder = "{" + key + "}";
            for (auto at = word.find(placeholder); at != std::string::npos;
                 at = word.find(placeholder, at + value.size())) {
                word.replace(at, placeholder.size(), value);
            }
        }
    }
    return words;
}

// The script that makes a /run of the command's own, in its mount namespace (see CommandLine):
// its arguments are the files, "--", and the command.
constexpr const char* kRunOfItsOwn =
    "mount --make-rprivate \"$(findmnt -n -o TARGET -T /run)\" && "
    "mount -t tmpfs -o mode=755 run /run || exit 125; "
    "while [ \"$1\" != -- ]; do : >\"/run/$1\" || exit 125; shift; done; shift; exec \"$@\"";

// The words before a command that runs it with a /run of its own holding these files.
std::vector<std::string> InARunOfItsOwn(const std::vector<std::string>& files)
{
    std::vector<std::string> words = {"unshare"};
    if (geteuid() != 0) {
        words.insert(words.end(), {"--user", "--map-root-user"});
    }
    words.insert(words.end(), {"--mount", "--propagation", "unchanged", "--", "sh", "-c",
                               kRunOfItsOwn, "run-files"});
    words.insert(words.end(), files.begin(), files.end());
    words.emplace_back("--");
    return words;
}

} // namespace

bool CommandLine(const WindowManager& windowManager,
                 const std::vector<std::pair<std::string, std::string>>& values,
                 const std::string& folder, std::vector<std::string>& argv, std::string& error)
{
    argv = Filled(windowManager.command, values);
    if (windowManager.copyExecutable && !CopyExecutableIfRefused(argv.at(0), folder, error)) {
        return false;
    }
    if (windowManager.runFiles.empty()) {
        return true;
    }
    const std::vector<std::string> wrapped = InARunOfItsOwn(windowManager.runFiles);
    argv.insert(argv.begin(), wrapped.begin(), wrapped.end());
    return true;
}

std::vector<std::string> CommandLine(const XServerRecipe& server,
                                     const std::vector<std::pair<std::string, std::string>>& values)
{
    return Filled(server.command, values);
}

std::vector<std::pair<std::string, std::string>> Environment(const WindowManager& windowManager)
{
    std::vector<std::pair<std::string, std::string>> env = windowManager.env;
    for (auto& [name, value] : env) {
        value = Filled({value}, {}).front();
    }
    return env;
}
