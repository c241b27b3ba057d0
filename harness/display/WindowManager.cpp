// The table of window managers and compositors.
#include "WindowManager.h"

#include "CProcess.h"

// The compositors' outputs, and Xvfb's screen, are 1024 x 768: the program's 640 x 480 window fits
// whole with its frame. (A function's static, so that other static tables may use it.)
const std::vector<WindowManager>& WindowManagers()
{
    using Kind = DisplayKind;
    static const std::vector<WindowManager> kWindowManagers = {
        // A bare X server, and openbox: neither composites nor needs a session bus.
        {"none", {}, {}, Kind::X11, false, false},
        {"openbox", {"openbox", "--sm-disable"}, {"openbox"}, Kind::X11, false, false},
        // The window managers of GNOME, KDE, Cinnamon (Linux Mint), Xfce and MATE on X11, each
        // its desktop's compositing manager too. muffin and marco abort at start without their
        // settings daemons' schemas.
        {"mutter", {"mutter", "--x11", "--replace", "--sm-disable"}, {"mutter"}},
        {"kwin_x11", {"kwin_x11", "--replace"}, {"kwin-x11"}},
        {"muffin", {"muffin", "--replace", "--sm-disable"}, {"muffin", "cinnamon-settings-daemon"}},
        {"xfwm4", {"xfwm4", "--replace", "--compositor=on"}, {"xfwm4"}},
        {"marco",
         {"marco", "--replace", "--sm-disable", "--composite"},
         {"marco", "mate-settings-daemon-common"}},
        // GNOME's and KDE's Wayland compositors as a user's session starts them, with Xwayland.
        {"mutter-xwayland",
         {"mutter", "--headless", "--wayland", "--virtual-monitor", "1024x768", "--wayland-display",
          "{socket}", "--", "{session}"},
         {"mutter", "xwayland"},
         Kind::Xwayland},
        {"kwin-xwayland",
         {"kwin_wayland", "--virtual", "--xwayland", "--width", "1024", "--height", "768",
          "--socket", "{socket}", "--exit-with-session", "{session}"},
         {"kwin-wayland", "xwayland"},
         Kind::Xwayland,
         true,
         true,
         CloseBy::Request,
         {},
         true},
        // GNOME's and KDE's compositors nested in Xvfb, without Xwayland. SDL draws no title bar
        // on Wayland without libdecor's plugin, so a user closes the window with Alt+F4. KWin
        // without Plasma's shell shows a black desktop, the colour of an undrawn window, and draws
        // no frame without the Breeze plugin: it is asked where the window is.
        {"mutter-nested",
         {"mutter", "--wayland", "--nested", "--no-x11", "--wayland-display", "{socket}"},
         {"mutter"},
         Kind::NestedWayland,
         true,
         true,
         CloseBy::ShortcutAltF4,
         {{"MUTTER_DEBUG_DUMMY_MODE_SPECS", "1024x768"}},
         false,
         FindBy::NewBlackArea},
        {"kwin-nested",
         {"kwin_wayland", "--x11-display", "{display}", "--socket", "{socket}", "--width", "1024",
          "--height", "768"},
         {"kwin-wayland", "dbus-bin"},
         Kind::NestedWayland,
         true,
         true,
         CloseBy::ShortcutAltF4,
         {},
         true,
         FindBy::KWinScript},
        // A tiling Wayland compositor, headless, with the pixman renderer.
        {"sway",
         {"sway", "--config", "{config}"},
         {"sway", "grim", "jq"},
         Kind::Sway,
         false,
         true,
         CloseBy::Request,
         {{"WLR_BACKENDS", "headless"},
          {"WLR_RENDERER", "pixman"},
          {"WLR_LIBINPUT_NO_DEVICES", "1"}}},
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
    if (windowManager.sessionBus) {
        packages.emplace_back("dbus-daemon");
    }
    return packages;
}

bool CommandLine(const WindowManager& windowManager,
                 const std::vector<std::pair<std::string, std::string>>& values,
                 const std::string& folder, std::vector<std::string>& argv, std::string& error)
{
    argv = windowManager.command;
    for (auto& word : argv) {
        for (const auto& [key, value] : values) {
            if (word == "{" + key + "}") {
                word = value;
            }
        }
    }
    return !windowManager.copyExecutable || CopyExecutable(argv.at(0), folder, error);
}
