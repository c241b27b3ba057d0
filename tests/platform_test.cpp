// The program run for real on the other platforms it claims, each as a user meets it there: the
// Windows build under Wine, the other CPUs' builds under qemu, the native build on this system's
// desktops, against each SDL release built from its source, installed from its package, and on
// each distribution generation's desktops in a chroot of it (every row: docs/platforms.md, "Rows",
// which `platform_test --rows` prints). The same checks for each: its failure line, the window
// "Mandelbrot" 640 x 480 with the beginning of the picture read back exact from the screen, and a
// close from the window manager ending it with status 0; where the display tells it, the window's
// class must match the desktop entry. Each platform's program comes from the environment
// variable its row names, which the stages of scripts/test set; without it that platform's tests
// are skipped. A new desktop is an entry of the window manager table
// (harness/display/X11Desktops.cpp or WaylandCompositors.cpp) and its row below.
#include "CHand.h"
#include "CProcess.h"
#include "CXSession.h"
#include "ExpectedPicture.h"
#include "SeenOnScreen.h"
#include "SessionFiles.h"
#include "StartDisplaySession.h"
#include "WaylandUser.h"
#include "WindowManager.h"

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

namespace {

// One platform the program is run on: which program, started how, on which display, and how much
// of the picture is checked there. The defaults are the native program's on a desktop.
struct Platform {
    std::string name;  // in the test names
    std::string stage; // the scripts/test stage (and CTest label) that runs it
    std::string exeVariable = "MANDELBROT_DESKTOP_EXE"; // names the program, set by the stage
    std::string windowManager = "openbox";              // an entry of the window manager table
    std::vector<std::string> launcher;                  // put before the program's path
    std::vector<std::pair<std::string, std::string>> env;
    const char* newline = "\n"; // how the C library ends the failure line there
    // Until the window appears: kWindowAppearsWithin natively; emulated, starting takes longer
    // (about 5 s under Wine, 2 s under qemu on a quiet machine), so those get 3 minutes.
    std::chrono::seconds windowTimeout = kWindowAppearsWithin;
    // How many times the native program's bounds the drawing gets (kDrawnWithin, kStall):
    // emulated, a present takes up to a hundred times as long.
    int slowdown = 1;
    // Pixels, in reading order, that must be drawn before the frame is read back.
    std::size_t drawn = std::size_t{2} * 640;
    // The desktop entry the window must match, where the program is installed with one (the
    // Windows build and the emulated ones are not) and the display tells the window's class.
    const char* desktopEntry = nullptr;
    // Names a root folder (a system installed in a chroot, where set) that the program runs in,
    // and that holds its desktop entry.
    std::string rootVariable;
    // How the screen shows a colour 0xRRGGBB the program presents, where that is not as it is.
    std::uint32_t (*shownAs)(std::uint32_t rgb) = nullptr;
    // Whether its SDL keeps the window through output changes, where the entry can make them.
    bool survivesOutputChanges = true;
};

// A pass that draws does not stall: natively, more of the picture is drawn at least once a minute,
// however busy the machine (a present takes milliseconds), and the part a row checks (two rows of
// the picture, a few seconds' work on a quiet machine) within 5 minutes; a row's slowdown scales
// both. The window is read once a second.
constexpr std::chrono::minutes kStall{1};
constexpr std::chrono::minutes kDrawnWithin{5};
constexpr std::chrono::seconds kLookEvery{1};

// The native program on a desktop, run by the desktops stage: its window must match the desktop
// entry, where the display tells what a dock would match it by (TellsWindowClass).
Platform Desktop(const std::string& name, const char* windowManager)
{
    Platform row;
    row.name = name;
    row.stage = "desktops";
    row.windowManager = windowManager;
    row.desktopEntry = DESKTOP_ENTRY;
    return row;
}

// The native program on a desktop of another stage, which names the program in exeVariable.
Platform StageDesktop(const char* stage, const char* exeVariable, const std::string& name,
                      const char* windowManager)
{
    Platform row = Desktop(name, windowManager);
    row.stage = stage;
    row.exeVariable = exeVariable;
    return row;
}

// The native program on a Wayland-only desktop (sway, the kiosk cage): neither DISPLAY nor
// SDL_VIDEODRIVER, SDL finds the Wayland display by itself. On sway the window's app_id must match
// the desktop entry. On a scaled output the window must still be 640 x 480 in the desktop's units,
// and each of its pixels an exact block of scale x scale device pixels (the session reads a block
// that is not as one).
Platform WaylandOnly(const std::string& name, const char* windowManager)
{
    return StageDesktop("wayland", "MANDELBROT_WAYLAND_EXE", name, windowManager);
}

// The native program on a distribution generation, run by its stage in a chroot of that Debian
// suite (scripts/lib/generations.sh), with the suite's SDL 2 and desktops.
Platform Generation(const char* stage, const std::string& name, const char* windowManager)
{
    return StageDesktop(stage, "MANDELBROT_GENERATION_EXE", name, windowManager);
}

// Debian 11's SDL 2.0.14 crashes under sway 1.5 while its outputs change (the program ends with
// SIGSEGV, status 139, before the window can be moved to the new output; docs/platforms.md).
Platform Debian11(const std::string& name, const char* windowManager)
{
    Platform row = Generation("debian11", name, windowManager);
    row.survivesOutputChanges = false;
    return row;
}

Platform Debian13(const std::string& name, const char* windowManager)
{
    return Generation("debian13", name, windowManager);
}

Platform Testing(const std::string& name, const char* windowManager)
{
    return Generation("testing", name, windowManager);
}

// An SDL release's fault that the program cannot avoid, where a row meets it: the release, and what
// it does.
struct SdlFault {
    const char* release;
    const char* what;
};
// Where a compositor takes an output away from its clients (its wl_output global), SDL's Wayland
// driver deletes the output's video display, which frees the display's data, and then frees the
// same data itself (Wayland_free_display after SDL_DelVideoDisplay, for any display but the last):
// the program ends with SIGSEGV or SIGABRT, nothing printed. sway 1.10 takes a switched-off output
// away; sway 1.7 keeps it.
const SdlFault kOutputRemovalFaults[] = {
    {"2.30.0",
     "SDL 2.30.0 frees the display of an output that goes away twice (its Wayland driver's "
     "Wayland_free_display; mended in SDL 2.30.5)"},
};

// The fault an SDL release's row meets where an output goes away: the release the stage runs
// (MANDELBROT_SDL_RELEASE, which the sdl-releases and package stages set), or nullptr.
const SdlFault* OutputRemovalFault(const Platform& platform)
{
    const char* release = std::getenv("MANDELBROT_SDL_RELEASE");
    if (platform.stage != "sdl-releases" || release == nullptr) {
        return nullptr;
    }
    for (const SdlFault& fault : kOutputRemovalFaults) {
        if (std::string(fault.release) == release) {
            return &fault;
        }
    }
    return nullptr;
}

// The native program built against an SDL release built from its source (scripts/lib/releases.sh),
// run by the sdl-releases stage once for each release, on this system's desktops.
Platform SdlRelease(const std::string& name, const char* windowManager)
{
    return StageDesktop("sdl-releases", "MANDELBROT_SDL_RELEASE_EXE", name, windowManager);
}

// The program installed from its package, on openbox: its window must match the installed entry.
// The package stage installs it in a system of each generation, a chroot named by
// MANDELBROT_INSTALLED_ROOT, where it runs (as root, as chroot needs) on this system's display.
Platform Installed()
{
    Platform row = Desktop("Installed", "openbox");
    row.stage = "installed";
    row.exeVariable = "MANDELBROT_INSTALLED_EXE";
    row.desktopEntry = "/usr/share/applications/mandelbrot.desktop";
    row.rootVariable = "MANDELBROT_INSTALLED_ROOT";
    return row;
}

// The Windows build under Wine on openbox: no debug output, no offer to install Mono or Gecko
// into a new prefix; standard output is in text mode on Windows.
Platform Windows()
{
    Platform row;
    row.name = "Windows";
    row.stage = "windows";
    row.exeVariable = "MANDELBROT_WINDOWS_EXE";
    row.launcher = {"wine"};
    row.env = {{"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    row.newline = "\r\n";
    row.windowTimeout = std::chrono::minutes(3);
    row.slowdown = 3;
    return row;
}

// A big-endian program under qemu on this x86-64 Xvfb: the way from its OpenGL driver to the
// screen swaps the four bytes of each pixel once more, so the screen shows green as red, red as
// green, and the alpha (always 255) as blue. (SDL's own read-back, tests/readback_test.cpp, sees
// the colours right.) Red and green are both the escape count, so the picture is still checked
// in full.
std::uint32_t SwappedOnScreen(std::uint32_t rgb)
{
    const std::uint32_t red = (rgb >> 16) & 0xFF;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    return green << 16 | red << 8 | 0xFF;
}

// A Linux build for another CPU under qemu on openbox, run by the stage named after the CPU
// ("Arm64": arm64, MANDELBROT_ARM64_EXE), with Debian's libraries for it: multiarch packages (no
// binfmt, no -L: the loader comes from there too), or a sysroot named by QEMU_LD_PREFIX. Starting
// and presenting take much longer emulated (3 minutes for the window).
Platform Emulated(const char* name, const char* qemu, std::size_t drawn,
                  std::uint32_t (*shownAs)(std::uint32_t rgb) = nullptr)
{
    Platform row;
    row.name = name;
    row.stage = name;
    std::transform(row.stage.begin(), row.stage.end(), row.stage.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    row.exeVariable = "MANDELBROT_" + row.stage + "_EXE";
    std::transform(row.exeVariable.begin(), row.exeVariable.end(), row.exeVariable.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    row.launcher = {qemu};
    row.windowTimeout = std::chrono::minutes(3);
    row.slowdown = 6;
    row.drawn = drawn;
    row.shownAs = shownAs;
    return row;
}

// The X11 desktops, each a row of every stage that runs this system's or a generation's desktops:
// the row's name (after the stage's prefix), its window manager, and what the row stands for. Each
// of GNOME's, KDE's, Cinnamon's (Linux Mint), Xfce's and MATE's window managers composites, so the
// pixels read back are what the compositor shows; the desktops with their panels run as their
// users run them.
enum class Kind {
    Bare,  // a window manager that treats SDL's window its own way: the SDL releases run under it
    Panel, // a whole desktop, with its panel or task bar beside the window manager
    // a window manager that treats SDL's window as another bare one does (a tiling one that
    // floats the window at its own size, as i3 does), which the SDL releases leave out too
    LikeAnother,
};
struct X11Desktop {
    const char* name;
    const char* windowManager;
    Kind kind = Kind::Bare;
};
const X11Desktop kX11Desktops[] = {
    {"Openbox", "openbox"},
    {"GnomeX11", "mutter"},
    {"KdeX11", "kwin_x11"},
    {"CinnamonX11", "muffin"},
    {"XfceX11", "xfwm4"},
    {"MateX11", "marco"},
    {"IceWmX11", "icewm", Kind::Panel},
    {"XfcePanelX11", "xfwm4-panel", Kind::Panel},
    {"MatePanelX11", "marco-panel", Kind::Panel},
    {"LxdeX11", "lxde", Kind::Panel},
    {"FluxboxX11", "fluxbox"},
    {"PicomOpenboxX11", "picom-openbox"},
    {"PicomI3X11", "picom-i3"},
    {"LxqtX11", "lxqt", Kind::Panel},
    {"BudgieX11", "budgie", Kind::Panel},
    {"UkuiX11", "ukui", Kind::Panel},
    {"CompizX11", "compiz"},
    {"AwesomeX11", "awesome", Kind::LikeAnother},
    {"DwmX11", "dwm", Kind::LikeAnother},
    {"XmonadX11", "xmonad"},
    {"BspwmX11", "bspwm", Kind::LikeAnother},
    {"HerbstluftwmX11", "herbstluftwm", Kind::LikeAnother},
    {"EnlightenmentX11", "enlightenment", Kind::Panel},
};

// Appends a stage's rows of the X11 desktops, named with its prefix, less those it leaves out (and
// all but the bare window managers, where it takes those only).
enum class Desktops { All, BareOnly };
void AddX11Desktops(std::vector<Platform>& rows, const std::string& prefix,
                    Platform (*row)(const std::string& name, const char* windowManager),
                    const std::vector<std::string>& except = {}, Desktops which = Desktops::All)
{
    for (const X11Desktop& desktop : kX11Desktops) {
        if (std::find(except.begin(), except.end(), desktop.name) == except.end() &&
            (which == Desktops::All || desktop.kind == Kind::Bare)) {
            rows.push_back(row(prefix + desktop.name, desktop.windowManager));
        }
    }
}

// The row drawn with Mesa's softpipe instead of llvmpipe, where llvmpipe costs the emulated CPU
// more (docs/platforms.md, "Emulated CPUs").
Platform Softpipe(Platform row)
{
    row.env.emplace_back("GALLIUM_DRIVER", "softpipe");
    return row;
}

void Append(std::vector<Platform>& rows, std::initializer_list<Platform> more)
{
    rows.insert(rows.end(), more);
}

std::vector<Platform> AllPlatforms()
{
    std::vector<Platform> rows = {
        Windows(),
        // Emulated, a present takes many times as long (docs/platforms.md, "Emulated CPUs"), so
        // the qemu rows check the first 160 pixels: the first row's colour changes at column 143,
        // so they show both of its colours. (The picture's arithmetic on each CPU is checked pixel
        // by pixel without a window, and its colours through SDL's read-back.)
        Emulated("Arm64", "qemu-aarch64", 160),
        Emulated("I386", "qemu-i386", 160),
        Softpipe(Emulated("Armhf", "qemu-arm", 160)),
        Emulated("S390x", "qemu-s390x", 160, SwappedOnScreen),
        WaylandOnly("Wayland", "sway"),
        WaylandOnly("WaylandScale2", "sway-scale2"),
        WaylandOnly("WaylandCage", "cage"),
        Installed(),
    };
    AddX11Desktops(rows, "", Desktop);
    // GNOME and KDE on Wayland, as they start a user's session: the compositor runs Xwayland and
    // sets DISPLAY beside WAYLAND_DISPLAY, and SDL 2 prefers X11 whenever DISPLAY is set. The
    // screen cannot be read through rootless Xwayland: the pixels are the window's own. Then the
    // same without Xwayland (only WAYLAND_DISPLAY): SDL uses its Wayland driver. The compositor is
    // nested in Xvfb so that its output can be read; the window has no title bar (SDL draws none
    // without libdecor's plugin) and is closed with Alt+F4.
    // openbox on Xephyr nested in Xvfb, as in a nested desktop session, and on rootful Xwayland
    // shown in headless sway, an X desktop inside a Wayland one: the pixels read are that X
    // server's own screen.
    Append(rows, {
                     Desktop("XephyrOpenbox", "openbox-xephyr"),
                     Desktop("RootfulXwaylandOpenbox", "openbox-rootful-xwayland"),
                     Desktop("GnomeWayland", "mutter-xwayland"),
                     Desktop("KdeWayland", "kwin-xwayland"),
                     Desktop("GnomeWaylandNative", "mutter-nested"),
                     Desktop("KdeWaylandNative", "kwin-nested"),
                 });
    // The SDL releases, each built here from its source, on this system's desktops: the X11 ones
    // bare (the panels' rows are about the desktops, not SDL, and those like another's tell no
    // more), Wayland's without Xwayland.
    AddX11Desktops(rows, "Release", SdlRelease, {}, Desktops::BareOnly);
    Append(rows, {
                     SdlRelease("ReleaseGnomeWaylandNative", "mutter-nested"),
                     SdlRelease("ReleaseKdeWaylandNative", "kwin-nested"),
                     SdlRelease("ReleaseWeston", "weston10-nested"),
                     SdlRelease("ReleaseSway", "sway"),
                     SdlRelease("ReleaseSwayScale2", "sway-scale2"),
                 });
    // Debian testing (sdl2-compat over SDL 3): GNOME 49 has no X11 session, i3 stands for the
    // tiling window managers; its Budgie runs on labwc, with no X11 window manager of its own, and
    // its UKUI is UKUI 4, whose session runs KWin, and whose panel (Qt 6, with no
    // qt5-ukui-platformtheme) crashes at start under ukwm. Its Wayland compositors have a
    // desktop's libdecor plugin installed; labwc runs as Raspberry Pi OS runs it (with Xwayland,
    // where SDL 3 opens an X window), bare and asking clients to draw their own decorations.
    AddX11Desktops(rows, "Testing", Testing, {"GnomeX11", "BudgieX11", "UkuiX11"});
    Append(rows, {
                     Testing("TestingI3", "i3"),
                     Testing("TestingGnomeWayland", "mutter-headless"),
                     Testing("TestingKdeWaylandNative", "kwin-nested"),
                     Testing("TestingWeston", "weston-nested"),
                     Testing("TestingSway", "sway"),
                     Testing("TestingSwayScale2", "sway-scale2"),
                     Testing("TestingLabwc", "labwc"),
                     Testing("TestingLabwcXwayland", "labwc-xwayland"),
                     Testing("TestingLabwcClientDecorations", "labwc-client"),
                     Testing("TestingCage", "cage"),
                 });
    // Debian 13, today's stable (the real SDL 2.32): GNOME and KDE on Wayland as their sessions
    // start them and without Xwayland, labwc as testing has it, with a desktop's libdecor plugin.
    // Debian 13 has UKUI's window manager but not its panel.
    AddX11Desktops(rows, "Debian13", Debian13, {"UkuiX11"});
    Append(rows, {
                     Debian13("Debian13GnomeWayland", "mutter-xwayland"),
                     Debian13("Debian13GnomeWaylandNative", "mutter-nested"),
                     Debian13("Debian13KdeWayland", "kwin-xwayland"),
                     Debian13("Debian13KdeWaylandNative", "kwin-nested"),
                     Debian13("Debian13Labwc", "labwc"),
                     Debian13("Debian13LabwcXwayland", "labwc-xwayland"),
                     Debian13("Debian13LabwcClientDecorations", "labwc-client"),
                     Debian13("Debian13Sway", "sway"),
                     Debian13("Debian13SwayScale2", "sway-scale2"),
                     Debian13("Debian13Weston", "weston-nested"),
                     Debian13("Debian13Cage", "cage"),
                 });
    // Debian 11: SDL 2.0.14, the oldest SDL the program supports. It has no libdecor: a window on
    // a compositor that draws no title bars has none. It has no cage.
    AddX11Desktops(rows, "Debian11", Debian11);
    Append(rows, {
                     Debian11("Debian11GnomeWaylandNative", "mutter338-nested"),
                     Debian11("Debian11Sway", "sway"),
                     Debian11("Debian11SwayScale2", "sway-scale2"),
                     Debian11("Debian11Weston", "weston9-nested"),
                 });
    return rows;
}

const std::vector<Platform> kPlatforms = AllPlatforms();

// The rows of the stage named in MANDELBROT_PLATFORM_STAGE (which CTest sets), or every row.
std::vector<Platform> RowsOfStage(bool (*keep)(const Platform&))
{
    const char* stage = std::getenv("MANDELBROT_PLATFORM_STAGE");
    std::vector<Platform> rows;
    for (const Platform& row : kPlatforms) {
        if ((stage == nullptr || *stage == '\0' || row.stage == stage) && keep(row)) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Whether the program is an X client there: on X11, or through Xwayland where DISPLAY is set.
bool IsXClient(const Platform& platform)
{
    const WindowManager* entry = FindWindowManager(platform.windowManager);
    return entry != nullptr && entry->display->xClient;
}

// Whether the window's class is checked there: the program is installed with a desktop entry, and
// the display tells the class.
bool ChecksWindowClass(const Platform& platform)
{
    const WindowManager* entry = FindWindowManager(platform.windowManager);
    return platform.desktopEntry != nullptr && entry != nullptr && TellsWindowClass(*entry);
}

// What the program printed and the display logged, for a failure message.
std::string WhatTheyDid(CProcess& program, CDisplaySession& session)
{
    return "stdout: " + program.Output() + "\nstderr: " + program.Errors() + "\n" + session.Logs();
}

// For a program still running where it should have ended: the screen, what the program and every
// process started wait in, and what they printed and logged.
std::string WhyItRuns(CProcess& program, CDisplaySession& session)
{
    return WhatTheDisplayShowed(session) + program.Activity() +
           "the stacks of the processes started, before any ends:\n" + StacksOfDescendants() +
           WhatTheyDid(program, session);
}

// Test names and failure messages show the platform by its name.
void PrintTo(const Platform& platform, std::ostream* out)
{
    *out << platform.name;
}

// The value of key in a desktop entry's main group, or "" if it has none.
std::string DesktopEntryValue(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return "";
}

// The picture as a platform's screen shows it, and its black. Where the window manager gives the
// window another size than the picture's, SDL scales the picture to it: each pixel of the window
// shows the picture's pixel under its centre.
struct ShownPicture {
    CImage picture;
    std::uint32_t black = 0;
    // The pixels of the window, in reading order, that show the picture's first count pixels
    // (count itself where the window is the picture's size).
    [[nodiscard]] std::size_t Showing(std::size_t count) const
    {
        std::size_t shown = 0;
        while (shown < picture.rgb.size() && source[shown] < count) {
            ++shown;
        }
        return shown;
    }
    std::vector<std::size_t> source; // the picture's pixel each pixel of the window shows
};

// The picture's column or row (of size) under the centre of the window's one at (of scaled).
int SourceOf(int at, int scaled, int size)
{
    return static_cast<int>((2LL * at + 1) * size / (2LL * scaled));
}

ShownPicture PictureAsShown(const Platform& platform)
{
    const CImage full = ExpectedPicture();
    const WindowManager* entry = FindWindowManager(platform.windowManager);
    ShownPicture shown;
    shown.picture.width = entry != nullptr ? entry->windowWidth : full.width;
    shown.picture.height = entry != nullptr ? entry->windowHeight : full.height;
    for (int row = 0; row < shown.picture.height; ++row) {
        for (int col = 0; col < shown.picture.width; ++col) {
            const auto at =
                static_cast<std::size_t>(SourceOf(row, shown.picture.height, full.height)) *
                    static_cast<std::size_t>(full.width) +
                static_cast<std::size_t>(SourceOf(col, shown.picture.width, full.width));
            shown.source.push_back(at);
            shown.picture.rgb.push_back(full.rgb[at]);
        }
    }
    if (platform.shownAs != nullptr) {
        for (auto& rgb : shown.picture.rgb) {
            rgb = platform.shownAs(rgb);
        }
        shown.black = platform.shownAs(0);
    }
    return shown;
}

// Waits until the window shows the picture's pixel `last` (in reading order; one outside the set,
// never black), so that every pixel before it has been drawn too. Bounded however the window
// behaves: the pixels drawn must grow at least every kStall and reach `last` within kDrawnWithin
// (times the row's slowdown); a window of another size than 640 x 480 (SDL may replace its first
// one while it sets up) must not stay so for kStall. A wait that runs out says what it saw last:
// the pixels drawn and how many of them are wrong, the rate, the window's size, the program's
// output and the display's logs.
::testing::AssertionResult DrawnUpTo(CDisplaySession& session, CProcess& program,
                                     const Platform& platform, const ShownPicture& shown,
                                     std::size_t last)
{
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto deadline = started + kDrawnWithin * platform.slowdown;
    const auto stall = kStall * platform.slowdown;
    auto looked = started;
    auto progressed = started;
    auto sized = started;
    DrawnPart seen;
    CImage frame;
    // The window's pixel that shows the picture's `last`, and the window's size.
    const std::size_t at = shown.Showing(last + 1) - 1;
    const int width = shown.picture.width;
    const int height = shown.picture.height;
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    const auto saw = [&](const char* what) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
        const auto active =
            std::chrono::duration_cast<std::chrono::seconds>(progressed - started).count();
        return ::testing::AssertionFailure()
               << what << " after " << seconds << " s: " << seen.drawn << " of " << at + 1
               << " pixels drawn, the last of them at " << active << " s, " << seen.wrong
               << " of them wrong; the window " << frame.width << " x " << frame.height << "\n"
               << (frame.rgb.empty() ? "" : WhatWasSeen(session, frame, shown.picture, shown.black))
               << WhatTheyDid(program, session);
    };
    std::uint32_t rgb = 0;
    while (!session.ReadPixel(static_cast<int>(at % static_cast<std::size_t>(width)),
                              static_cast<int>(at / static_cast<std::size_t>(width)), rgb) ||
           rgb != shown.picture.rgb[at]) {
        if (!program.Running()) {
            return saw("the program ended");
        }
        const auto now = Clock::now();
        if (now - looked >= kLookEvery) {
            looked = now;
            const bool read = session.ReadPixels(frame);
            if (!read || (frame.width == width && frame.height == height)) {
                sized = now;
            }
            if (now - sized >= stall) {
                return saw(("the window is not " + size).c_str());
            }
            // Progress is more of the picture drawn: a window that only changes (flickers, is
            // replaced, shows something else) does not count.
            const DrawnPart part =
                read ? CompareDrawnPart(frame, shown.picture, shown.black) : DrawnPart{};
            if (read && part.drawn != seen.drawn) {
                progressed = now;
                seen = part;
            }
            if (now - progressed >= stall) {
                return saw("the pass stopped");
            }
            if (now >= deadline) {
                return saw("the pass is too slow");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionSuccess();
}

// Reads the window until it shows the picture's first `drawn` pixels exactly, for up to 10 s (a
// compositor repaints many times a second); false if it does not, shot holding the last read.
bool ShowsExactly(CDisplaySession& session, const ShownPicture& shown, std::size_t drawn,
                  CImage& shot)
{
    const auto exact = [&] {
        if (!session.ReadPixels(shot)) {
            return false;
        }
        const DrawnPart part = CompareDrawnPart(shot, shown.picture, shown.black);
        return part.drawn >= drawn && part.wrong == 0U;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!exact()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The pixels up to the end of the row after the one the program draws now: counted from a drawn
// part read exact, or else (a screen the compositor has not repainted yet may show anything)
// from `before`, which was drawn.
std::size_t RowAfterTheDrawn(CDisplaySession& session, const ShownPicture& shown,
                             std::size_t before)
{
    CImage now;
    const DrawnPart part = session.ReadPixels(now)
                               ? CompareDrawnPart(now, shown.picture, shown.black)
                               : DrawnPart{before, 1};
    const std::size_t reached = part.wrong == 0U ? part.drawn : before;
    return std::min(shown.picture.rgb.size(), (reached / 640 + 2) * 640);
}

// The row's program, started as the row starts it: its launcher (Wine, qemu), the root folder it
// runs in, and its environment.
class RowProgram : public ::testing::TestWithParam<Platform> {
protected:
    void SetUp() override
    {
        const char* value = std::getenv(GetParam().exeVariable.c_str());
        if (value == nullptr || *value == '\0') {
            GTEST_SKIP() << GetParam().exeVariable << " is not set (scripts/test sets it)";
        }
        exe = value;
        const std::string& rootVariable = GetParam().rootVariable;
        const char* rootValue = rootVariable.empty() ? nullptr : std::getenv(rootVariable.c_str());
        if (rootValue != nullptr && *rootValue != '\0') {
            root = rootValue;
        }
        std::string error;
        ASSERT_TRUE(Prepare(error)) << error;
    }

    // What the program needs before it starts (a display, a home); false and why if it failed.
    virtual bool Prepare(std::string& error) = 0;

    void TearDown() override
    {
        if (!exe.empty() && GetParam().launcher == std::vector<std::string>{"wine"}) {
            // Wine keeps a server per prefix for a while after its last program; end it now.
            CProcess server;
            CProcess::Options options;
            options.out = CProcess::Stream::Null;
            options.err = CProcess::Stream::Null;
            if (server.Start({"wineserver", "-k"}, options)) {
                server.Wait(std::chrono::seconds(30));
            }
        }
    }

    // Starts the program with env (a display's, or a home's), then the row's, then extra.
    bool Launch(CProcess& program, std::vector<std::pair<std::string, std::string>> env,
                const std::vector<std::pair<std::string, std::string>>& extra)
    {
        CProcess::Options options;
        options.env = std::move(env);
        options.env.insert(options.env.end(), GetParam().env.begin(), GetParam().env.end());
        options.env.insert(options.env.end(), extra.begin(), extra.end());
        options.out = CProcess::Stream::Capture;
        options.err = CProcess::Stream::Capture;
        std::vector<std::string> argv = GetParam().launcher;
        if (!root.empty()) {
            argv.insert(argv.end(), {"chroot", root});
        }
        argv.push_back(exe);
        return program.Start(argv, options);
    }

    std::string exe;
    std::string root; // the root folder the program runs in, or "" for this system's
};

// A start that fails needs no display: with a video driver that does not exist, SDL gives up
// before it looks for one. So none is started; the program runs in a home of its own.
class FailedStart : public RowProgram {
protected:
    bool Prepare(std::string& error) override
    {
        return MakePrivateFolder("failed-start", home, error);
    }

    void TearDown() override
    {
        RowProgram::TearDown();
        RemovePrivateFolder(home);
    }

    std::string home;
};

// The row's program on the row's desktop, started for each test.
class OtherPlatform : public RowProgram {
protected:
    bool Prepare(std::string& error) override
    {
        session = StartDisplaySession(GetParam().windowManager, error);
        return session != nullptr;
    }

    bool Launch(CProcess& program, const std::vector<std::pair<std::string, std::string>>& extra)
    {
        return RowProgram::Launch(program, session->ClientEnvironment(), extra);
    }

    // Whether the program's window appears within the row's time; if not, what the program and
    // the display did meanwhile.
    ::testing::AssertionResult WindowAppears(CProcess& program)
    {
        if (session->WaitForWindow("Mandelbrot", GetParam().windowTimeout, &program)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no window titled \"Mandelbrot\" within "
                                             << GetParam().windowTimeout.count() << " s\n"
                                             << WhyItRuns(program, *session);
    }

    // The desktop entry the window must match, in the root folder the program runs in.
    [[nodiscard]] std::string DesktopEntry() const { return root + GetParam().desktopEntry; }

    std::unique_ptr<CDisplaySession> session;
};

} // namespace

TEST_P(FailedStart, FailedInitPrintsItsLineOnStdoutAndExitsWithOne)
{
    CProcess program;
    ASSERT_TRUE(Launch(program, HomeEnvironment(home), {{"SDL_VIDEODRIVER", "bogus"}}));
    const auto status = program.Wait(std::chrono::minutes(3));
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 1) << program.Errors();
    EXPECT_EQ(program.Output(),
              std::string("Error in CSDL::Init : bogus not available") + GetParam().newline)
        << "stderr: " << program.Errors();
}

// The window appears and shows the picture's beginning, exact, and a close through the window
// manager ends the program with status 0. A whole pass takes 20 minutes under Wine and hours
// under qemu, so the first pixels stand for it.
TEST_P(OtherPlatform, DrawsTheBeginningAndEndsOnAClose)
{
    const Platform& platform = GetParam();
    CProcess program;
    ASSERT_TRUE(Launch(program, {}));
    ASSERT_TRUE(WindowAppears(program));
    const ShownPicture shown = PictureAsShown(platform);
    const CImage& picture = shown.picture;
    const std::uint32_t black = shown.black;
    // The last pixel of the part to check is outside the set (never black): once it shows its
    // colour, everything before it has been drawn.
    ASSERT_TRUE(DrawnUpTo(*session, program, platform, shown, platform.drawn - 1));
    // Checked once the program draws: SDL replaces its first window when it sets up OpenGL, so
    // the window found first may be gone a moment later (under qemu that moment is long).
    int width = 0;
    int height = 0;
    ASSERT_TRUE(session->WindowSize(width, height));
    const WindowManager* entry = FindWindowManager(platform.windowManager);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(width, entry->windowWidth);
    EXPECT_EQ(height, entry->windowHeight);
    if (ChecksWindowClass(platform)) {
        // A dock or task bar finds the entry by the window's class: the entry's StartupWMClass,
        // and its file name (Wayland's rule).
        std::string windowClass;
        ASSERT_TRUE(session->WindowClass(windowClass));
        EXPECT_EQ(windowClass, DesktopEntryValue(DesktopEntry(), "StartupWMClass"));
        EXPECT_EQ(windowClass + ".desktop",
                  std::filesystem::path(platform.desktopEntry).filename().string());
        EXPECT_EQ(DesktopEntryValue(DesktopEntry(), "Exec"),
                  std::filesystem::path(exe).filename().string());
    }
    // A compositor shows a frame at its next repaint, a little after the window has it, and may
    // still be fading a new window in (Enlightenment 0.27's, which shows it dimmed at first): read
    // the screen until it shows that much exactly (within 5 s: it repaints many times a second).
    CImage shot;
    const auto repainted = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const auto showsIt = [&] {
        const DrawnPart part = CompareDrawnPart(shot, picture, black);
        return part.drawn >= shown.Showing(platform.drawn) && part.wrong == 0U;
    };
    while (session->ReadPixels(shot) && !showsIt() &&
           std::chrono::steady_clock::now() < repainted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(shot.rgb.empty()) << "the window could not be read";

    // The window opened once: SDL did not replace it when it set up its renderer, so the desktop
    // did not show it open twice. (Seen on X, where the window manager frames each new window.)
    std::string framed;
    const int managed = session->WindowsManaged(program.Pid(), &framed);
    if (managed >= 0) {
        EXPECT_EQ(managed, 1) << "the program's windows the window manager took on: " << framed;
    }

    if (entry->close == CloseBy::Interrupt) {
        kill(program.Pid(), SIGINT);
    } else {
        session->RequestClose();
    }
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request\n"
                                    << WhyItRuns(program, *session);
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");

    // One presented frame: the pixels up to the last one drawn match the picture, the rest black.
    const DrawnPart part = CompareDrawnPart(shot, picture, black);
    EXPECT_GE(part.drawn, shown.Showing(platform.drawn));
    EXPECT_TRUE(part.wrong == 0U) << WhatWasSeen(*session, shot, picture, black);
    std::printf("read back %zu pixels from the %s program's window, %zu of them different from "
                "the expected picture\n",
                part.drawn, platform.name.c_str(), part.wrong);
}

// The display server going away mid-pass is a failure, not a close: the program ends with its own
// line and status 1. On Wayland SDL reports it with the same quit event a close brings, so the
// program must tell the two apart itself; on X, Xlib would end the process with a line of its own.
using LostDisplay = OtherPlatform;

TEST_P(LostDisplay, EndsThePassWithItsLineAndStatusOne)
{
    CProcess program;
    ASSERT_TRUE(Launch(program, {}));
    ASSERT_TRUE(WindowAppears(program));
    // Mid-pass: the first 64 pixels shown, the pass going on. (Every pixel drawn before the kill
    // costs the row a present; the drawing itself is DrawsTheBeginningAndEndsOnAClose's.)
    ASSERT_TRUE(DrawnUpTo(*session, program, GetParam(), PictureAsShown(GetParam()), 63));
    ASSERT_TRUE(session->KillServer());
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end when its display went away";
    EXPECT_EQ(*status, 1) << "stderr: " << program.Errors();
    // The reason is the connection's own error: a reset or a broken pipe, as the socket saw it.
    // An X client (on X11, or through Xwayland) loses its X display, the others their Wayland one.
    const std::string line = program.Output();
    const std::string start = std::string("Error in CSDL::PollEvent : The connection to the ") +
                              (IsXClient(GetParam()) ? "X" : "Wayland") + " display was lost (";
    const std::string end = std::string(")") + GetParam().newline;
    EXPECT_TRUE(line.rfind(start, 0) == 0 && line.size() > start.size() + end.size() &&
                line.compare(line.size() - end.size(), end.size(), end) == 0 &&
                line.find('\n') == line.size() - 1)
        << "stdout: " << line << "\nstderr: " << program.Errors();
}

// A user docks a laptop or plugs in a screen while the picture draws (see
// CDisplaySession::ChangeOutputs): afterwards the window is 640 x 480 again, every pixel drawn is
// exact, the pass goes on, and a close still ends the program with 0.
using DisplayChanges = OtherPlatform;

TEST_P(DisplayChanges, KeepThePictureAndTheClose)
{
    CProcess program;
    ASSERT_TRUE(Launch(program, {}));
    ASSERT_TRUE(WindowAppears(program));
    const ShownPicture shown = PictureAsShown(GetParam());
    const CImage& picture = shown.picture;
    // Once the first row is drawn; afterwards, until row 10 is, rows the program draws after the
    // changes (it draws about a row a second).
    ASSERT_TRUE(DrawnUpTo(*session, program, GetParam(), shown, 639)) << "before the changes";
    // Where the row's SDL does not survive an output taken away, the first output is kept on
    // (OutputRemovalFault, and the row's test of it below).
    const auto first = OutputRemovalFault(GetParam()) != nullptr
                           ? CDisplaySession::FirstOutput::Kept
                           : CDisplaySession::FirstOutput::SwitchedOffAndOn;
    std::string error;
    ASSERT_TRUE(session->ChangeOutputs(error, first))
        << error << "\nthe program "
        << (program.Running()
                ? std::string("runs")
                : "has ended with status " + std::to_string(program.Status().value_or(-1)))
        << "; " << WhatTheyDid(program, *session);
    ASSERT_TRUE(DrawnUpTo(*session, program, GetParam(), shown, 10 * 640 + 639))
        << "after the changes";
    int width = 0;
    int height = 0;
    ASSERT_TRUE(session->WindowSize(width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    CImage shot;
    ASSERT_TRUE(session->ReadPixels(shot));
    session->RequestClose();
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request\n"
                                    << WhyItRuns(program, *session);
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");
    const DrawnPart part = CompareDrawnPart(shot, picture);
    EXPECT_GE(part.drawn, 11U * 640U);
    EXPECT_TRUE(part.wrong == 0U) << WhatWasSeen(*session, shot, picture);
}

// The compositor reloads its configuration while the program draws, and once it has drawn the
// whole picture (a row presented at a time, through present_per_row): the drawn part stays exact,
// the pass goes on (or the finished picture is whole), and a close still ends the program with 0.
// A window found where the output turned black can be found only before it draws: the whole
// picture is drawn first only where the session finds the window by its title (sway).
using ConfigurationReload = OtherPlatform;

TEST_P(ConfigurationReload, KeepsThePictureAndTheClose)
{
    const WindowManager* entry = FindWindowManager(GetParam().windowManager);
    ASSERT_NE(entry, nullptr);
    for (const bool afterThePass : {false, true}) {
        if (afterThePass && entry->findBy != FindBy::Title) {
            break;
        }
        SCOPED_TRACE(afterThePass ? "after the pass" : "while it draws");
        if (afterThePass) {
            std::string error;
            session = StartDisplaySession(GetParam().windowManager, error);
            ASSERT_NE(session, nullptr) << error;
        }
        CProcess program;
        ASSERT_TRUE(
            Launch(program,
                   afterThePass
                       ? std::vector<std::pair<std::string, std::string>>{{"LD_PRELOAD",
                                                                           PRESENT_PER_ROW_PRELOAD}}
                       : std::vector<std::pair<std::string, std::string>>{}));
        ASSERT_TRUE(WindowAppears(program));
        const ShownPicture shown = PictureAsShown(GetParam());
        const std::size_t whole = shown.picture.rgb.size();
        ASSERT_TRUE(DrawnUpTo(*session, program, GetParam(), shown, afterThePass ? whole - 1 : 639))
            << "before the reload";
        std::string error;
        ASSERT_TRUE(session->ReloadConfiguration(error)) << error;
        // While it draws: the row after the one it draws once the compositor has reloaded.
        const std::size_t drawn = afterThePass ? whole : RowAfterTheDrawn(*session, shown, 640);
        ASSERT_TRUE(DrawnUpTo(*session, program, GetParam(), shown, drawn - 1))
            << "after the reload";
        CImage shot;
        ASSERT_TRUE(ShowsExactly(*session, shown, drawn, shot))
            << WhatWasSeen(*session, shot, shown.picture, shown.black)
            << WhatTheyDid(program, *session);
        session->RequestClose();
        const auto status = program.Wait(std::chrono::seconds(30));
        ASSERT_TRUE(status.has_value()) << "the program did not end after the close request\n"
                                        << WhyItRuns(program, *session);
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(program.Output(), "");
    }
}

// The first output switched off and on under an SDL with a fault there (OutputRemovalFault): where
// the compositor takes the output away from its clients, the program ends as the fault ends it
// (SIGSEGV or SIGABRT, nothing printed), and the test says which fault that is; where it keeps the
// output, the program draws on and a close ends it with 0, as on any SDL.
using OutputRemoval = OtherPlatform;

TEST_P(OutputRemoval, EndsTheProgramOnlyWhereTheCompositorTakesTheOutputAway)
{
    const SdlFault* fault = OutputRemovalFault(GetParam());
    ASSERT_NE(fault, nullptr);
    CProcess program;
    ASSERT_TRUE(Launch(program, {}));
    ASSERT_TRUE(WindowAppears(program));
    const ShownPicture shown = PictureAsShown(GetParam());
    ASSERT_TRUE(DrawnUpTo(*session, program, GetParam(), shown, 639)) << "before the changes";
    std::string error;
    const bool changed = session->ChangeOutputs(error);
    const auto ended = program.Wait(std::chrono::seconds(program.Running() ? 5 : 0));
    const int removed = session->OutputsRemoved();
    ASSERT_GE(removed, 0) << "the display cannot tell whether it took an output away";
    if (removed > 0) {
        ASSERT_TRUE(ended.has_value())
            << "the compositor took " << removed << " output(s) away, and the program, on SDL "
            << fault->release << ", went on: has the fault gone?\n"
            << WhatTheyDid(program, *session);
        EXPECT_TRUE(*ended == 128 + SIGSEGV || *ended == 128 + SIGABRT)
            << "status " << *ended << "; " << WhatTheyDid(program, *session);
        EXPECT_EQ(program.Output(), "");
        std::printf("the compositor took %d output(s) away; the program ended with status %d: %s\n",
                    removed, *ended, fault->what);
        return;
    }
    ASSERT_TRUE(changed) << error << "; " << WhatTheyDid(program, *session);
    ASSERT_FALSE(ended.has_value())
        << "the program ended with status " << *ended << " though no output was taken away; "
        << WhatTheyDid(program, *session);
    ASSERT_TRUE(DrawnUpTo(*session, program, GetParam(), shown, 10 * 640 + 639))
        << "after the changes";
    session->RequestClose();
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request\n"
                                    << WhyItRuns(program, *session);
    EXPECT_EQ(*status, 0);
    std::printf("the compositor kept its outputs for its clients: SDL %s drew on and closed\n",
                fault->release);
}

// A user's hand on the pointer while the picture draws: sweeping over the window and its title bar,
// then resting on the title bar and on the window's edge. Where libdecor draws the title bar, it
// does so in the program's own process, and repaints it as the pointer hovers. Under the hand the
// pass goes on, every pixel drawn is exact, and a close ends the program with 0 (under a sweeping
// hand where the close is not itself the pointer's). The rate under a hand is the bench's
// (scripts/bench --hand).
using UnderAHand = OtherPlatform;

// Where the display draws the cursor into the pixels read, the hand is seen where it is aimed: over
// the window's undrawn bottom, the only pixels that are not black are the cursor's, beside the
// point.
void ExpectPointerSeenAt(CDisplaySession& session, int x, int y)
{
    constexpr int kUndrawnFrom = 360;
    constexpr int kNear = 32;
    auto pointer = session.NewPointer();
    ASSERT_NE(pointer, nullptr);
    ASSERT_TRUE(pointer->MoveTo(x, y));
    CImage shot;
    int near = 0;
    int away = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!session.ReadPixels(shot)) {
                return false;
            }
            near = 0;
            away = 0;
            for (int row = kUndrawnFrom; row < shot.height; ++row) {
                for (int column = 0; column < shot.width; ++column) {
                    if (shot.At(column, row) != 0) {
                        const bool beside =
                            std::abs(column - x) <= kNear && std::abs(row - y) <= kNear;
                        ++(beside ? near : away);
                    }
                }
            }
            return near > 0;
        },
        std::chrono::seconds(5), nullptr, std::chrono::milliseconds(50)))
        << "no cursor seen within " << kNear << " pixels of " << x << ", " << y << "; " << away
        << " pixels not black elsewhere below row " << kUndrawnFrom;
    EXPECT_EQ(away, 0) << "pixels not black away from the cursor at " << x << ", " << y;
}

TEST_P(UnderAHand, KeepsThePictureExactAndTheClose)
{
    const Platform& platform = GetParam();
    const WindowManager* entry = FindWindowManager(platform.windowManager);
    ASSERT_NE(entry, nullptr);
    CProcess program;
    ASSERT_TRUE(Launch(program, {}));
    ASSERT_TRUE(WindowAppears(program));
    const ShownPicture shown = PictureAsShown(platform);
    // The first row drawn: the window and its decorations are set up.
    ASSERT_TRUE(DrawnUpTo(*session, program, platform, shown, 639));
    if (entry->showsPointer) {
        ExpectPointerSeenAt(*session, 600, 420);
        ExpectPointerSeenAt(*session, 40, 380);
    }
    std::size_t rows = 1;
    long moves = 0;
    for (const auto gesture :
         {CHand::Gesture::Sweep, CHand::Gesture::RestOnTitleBar, CHand::Gesture::RestOnEdge}) {
        CHand hand;
        ASSERT_TRUE(hand.Start(*session, gesture)) << "no pointer on this display";
        rows += 3;
        ASSERT_TRUE(DrawnUpTo(*session, program, platform, shown, rows * 640 - 1))
            << "under a hand " << CHand::Name(gesture);
        moves += hand.Stop();
    }
    EXPECT_GT(moves, 3) << "the hand did not move";
    // The pointer away from the window before it is read: a cursor over it is the desktop's.
    auto away = session->NewPointer();
    ASSERT_NE(away, nullptr);
    away->MoveTo(700, 500);
    CImage shot;
    DrawnPart part;
    const auto repainted = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(session->ReadPixels(shot)) << "the window could not be read";
        part = CompareDrawnPart(shot, shown.picture, shown.black);
    } while (part.wrong != 0 && std::chrono::steady_clock::now() < repainted);
    EXPECT_GE(part.drawn, rows * 640);
    EXPECT_TRUE(part.wrong == 0U) << WhatWasSeen(*session, shot, shown.picture, shown.black);
    std::printf("read back %zu pixels from the %s program's window under a hand (%ld moves), %zu "
                "of them different from the expected picture\n",
                part.drawn, platform.name.c_str(), moves, part.wrong);

    CHand closing;
    if (entry->close == CloseBy::Request) {
        ASSERT_TRUE(closing.Start(*session, CHand::Gesture::Sweep));
    }
    session->RequestClose();
    const auto status = program.Wait(std::chrono::seconds(30));
    closing.Stop();
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request\n"
                                    << WhyItRuns(program, *session);
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");
}

// A user starts the headless run from a terminal on this Wayland desktop, where the environment
// points every client at the desktop (WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland, and
// SDL_VIDEODRIVER=wayland as many users set it): the run draws on its private display all the
// same. Its program never shows a window on the desktop, the first rows it saves are the picture's,
// and its close there ends it with 0.
using StartedFromThisDesktop = OtherPlatform;

TEST_P(StartedFromThisDesktop, TheHeadlessRunDrawsOnItsPrivateDisplayOnly)
{
    constexpr int kRows = 4;
    std::string error;
    std::string folder;
    ASSERT_TRUE(MakePrivateFolder("from-desktop", folder, error)) << error;
    const std::string png = folder + "/first-rows.png";
    CProcess runner;
    const CProcess::Options options = FromWaylandTerminal(*session);
    ASSERT_TRUE(runner.Start(
        {HEADLESS_EXE, "--program", exe, "--output", png, "--rows", std::to_string(kRows)},
        options));
    // However long the run takes, it ends: its window within kWindowAppearsWithin, its first rows
    // within kDrawnWithin.
    const auto deadline = std::chrono::steady_clock::now() + kWindowAppearsWithin + kDrawnWithin;
    std::optional<int> status;
    while (!(status = runner.Wait(std::chrono::milliseconds(0)))) {
        ASSERT_FALSE(session->WaitForWindow("Mandelbrot", std::chrono::milliseconds(200), nullptr))
            << "the program's window appeared on the desktop the run was started from\n"
            << WhatTheyDid(runner, *session);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the run did not end; " << WhatTheyDid(runner, *session);
    }
    EXPECT_EQ(*status, 0) << WhatTheyDid(runner, *session);
    EXPECT_NE(runner.Output().find("mandelbrot exited with status 0"), std::string::npos)
        << runner.Output();
    CImage saved;
    ASSERT_TRUE(ReadPng(png, saved, error)) << error;
    CImage expected = ExpectedPicture();
    KeepFirstRows(expected, kRows);
    EXPECT_EQ(Differences(saved, expected), "");
    RemovePrivateFolder(folder);
}

namespace {

// The desktop's own life under the program, as its users live it, each change a line: a window
// manager that crashes and another started in its place, one that replaces itself (GNOME's
// "restart the shell", `kwin_x11 --replace`), one that replaces another, and a compositing manager
// started and stopped again. The desktops stage makes each while the program draws, and once it
// has drawn the whole picture.
enum class Change {
    Crashed,           // the window manager killed, as a crash ends it, then the next one started
    Replaced,          // the next one started beside it, taking the display over (its --replace)
    CompositorStarted, // xcompmgr started beside it, and stopped again
};
// mutter 43 and xfwm4 4.18 on Xvfb, taking the window on as they start, now and then leave its
// part of the screen as it was (the old frame, the picture where it lay) until the window draws
// again: after the pass the program draws only on an expose, and none comes. xfwm4 started again
// after a crash, on 2 cores, has framed the window and still not heard a close sent right after
// (3 of 4 rehearsals), where the program draws no more. Those changes are made while the program
// draws only.
enum class After { ThePassToo, NotThePass };
struct DesktopChange {
    const char* name;
    const char* before; // the entry the program starts under
    const char* after;  // the entry that follows it (the same for a compositor)
    Change change;
    After afterThePass = After::ThePassToo;
};
const DesktopChange kDesktopChanges[] = {
    {"OpenboxCrashedMutterStarted", "openbox", "mutter", Change::Crashed, After::NotThePass},
    {"MutterReplaced", "mutter", "mutter", Change::Replaced, After::NotThePass},
    {"KWinReplaced", "kwin_x11", "kwin_x11", Change::Replaced},
    {"Xfwm4Replaced", "xfwm4", "xfwm4", Change::Replaced, After::NotThePass},
    {"Xfwm4CrashedRestarted", "xfwm4", "xfwm4", Change::Crashed, After::NotThePass},
    {"OpenboxReplacedByKWin", "openbox", "kwin_x11", Change::Replaced},
    {"MarcoReplacedByMutter", "marco", "mutter", Change::Replaced},
    {"OpenboxCompositorStarted", "openbox", "openbox", Change::CompositorStarted},
};
enum class When { WhileItDraws, AfterThePass };

// The changes the stage named in MANDELBROT_PLATFORM_STAGE makes: the desktops stage's (or every
// stage's, where none is named).
std::vector<DesktopChange> ChangesOfStage()
{
    const char* stage = std::getenv("MANDELBROT_PLATFORM_STAGE");
    if (stage != nullptr && *stage != '\0' && std::string(stage) != "desktops") {
        return {};
    }
    return {std::begin(kDesktopChanges), std::end(kDesktopChanges)};
}

// Each change of the stage, while the program draws and, where it is made then, after the pass.
using LifeParam = std::tuple<DesktopChange, When>;
std::vector<LifeParam> LifeOfStage()
{
    std::vector<LifeParam> params;
    for (const DesktopChange& change : ChangesOfStage()) {
        params.emplace_back(change, When::WhileItDraws);
        if (change.afterThePass == After::ThePassToo) {
            params.emplace_back(change, When::AfterThePass);
        }
    }
    return params;
}
class DesktopLife : public ::testing::TestWithParam<LifeParam> {};

// Test names and failure messages show the change by its name.
void PrintTo(const DesktopChange& change, std::ostream* out)
{
    *out << change.name;
}
void PrintTo(When when, std::ostream* out)
{
    *out << (when == When::WhileItDraws ? "while it draws" : "after the pass");
}

} // namespace

// After the change the drawn part is exact and the pass goes on (or, after the pass, the whole
// picture is), and the close of the window manager that runs then ends the program with 0.
TEST_P(DesktopLife, KeepsThePictureAndTheNewClose)
{
    const auto& [change, when] = GetParam();
    const char* exe = std::getenv("MANDELBROT_DESKTOP_EXE");
    if (exe == nullptr || *exe == '\0') {
        GTEST_SKIP() << "MANDELBROT_DESKTOP_EXE is not set (scripts/test sets it)";
    }
    const WindowManager* after = FindWindowManager(change.after);
    ASSERT_NE(after, nullptr);
    std::string error;
    const auto session = StartDisplaySessionAs<CXSession>(change.before, error);
    ASSERT_NE(session, nullptr) << error;
    CProcess program;
    CProcess::Options options;
    options.env = session->ClientEnvironment();
    if (when == When::AfterThePass) {
        // A row presented at a time: the whole picture in seconds, not minutes.
        options.env.emplace_back("LD_PRELOAD", PRESENT_PER_ROW_PRELOAD);
    }
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Capture;
    ASSERT_TRUE(program.Start({exe}, options));
    ASSERT_TRUE(session->WaitForWindow("Mandelbrot", kWindowAppearsWithin, &program))
        << WhatTheyDid(program, *session);
    const Platform row = Desktop(change.name, change.before);
    const ShownPicture shown = PictureAsShown(row);
    const std::size_t whole = shown.picture.rgb.size();
    const std::size_t before = when == When::WhileItDraws ? 640 : whole;
    ASSERT_TRUE(DrawnUpTo(*session, program, row, shown, before - 1)) << "before the change";

    switch (change.change) {
    case Change::Crashed:
    case Change::Replaced:
        ASSERT_TRUE(session->ChangeWindowManager(*after, change.change == Change::Crashed, error))
            << error << "\n"
            << WhatTheyDid(program, *session);
        break;
    case Change::CompositorStarted:
        ASSERT_TRUE(session->StartCompositor(error)) << error;
        break;
    }
    // The drawn part exact once the desktop has shown the window again (within 10 s), the pass
    // going on where it was drawing: the row after the one it draws once the change is made.
    const std::size_t drawn =
        when == When::WhileItDraws ? RowAfterTheDrawn(*session, shown, before) : whole;
    ASSERT_TRUE(DrawnUpTo(*session, program, row, shown, drawn - 1)) << "after the change";
    CImage shot;
    ASSERT_TRUE(ShowsExactly(*session, shown, drawn, shot))
        << WhatWasSeen(*session, shot, shown.picture, shown.black)
        << WhatTheyDid(program, *session);
    if (change.change == Change::CompositorStarted) {
        session->StopCompositor();
    }

    session->RequestClose();
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request\n"
                                    << WhyItRuns(program, *session);
    EXPECT_EQ(*status, 0) << WhatTheyDid(program, *session);
    EXPECT_EQ(program.Output(), "");
}

// A stage without changes (any but desktops) has no DesktopLife tests.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DesktopLife);
INSTANTIATE_TEST_SUITE_P(Changes, DesktopLife, ::testing::ValuesIn(LifeOfStage()),
                         [](const ::testing::TestParamInfo<LifeParam>& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) == When::WhileItDraws
                                         ? "WhileItDraws"
                                         : "AfterThePass");
                         });

// Every row's stage is one that CTest runs (tests/CMakeLists.txt), and every such stage has rows:
// a row of a stage nothing runs would never be checked.
TEST(PlatformRows, BelongToTheStagesCTestRuns)
{
    std::vector<std::string> registered;
    std::stringstream list(MANDELBROT_PLATFORM_STAGES);
    for (std::string stage; std::getline(list, stage, ',');) {
        registered.push_back(stage);
    }
    for (const Platform& row : kPlatforms) {
        EXPECT_NE(std::find(registered.begin(), registered.end(), row.stage), registered.end())
            << row.name << "'s stage " << row.stage << " is not registered with CTest";
    }
    for (const auto& stage : registered) {
        EXPECT_TRUE(std::any_of(kPlatforms.begin(), kPlatforms.end(),
                                [&](const Platform& row) { return row.stage == stage; }))
            << "the stage " << stage << " has no rows";
    }
}

// Every X server an entry runs on is in the list of recipes that the docs' table of X servers is
// made from, and the display each is shown in is an entry of the table.
TEST(PlatformRows, RunOnListedXServers)
{
    const auto& recipes = XServerRecipes();
    for (const WindowManager& entry : WindowManagers()) {
        EXPECT_NE(std::find(recipes.begin(), recipes.end(), entry.server), recipes.end())
            << entry.name << " runs on " << entry.server->name << ", which XServerRecipes() lacks";
    }
    for (const XServerRecipe* recipe : recipes) {
        if (recipe->host != nullptr) {
            EXPECT_NE(FindWindowManager(recipe->host), nullptr)
                << recipe->name << " is shown in " << recipe->host << ", which is no entry";
        }
    }
}

// The platforms whose display the test ends under the program: every native one (emulated, the
// first row takes minutes, and Wine's own X client is not the program).
bool DisplayCanBeKilled(const Platform& platform)
{
    return platform.launcher.empty() && FindWindowManager(platform.windowManager) != nullptr;
}

// The platforms whose outputs the test changes under the program: where the entry can, and the
// row's SDL survives it.
bool OutputsChange(const Platform& platform)
{
    const WindowManager* entry = FindWindowManager(platform.windowManager);
    return entry != nullptr && entry->changesOutputs && platform.survivesOutputChanges;
}

// Every row.
bool AnyRow(const Platform& /*platform*/)
{
    return true;
}

// The rows under a hand: one X11 desktop (GNOME's compositing window manager); sway, whose seat
// gets the hand's pointer as a device plugged in; and where libdecor draws the title bar: GNOME's
// compositor nested without Xwayland on Debian 13 (SDL 2.32) and GNOME 49's on testing (SDL 3
// through sdl2-compat), weston on both, and labwc asking for client decorations on Debian 13,
// with libdecor's GTK plugin.
bool UnderAHandRow(const Platform& platform)
{
    static const char* const kRows[] = {"GnomeX11",
                                        "Wayland",
                                        "Debian13GnomeWaylandNative",
                                        "Debian13Weston",
                                        "Debian13LabwcClientDecorations",
                                        "TestingGnomeWayland",
                                        "TestingWeston"};
    return std::find(std::begin(kRows), std::end(kRows), platform.name) != std::end(kRows);
}

// The Wayland desktops a headless run is started from: Debian 12's sway, with SDL 2.26, and
// testing's, with sdl2-compat over SDL 3.
bool StartsTheHeadlessRun(const Platform& platform)
{
    return platform.name == "Wayland" || platform.name == "TestingSway";
}

// The rows whose SDL has a fault where an output goes away, of those that change their outputs.
bool MeetsOutputRemovalFault(const Platform& platform)
{
    return OutputsChange(platform) && OutputRemovalFault(platform) != nullptr;
}

// The rows whose compositor reloads its configuration under the program: sway on Debian 12, and
// labwc on Debian 13 (Raspberry Pi OS's desktop).
bool ReloadsItsConfiguration(const Platform& platform)
{
    return platform.name == "Wayland" || platform.name == "Debian13Labwc";
}

// A suite's tests for each row of the stage that keep() takes, named after the row; a stage
// without such a row has none of them.
#define INSTANTIATE_ROWS(suite, keep)                                                              \
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(suite);                                          \
    INSTANTIATE_TEST_SUITE_P(Platforms, suite, ::testing::ValuesIn(RowsOfStage(keep)),             \
                             [](const auto& platform) { return platform.param.name; })

INSTANTIATE_ROWS(FailedStart, AnyRow);
INSTANTIATE_ROWS(OtherPlatform, AnyRow);
INSTANTIATE_ROWS(LostDisplay, DisplayCanBeKilled);
INSTANTIATE_ROWS(UnderAHand, UnderAHandRow);
INSTANTIATE_ROWS(StartedFromThisDesktop, StartsTheHeadlessRun);
INSTANTIATE_ROWS(OutputRemoval, MeetsOutputRemovalFault);
INSTANTIATE_ROWS(ConfigurationReload, ReloadsItsConfiguration);
INSTANTIATE_ROWS(DisplayChanges, OutputsChange);

// A shortcut's keys as a user reads them: "Control_L", "Alt_L", "x" as Ctrl+Alt+X.
std::string ShortcutText(const std::vector<std::string>& keys)
{
    std::string text;
    for (std::string key : keys) {
        if (const auto side = key.rfind("_L");
            side != std::string::npos && side + 2 == key.size()) {
            key.erase(side);
        }
        if (key == "Control") {
            key = "Ctrl";
        }
        if (key.size() == 1) {
            key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        }
        text += (text.empty() ? "" : "+") + key;
    }
    return text;
}

// How a close reaches the program there, as the docs' tables say it: for a kind of display, or
// for an entry, whose shortcut it names.
std::string CloseText(CloseBy way, const WindowManager* entry = nullptr)
{
    switch (way) {
    case CloseBy::Request:
        return "the window manager's close";
    case CloseBy::Shortcut:
        return entry != nullptr ? ShortcutText(entry->closeKeys) : "the close shortcut";
    case CloseBy::TitleBarButton:
        return "the close button libdecor draws";
    case CloseBy::TaskBar:
        return "a task bar's close";
    case CloseBy::ServiceStop:
        return "its service's stop (SIGTERM)";
    case CloseBy::Interrupt:
        break;
    }
    return "Ctrl+C (SIGINT)";
}

// Every row as a line of the docs' Markdown table (scripts/docs puts it into docs/platforms.md);
// false if a row names no entry of the window manager table.
bool PrintRows()
{
    std::printf("| stage | row | program | window manager | display | closed by | also checked |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const Platform& row : kPlatforms) {
        const WindowManager* entry = FindWindowManager(row.windowManager);
        if (entry == nullptr) {
            std::fprintf(stderr, "%s: no window manager %s\n", row.name.c_str(),
                         row.windowManager.c_str());
            return false;
        }
        const std::string program = !row.launcher.empty()       ? row.launcher.front()
                                    : !row.rootVariable.empty() ? "from its package"
                                                                : "native";
        std::string also;
        const auto add = [&also](bool checked, const std::string& what) {
            if (checked) {
                also += (also.empty() ? "" : ", ") + what;
            }
        };
        add(entry->windowWidth != 640 || entry->windowHeight != 480,
            "the window given " + std::to_string(entry->windowWidth) + " x " +
                std::to_string(entry->windowHeight) + ", the picture scaled to it");
        add(ChecksWindowClass(row), "the class");
        add(DisplayCanBeKilled(row), "killed mid-pass");
        add(OutputsChange(row), "outputs changed");
        add(UnderAHandRow(row), "under a hand");
        add(StartsTheHeadlessRun(row), "the headless run started from it");
        add(ReloadsItsConfiguration(row), "its configuration reloaded");
        const std::string display =
            entry->display == &kX11Display
                ? std::string(entry->display->name) + " (" + entry->server->name + ")"
                : entry->display->name;
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.stage.c_str(), row.name.c_str(),
                    program.c_str(), entry->name, display.c_str(),
                    CloseText(entry->close, entry).c_str(), also.empty() ? "–" : also.c_str());
    }
    return true;
}

// Every kind of display as a line of the docs' Markdown table (scripts/docs puts it into
// CONTRIBUTING.md), from the list the start walks.
void PrintDisplayKinds()
{
    std::printf("| kind of display | the program there | closes it by |\n|---|---|---|\n");
    for (const DisplayKind* kind : DisplayKinds()) {
        std::string closes;
        for (const CloseBy way : {CloseBy::Request, CloseBy::Shortcut, CloseBy::TitleBarButton,
                                  CloseBy::TaskBar, CloseBy::ServiceStop, CloseBy::Interrupt}) {
            if (kind->Closes(way)) {
                closes += (closes.empty() ? "" : ", ") + CloseText(way);
            }
        }
        std::printf("| %s | %s | %s |\n", kind->name,
                    kind->xClient ? "an X client" : "a Wayland client", closes.c_str());
    }
}

// The X servers' recipes as a line each of the docs' Markdown table (scripts/docs puts it into
// CONTRIBUTING.md): the server, the packages it takes, and the server it is shown in.
void PrintXServers()
{
    std::printf("| X server | its program | packages | shown in |\n|---|---|---|---|\n");
    for (const XServerRecipe* recipe : XServerRecipes()) {
        std::string packages;
        for (const auto& package : recipe->packages) {
            packages += (packages.empty() ? "" : ", ") + package;
        }
        const WindowManager* host =
            recipe->host != nullptr ? FindWindowManager(recipe->host) : nullptr;
        const std::string shownIn =
            host == nullptr ? "nothing (its own screen)"
            : host->display == &kX11Display
                ? std::string(host->server->name)
                : std::string("`") + host->name + "`, " + host->display->name;
        std::printf("| %s | `%s` | %s | %s |\n", recipe->name, recipe->command.front().c_str(),
                    packages.c_str(), shownIn.c_str());
    }
}

// The changes of the desktop's own life as a line each of the docs' Markdown table (scripts/docs
// puts it into docs/platforms.md).
void PrintDesktopChanges()
{
    std::printf("| change | under | then | made | closed by |\n|---|---|---|---|---|\n");
    for (const DesktopChange& change : kDesktopChanges) {
        const WindowManager* after = FindWindowManager(change.after);
        const std::string then =
            change.change == Change::Crashed
                ? std::string("killed, then ") + change.after + " started"
            : change.change == Change::Replaced
                ? std::string("replaced by ") + change.after + " (its --replace)"
                : std::string("xcompmgr started beside it, then "
                              "stopped");
        std::printf("| %s | %s | %s | %s | %s |\n", change.name, change.before, then.c_str(),
                    change.afterThePass == After::ThePassToo ? "while it draws, and after the pass"
                                                             : "while it draws",
                    after != nullptr ? CloseText(after->close, after).c_str() : "?");
    }
}

// The stages of scripts/test install the packages of the window managers their rows run under,
// as `platform_test --window-managers STAGE` names them, one a line; the rows say it only here.
// `platform_test --rows` prints the rows for the docs, `--display-kinds` the kinds of display,
// `--desktop-changes` the changes of the desktop's own life, `--x-servers` the X servers' recipes.
int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--rows") {
        return PrintRows() ? 0 : 2;
    }
    if (argc == 2 && std::string(argv[1]) == "--x-servers") {
        PrintXServers();
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--desktop-changes") {
        PrintDesktopChanges();
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--display-kinds") {
        PrintDisplayKinds();
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--window-managers") {
        std::vector<std::string> names;
        for (const Platform& row : kPlatforms) {
            if (row.stage == argv[2] &&
                std::find(names.begin(), names.end(), row.windowManager) == names.end()) {
                names.push_back(row.windowManager);
            }
        }
        if (names.empty()) {
            std::fprintf(stderr, "no platform rows of the stage %s\n", argv[2]);
            return 2;
        }
        for (const auto& name : names) {
            std::printf("%s\n", name.c_str());
        }
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
