// The program run for real on the other platforms it claims, each as a user meets it there: the
// Windows build under Wine on X, the arm64, i386, armhf and s390x builds under qemu on X, the
// native build on a Wayland desktop (sway) and on GNOME and KDE, on X11 and on Wayland, and the
// program installed from its Debian package. The same checks for each: its failure line, the
// window "Mandelbrot" 640 x 480 with the beginning of the picture read back exact from the screen,
// and a close from the window manager ending it with status 0; the installed one's window must
// also match its desktop entry. Each platform's program comes from the environment
// (MANDELBROT_WINDOWS_EXE, MANDELBROT_ARM64_EXE, MANDELBROT_I386_EXE, MANDELBROT_ARMHF_EXE,
// MANDELBROT_S390X_EXE, MANDELBROT_WAYLAND_EXE, MANDELBROT_DESKTOP_EXE, MANDELBROT_INSTALLED_EXE),
// which the stages of scripts/test set; without it that platform's tests are skipped.
#include "CNestedWaylandSession.h"
#include "CProcess.h"
#include "CWaylandDesktopSession.h"
#include "CWaylandSession.h"
#include "CXSession.h"
#include "ExpectedPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <thread>

namespace {

// Where the program's window opens: Xvfb with a window manager, sway, a desktop's own Wayland
// compositor through its Xwayland, or GNOME's compositor nested in Xvfb as a Wayland client.
enum class Display { X, Wayland, Xwayland, NestedWayland };

struct Platform {
    const char* name;
    const char* exeVariable;
    std::vector<std::string> launcher; // put before the program's path
    Display display;
    std::vector<std::pair<std::string, std::string>> env;
    const char* newline; // how the C library ends the failure line there
    // Until the window appears: kWindowAppearsWithin natively; emulated, starting takes longer
    // (about 5 s under Wine, 2 s under qemu on a quiet machine), so those get 3 minutes.
    std::chrono::seconds windowTimeout;
    // Pixels, in reading order, that must be drawn before the frame is read back.
    std::size_t drawn;
    // The longest a present may take there, for the bound on drawing them. Emulated, a present
    // takes 130-200 ms under qemu on a quiet machine (arm64), up to 520 ms on a loaded one (armhf,
    // beside a full pass), and about 5 ms under Wine; natively about 1.5 ms.
    std::chrono::milliseconds presentBound;
    const char* desktopEntry = nullptr;                   // the entry the window must match, if any
    WindowManager windowManager = WindowManager::Openbox; // on X
    Compositor compositor = Compositor::Mutter;           // on Xwayland
    // How the screen shows a colour 0xRRGGBB the program presents, where that is not as it is.
    std::uint32_t (*shownAs)(std::uint32_t rgb) = nullptr;
};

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

// A Linux program for another CPU, run under qemu on X: starting and presenting take much longer
// emulated (3 minutes for the window, up to 600 ms a present).
Platform Emulated(const char* name, const char* exeVariable, const char* qemu, std::size_t drawn,
                  std::uint32_t (*shownAs)(std::uint32_t rgb) = nullptr)
{
    Platform platform{name,
                      exeVariable,
                      {qemu},
                      Display::X,
                      {},
                      "\n",
                      std::chrono::minutes(3),
                      drawn,
                      std::chrono::milliseconds(600)};
    platform.shownAs = shownAs;
    return platform;
}

const Platform kPlatforms[] = {
    // Wine: no debug output, and no offer to install Mono or Gecko into a new prefix.
    {"Windows",
     "MANDELBROT_WINDOWS_EXE",
     {"wine"},
     Display::X,
     {{"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}},
     "\r\n", // standard output is in text mode on Windows
     std::chrono::minutes(3),
     2 * 640,
     std::chrono::milliseconds(20)},
    // A Linux build for another CPU under qemu, with Debian's libraries for it: multiarch
    // packages (no binfmt, no -L: the loader comes from there too) for arm64, i386 and armhf, a
    // sysroot named by QEMU_LD_PREFIX for s390x. i386, armhf and s390x check their whole first row.
    Emulated("Arm64", "MANDELBROT_ARM64_EXE", "qemu-aarch64", 64),
    Emulated("I386", "MANDELBROT_I386_EXE", "qemu-i386", 640),
    Emulated("Armhf", "MANDELBROT_ARMHF_EXE", "qemu-arm", 640),
    Emulated("S390x", "MANDELBROT_S390X_EXE", "qemu-s390x", 640, SwappedOnScreen),
    // Neither DISPLAY nor SDL_VIDEODRIVER: SDL finds the Wayland display by itself, as on a
    // Wayland-only desktop. The window's app_id must match the desktop entry the package installs.
    {"Wayland",
     "MANDELBROT_WAYLAND_EXE",
     {},
     Display::Wayland,
     {},
     "\n",
     kWindowAppearsWithin,
     2 * 640,
     std::chrono::milliseconds(5),
     DESKTOP_ENTRY},
    {"Installed",
     "MANDELBROT_INSTALLED_EXE",
     {},
     Display::X,
     {},
     "\n",
     kWindowAppearsWithin,
     2 * 640,
     std::chrono::milliseconds(5),
     "/usr/share/applications/mandelbrot.desktop"},
    // The desktops most Linux users run, on X11: GNOME's window manager and compositor, mutter,
    // and KDE's, KWin. Both composite, so the pixels read back are what the compositor shows.
    {"GnomeX11",
     "MANDELBROT_DESKTOP_EXE",
     {},
     Display::X,
     {},
     "\n",
     kWindowAppearsWithin,
     2 * 640,
     std::chrono::milliseconds(5),
     DESKTOP_ENTRY,
     WindowManager::Mutter},
    {"KdeX11",
     "MANDELBROT_DESKTOP_EXE",
     {},
     Display::X,
     {},
     "\n",
     kWindowAppearsWithin,
     2 * 640,
     std::chrono::milliseconds(5),
     DESKTOP_ENTRY,
     WindowManager::KWin},
    // The same desktops on Wayland, as they start a user's session: the compositor runs Xwayland
    // and sets DISPLAY beside WAYLAND_DISPLAY, and SDL 2 prefers X11 whenever DISPLAY is set. The
    // screen cannot be read through rootless Xwayland: the pixels are the window's own.
    {"GnomeWayland",
     "MANDELBROT_DESKTOP_EXE",
     {},
     Display::Xwayland,
     {},
     "\n",
     kWindowAppearsWithin,
     2 * 640,
     std::chrono::milliseconds(5),
     DESKTOP_ENTRY,
     WindowManager::Bare,
     Compositor::Mutter},
    {"KdeWayland",
     "MANDELBROT_DESKTOP_EXE",
     {},
     Display::Xwayland,
     {},
     "\n",
     kWindowAppearsWithin,
     2 * 640,
     std::chrono::milliseconds(5),
     DESKTOP_ENTRY,
     WindowManager::Bare,
     Compositor::KWin},
    // GNOME on Wayland without Xwayland (only WAYLAND_DISPLAY): SDL uses its Wayland driver. The
    // compositor is nested in Xvfb so that its output can be read; its window has no title bar
    // (SDL draws none without libdecor's plugin) and is closed with Alt+F4.
    {"GnomeWaylandNative",
     "MANDELBROT_DESKTOP_EXE",
     {},
     Display::NestedWayland,
     {},
     "\n",
     kWindowAppearsWithin,
     2 * 640,
     std::chrono::milliseconds(5)},
};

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

class OtherPlatform : public ::testing::TestWithParam<Platform> {
protected:
    void SetUp() override
    {
        const char* value = std::getenv(GetParam().exeVariable);
        if (value == nullptr || *value == '\0') {
            GTEST_SKIP() << GetParam().exeVariable << " is not set (scripts/test sets it)";
        }
        exe = value;
        std::string error;
        switch (GetParam().display) {
        case Display::X: {
            auto x = std::make_unique<CXSession>();
            ASSERT_TRUE(x->Start(GetParam().windowManager, error)) << error;
            session = std::move(x);
            break;
        }
        case Display::Wayland: {
            auto wayland = std::make_unique<CWaylandSession>();
            ASSERT_TRUE(wayland->Start(error)) << error;
            session = std::move(wayland);
            break;
        }
        case Display::Xwayland: {
            auto desktop = std::make_unique<CWaylandDesktopSession>();
            ASSERT_TRUE(desktop->Start(GetParam().compositor, error)) << error;
            session = std::move(desktop);
            break;
        }
        case Display::NestedWayland: {
            auto nested = std::make_unique<CNestedWaylandSession>();
            ASSERT_TRUE(nested->Start(error)) << error;
            session = std::move(nested);
            break;
        }
        }
    }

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

    bool Launch(CProcess& program, const std::vector<std::pair<std::string, std::string>>& extra)
    {
        CProcess::Options options;
        options.env = session->ClientEnvironment();
        options.env.insert(options.env.end(), GetParam().env.begin(), GetParam().env.end());
        options.env.insert(options.env.end(), extra.begin(), extra.end());
        options.unset = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
        options.out = CProcess::Stream::Capture;
        options.err = CProcess::Stream::Capture;
        std::vector<std::string> argv = GetParam().launcher;
        argv.push_back(exe);
        return program.Start(argv, options);
    }

    std::string exe;
    std::unique_ptr<CDisplaySession> session;
};

} // namespace

TEST_P(OtherPlatform, FailedInitPrintsItsLineOnStdoutAndExitsWithOne)
{
    CProcess program;
    ASSERT_TRUE(Launch(program, {{"SDL_VIDEODRIVER", "bogus"}}));
    const auto status = program.Wait(std::chrono::minutes(3));
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 1) << program.Errors();
    EXPECT_EQ(program.Output(),
              std::string("Error in CSDL::Init : bogus not available") + GetParam().newline)
        << "stderr: " << program.Errors();
}

// The window appears and shows the picture's beginning, exact, and a close through the window
// manager ends the program with status 0. A whole pass takes 20 minutes under Wine and days
// under qemu, so the first pixels stand for it.
TEST_P(OtherPlatform, DrawsTheBeginningAndEndsOnAClose)
{
    const Platform& platform = GetParam();
    const int managedBefore = session->WindowsManaged();
    CProcess program;
    ASSERT_TRUE(Launch(program, {}));
    ASSERT_TRUE(session->WaitForWindow("Mandelbrot", platform.windowTimeout, &program))
        << "no window titled \"Mandelbrot\"; stdout: " << program.Output()
        << "\nstderr: " << program.Errors();
    // The picture as this platform's screen shows it.
    CImage picture = ExpectedPicture();
    std::uint32_t black = 0;
    if (platform.shownAs != nullptr) {
        for (auto& rgb : picture.rgb) {
            rgb = platform.shownAs(rgb);
        }
        black = platform.shownAs(0);
    }
    // The last pixel of the part to check is outside the set (never black): once it shows its
    // colour, everything before it has been drawn. (Its colour, not merely "not black": before its
    // first present the window may show anything, the blue that is black here included.)
    const std::size_t last = platform.drawn - 1;
    // Drawing starts once the renderer is set up (3 minutes, as for the window), then every pixel
    // costs one present.
    const auto bound = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::minutes(3) + platform.presentBound * static_cast<int>(platform.drawn));
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::uint32_t rgb = 0;
    while (!session->ReadPixel(static_cast<int>(last % 640), static_cast<int>(last / 640), rgb) ||
           rgb != picture.rgb[last]) {
        ASSERT_TRUE(program.Running()) << "the program ended early: " << program.Output();
        if (std::chrono::steady_clock::now() >= deadline) {
            FAIL() << "pixel " << last << " did not show its colour within " << bound.count()
                   << " s; it shows 0x" << std::hex << rgb;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Checked once the program draws: SDL replaces its first window when it sets up OpenGL, so
    // the window found first may be gone a moment later (under qemu that moment is long).
    int width = 0;
    int height = 0;
    ASSERT_TRUE(session->WindowSize(width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    if (platform.desktopEntry != nullptr) {
        // A dock or task bar finds the entry by the window's class: the entry's StartupWMClass,
        // and its file name (Wayland's rule).
        std::string windowClass;
        ASSERT_TRUE(session->WindowClass(windowClass));
        EXPECT_EQ(windowClass, DesktopEntryValue(platform.desktopEntry, "StartupWMClass"));
        EXPECT_EQ(windowClass + ".desktop",
                  std::filesystem::path(platform.desktopEntry).filename().string());
        EXPECT_EQ(DesktopEntryValue(platform.desktopEntry, "Exec"),
                  std::filesystem::path(exe).filename().string());
    }
    // A compositor shows a frame at its next repaint, a little after the window has it: read the
    // screen until it shows that much too (within 5 s: it repaints many times a second).
    CImage shot;
    const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (session->ReadPixels(shot) &&
           CompareDrawnPart(shot, picture, black).drawn < platform.drawn &&
           std::chrono::steady_clock::now() < shown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(shot.rgb.empty()) << "the window could not be read";

    // The window opened once: SDL did not replace it when it set up its renderer, so the desktop
    // did not show it open twice. (Seen on X, where the window manager frames each new window.)
    if (managedBefore >= 0) {
        EXPECT_EQ(session->WindowsManaged() - managedBefore, 1)
            << "windows the window manager took on";
    }

    session->RequestClose();
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");

    // One presented frame: the pixels up to the last one drawn match the picture, the rest black.
    const DrawnPart part = CompareDrawnPart(shot, picture, black);
    EXPECT_GE(part.drawn, platform.drawn);
    EXPECT_EQ(part.wrong, 0u) << "of the first " << part.drawn << " pixels";
    std::printf("read back %zu pixels from the %s program's window, %zu of them different from "
                "the expected picture\n",
                part.drawn, platform.name, part.wrong);
}

// The display server going away mid-pass is a failure, not a close: on Wayland SDL reports it with
// the same quit event a close brings, so the program must tell the two apart itself.
using LostDisplay = OtherPlatform;

TEST_P(LostDisplay, EndsThePassWithItsLineAndStatusOne)
{
    CProcess program;
    ASSERT_TRUE(Launch(program, {}));
    ASSERT_TRUE(session->WaitForWindow("Mandelbrot", GetParam().windowTimeout, &program))
        << "no window titled \"Mandelbrot\"; stdout: " << program.Output();
    // Mid-pass: the first row is complete (its last pixel is never black), the picture is not.
    std::uint32_t rgb = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!session->ReadPixel(639, 0, rgb) || rgb == 0) {
        ASSERT_TRUE(program.Running()) << "the program ended early: " << program.Output();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first row was not drawn";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(session->KillServer());
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end when its display went away";
    EXPECT_EQ(*status, 1) << "stderr: " << program.Errors();
    // The reason is the connection's own error: a reset or a broken pipe, as the socket saw it.
    const std::string line = program.Output();
    const std::string start = "Error in CSDL::PollEvent : The connection to the Wayland display "
                              "was lost (";
    const std::string end = std::string(")") + GetParam().newline;
    EXPECT_TRUE(line.rfind(start, 0) == 0 && line.size() > start.size() + end.size() &&
                line.compare(line.size() - end.size(), end.size(), end) == 0 &&
                line.find('\n') == line.size() - 1)
        << "stdout: " << line;
}

INSTANTIATE_TEST_SUITE_P(Platforms, OtherPlatform, ::testing::ValuesIn(kPlatforms),
                         [](const auto& platform) { return std::string(platform.param.name); });

// The platforms whose display the test can end under the program: the native Wayland ones.
std::vector<Platform> WaylandPlatforms()
{
    std::vector<Platform> platforms;
    for (const Platform& platform : kPlatforms) {
        if (platform.display == Display::Wayland || platform.display == Display::NestedWayland) {
            platforms.push_back(platform);
        }
    }
    return platforms;
}

INSTANTIATE_TEST_SUITE_P(Platforms, LostDisplay, ::testing::ValuesIn(WaylandPlatforms()),
                         [](const auto& platform) { return std::string(platform.param.name); });
