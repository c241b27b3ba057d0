// The window managers and compositors the program is run under, as one table of data: how each is
// started, what it needs installed, and what a test may expect of it. A new desktop is one entry
// of its family (X11Desktops.cpp or WaylandCompositors.cpp, which WindowManagers() joins) and, for
// the platform test, its row (an X11 desktop: one line of kX11Desktops in tests/platform_test.cpp,
// a row of every stage of desktops).
#pragma once

#include "DisplayKind.h"
#include "XServerRecipe.h"

#include <string>
#include <utility>
#include <vector>

// How the program's window is found on the display.
enum class FindBy {
    Title,        // asked of the display by its title: through Xlib on X11, sway's IPC
    NewBlackArea, // where the compositor's output turned black since it started (a new window's
                  // undrawn contents), for a compositor that tells no one where its windows are
    KWinScript,   // asked of KWin by its title, through a script run over D-Bus (CKWinScript)
    KioskCorner,  // at the output's top left, where a kiosk compositor puts its one window, at
                  // the program's size, on an output black wherever no window draws: there once
                  // the first pixel drawn in it shows
};

// An entry of the table; the fields after the packages have the defaults most desktops share.
struct WindowManager {
    const char* name; // as tests and the runner's --window-manager name it
    // The command line; {socket} (the Wayland socket's name), {session} (the program a compositor
    // runs as its session), {display} (the X display a compositor nests in), {config} (sway's
    // configuration file) and {ready} (a file an X11 window manager makes once it has started
    // whole, where it announces itself earlier; the session then waits for that file too) are
    // filled in at start, as words or within them (--socket={socket}).
    std::vector<std::string> command;
    // Debian's packages it needs besides its X server's (and D-Bus, for one with a session bus).
    std::vector<std::string> packages;
    const DisplayKind* display = &kX11Display; // where it runs, and the session that drives it
    const XServerRecipe* server = &kXvfb;      // the X server of an X11 entry's display
    bool sessionBus = true; // runs in a D-Bus session of its own, as its desktop has it
    bool composites = true; // is a compositing manager itself
    // Announces itself once it runs (_NET_SUPPORTING_WM_CHECK); xmonad's own configuration does not
    // (EWMH comes with its contributed modules), nor does Debian 11's dwm 6.2: each is taken to run
    // once it takes the root window's map requests.
    bool announcesItself = true;
    // Puts each X window into an X frame of its own, as X11 window managers and mutter's and KWin's
    // Xwayland do; a wlroots compositor draws an Xwayland window's frame itself, compiz leaves the
    // window where it is, its decorator's frame drawn around it, and dwm, xmonad and bspwm draw a
    // border on the window itself.
    bool framesXWindows = true;
    CloseBy close = CloseBy::Request;
    // The keys of its close shortcut, as X names their keysyms, where it is closed by one.
    std::vector<std::string> closeKeys = {"Alt_L", "F4"};
    // Environment of its own ({size} filled in, as in the command line).
    // (The "= {}" of this and the other lists keeps g++'s -Wmissing-field-initializers quiet on the
    // table's entries that leave them out; clang-tidy 17 and later call it redundant.)
    // NOLINTNEXTLINE(readability-redundant-member-init)
    std::vector<std::pair<std::string, std::string>> env = {};
    // Files it looks for in /run, where a daemon its users run makes them and this system may
    // have none: it then runs with a /run of its own that holds only these, empty (CommandLine).
    // NOLINTNEXTLINE(readability-redundant-member-init)
    std::vector<std::string> runFiles = {};
    // Run from a copy of its executable where exec would refuse it: KWin 5's kwin_wayland (Debian
    // 12) carries a file capability, cap_sys_resource, that a container may not grant. KWin 6's,
    // cap_sys_nice, is granted here, and it runs from its own executable (a copy of KWin 6.7 failed
    // to load KWin's own Qt platform plugin).
    bool copyExecutable = false;
    FindBy findBy = FindBy::Title;
    // Files written into its home folder before it starts (wlroots compositors): the path within
    // it, and the contents.
    // NOLINTNEXTLINE(readability-redundant-member-init)
    std::vector<std::pair<std::string, std::string>> files = {};
    // The Wayland socket's name where the compositor takes none on its command line ({socket} is
    // then not in it) and chooses this one itself in its private runtime folder.
    const char* socketName = nullptr;
    // Changes its outputs under the program when asked (CDisplaySession::ChangeOutputs): sway at
    // output scale 1, through its IPC.
    bool changesOutputs = false;
    // Reads its configuration again on SIGHUP, as labwc does (what its --reconfigure sends), with
    // its clients staying; sway is asked to through its IPC instead.
    bool reloadsOnHangup = false;
    // Draws the pointer's cursor into the output the harness reads (wlroots' headless backend,
    // mutter nested in Xvfb), so that the pixels read show where a hand is.
    bool showsPointer = false;
    // The size it gives the program's window, where not the 640 x 480 the program asks for; SDL
    // then scales the picture to the window.
    int windowWidth = 640;
    int windowHeight = 480;
    // sway: the output's scale. Its logical size stays 1024 x 768, so the program's 640 x 480
    // window covers 640 x 480 x scale^2 device pixels.
    int outputScale = 1;
};

// Whether the display tells the followed window's class (WM_CLASS on X, the app_id on Wayland),
// as a dock matches it to its desktop entry by: a window found by its pixels tells nothing.
inline bool TellsWindowClass(const WindowManager& windowManager)
{
    return windowManager.findBy == FindBy::Title || windowManager.findBy == FindBy::KWinScript;
}

// The entry with this name, or nullptr.
const WindowManager* FindWindowManager(const std::string& name);
// Every entry, in the table's order.
const std::vector<WindowManager>& WindowManagers();
// The packages the entry needs: its X server's where it names one other than Xvfb (which every
// display needs), D-Bus's daemon where it has a session bus of its own, and those of the entry
// whose display shows its X server's screen.
std::vector<std::string> Packages(const WindowManager& windowManager);
// The command line to start the entry with: its placeholders ({name}) replaced by the values
// given and the screen's size ({width}, {height}, {size}), and, where the entry says so, its
// executable by a copy in folder. Where it has files in /run, the command runs under unshare: in
// a mount namespace of its own (as a user other than root, in a user namespace too, where it is
// root), the mount /run lies on made private there, so that nothing mounted reaches the system's,
// and a new tmpfs over /run with the files in it. False, with the reason in error, if the copy
// cannot be made.
bool CommandLine(const WindowManager& windowManager,
                 const std::vector<std::pair<std::string, std::string>>& values,
                 const std::string& folder, std::vector<std::string>& argv, std::string& error);
// An X server's command line, its placeholders replaced by the values given and the screen's size.
std::vector<std::string>
CommandLine(const XServerRecipe& server,
            const std::vector<std::pair<std::string, std::string>>& values);
// The entry's own environment, the screen's size filled in as in its command line.
std::vector<std::pair<std::string, std::string>> Environment(const WindowManager& windowManager);
