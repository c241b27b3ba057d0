// The X11 desktops of the window manager table: the bare X server, the stacking and tiling window
// managers, the desktops' own compositing ones, and the desktops with their panels.
#include "WindowManagerEntry.h"

namespace {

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

} // namespace

std::vector<WindowManager> X11Desktops()
{
    return {

        // A bare X server, and openbox: neither composites nor needs a session bus.
        Entry("none", {}, {}).NoSessionBus().DoesNotComposite(),
        Openbox("openbox"),
        // openbox on an X server that is a client of another, as in a nested desktop session.
        Openbox("openbox-xephyr").OnServer(kXephyr),
        // openbox on an X server shown inside a Wayland desktop.
        Openbox("openbox-rootful-xwayland").OnServer(kRootfulXwayland),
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
        // Its socket, which bspc (the script's commands) talks to, is the session's own, not one
        // in /tmp named after the display's number; sxhkd runs its bindings with the user's
        // shell, which a login sets.
        Entry("bspwm",
              {"sh", "-c",
               "export BSPWM_SOCKET=\"$HOME/bspwm-socket\" SHELL=\"${SHELL:-/bin/sh}\" && "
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
    };
}
