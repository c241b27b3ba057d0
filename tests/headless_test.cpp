// The headless runner end to end: one full pass of the real program, a failing run, and the
// arguments of the runner and of scripts/run, which are checked before any work starts.
#include "CImage.h"
#include "CProcess.h"
#include "ExpectedPicture.h"
#include "StartDisplaySession.h"
#include "WaylandUser.h"
#include "WindowManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kRunner = HEADLESS_EXE;
const std::string kRunScript = RUN_SCRIPT;

// What the runner with this process id has left of its display: its temporary folders, and the
// processes of the display stack (Xvfb, openbox, the program) that name one of them on their
// command line or in their environment. Other runs (the other stages of CI, beside this one) have
// folders and processes of their own, named after their own runner.
std::set<std::string> DisplayLeftovers(pid_t runner)
{
    const std::string folderName = "mandelbrot-x-" + std::to_string(runner) + "-";
    const std::string folderPath = "/tmp/" + folderName;
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) ||
            (name != "Xvfb" && name != "openbox" && name != "mandelbrot")) {
            continue;
        }
        for (const char* file : {"cmdline", "environ"}) {
            std::ifstream in(entry.path() / file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            if (text.str().find(folderPath) != std::string::npos) {
                std::string process = name;
                process += " ";
                process += pid;
                found.insert(process);
            }
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
        if (entry.path().filename().string().rfind(folderName, 0) == 0) {
            found.insert(entry.path().string());
        }
    }
    return found;
}

std::filesystem::path TempFolder()
{
    auto dir =
        std::filesystem::temp_directory_path() / ("headless-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A stand-in for the program the runner starts: an executable script in dir, running body.
std::filesystem::path StandIn(const std::filesystem::path& dir, const std::string& name,
                              const std::string& body)
{
    auto path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    return path;
}

// The runner started on that program, to save into dir/never.png, its output captured.
bool StartRunner(CProcess& runner, const std::filesystem::path& program,
                 const std::filesystem::path& dir)
{
    CProcess::Options options;
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Capture;
    return runner.Start(
        {kRunner, "--program", program.string(), "--output", (dir / "never.png").string()},
        options);
}

} // namespace

struct ArgumentCase {
    std::vector<std::string> command;
    int status;
    const char* named; // expected in the first line on stderr
};

// Refused before anything is installed, built or drawn: scripts/run prints nothing on stdout
// then (no package or build output), and the runner never gets as far as starting the program
// it is given, which does not exist.
TEST(Headless, ArgumentMistakesAreRefusedBeforeAnyWork)
{
    const std::string missing = "/no-such-folder-" + std::to_string(getpid());
    const std::string noProgram = missing + "/mandelbrot";
    const ArgumentCase cases[] = {
        {{kRunScript, "--bogus"}, 2, "unknown argument '--bogus'"},
        {{kRunScript, "--headless", "extra"}, 2, "unknown argument 'extra'"},
        {{kRunScript, "--output"}, 2, "--output needs a path"},
        {{kRunScript, "--output", ""}, 2, "--output needs a path"},
        {{kRunScript, "--output", missing + "/x.png"}, 1, "no folder"},
        {{kRunScript, "--output", "/"}, 1, "cannot write /"},
        {{kRunner, "--program", noProgram, "--bogus"}, 2, "unknown argument '--bogus'"},
        {{kRunner, "--program", noProgram, "--output"}, 2, "--output needs a value"},
        {{kRunner, "--program", noProgram, "--input-burst", "many"}, 2, "--input-burst"},
        {{kRunner, "--program", noProgram, "--preload", missing + "/lib.so"}, 2, "--preload"},
        {{kRunner, "--program", noProgram, "--output", missing + "/x.png"}, 1, "no folder"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& arg : c.command) {
            shown += "[" + arg + "] ";
        }
        SCOPED_TRACE(shown);
        CProcess process;
        CProcess::Options options;
        options.out = CProcess::Stream::Capture;
        options.err = CProcess::Stream::Capture;
        ASSERT_TRUE(process.Start(c.command, options));
        const auto status = process.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "did not end";
        EXPECT_EQ(*status, c.status) << process.Errors();
        EXPECT_EQ(process.Output(), "") << "work started before the arguments were checked";
        const std::string& err = process.Errors();
        EXPECT_NE(err.substr(0, err.find('\n')).find(c.named), std::string::npos) << err;
        if (c.status == 2) {
            EXPECT_NE(err.find("usage: "), std::string::npos) << err;
        }
    }
}

TEST(Headless, HelpShowsTheUsage)
{
    for (const auto& command : {kRunScript, kRunner}) {
        SCOPED_TRACE(command);
        CProcess process;
        CProcess::Options options;
        options.out = CProcess::Stream::Capture;
        ASSERT_TRUE(process.Start({command, "--help"}, options));
        const auto status = process.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(process.Output().rfind("usage: ", 0), 0U) << process.Output();
        EXPECT_NE(process.Output().find("--output PATH"), std::string::npos);
    }
}

TEST(Headless, FailingProgramEndsTheRunWithItsLineAndLeavesNothingBehind)
{
    // The runner gives its program the private display alone, whatever video driver the caller
    // has asked for: the program that fails is one that asks for SDL's invisible driver itself.
    const auto dir = TempFolder();
    const auto program = std::filesystem::path(kRunner).parent_path() / "mandelbrot";
    CProcess runner;
    ASSERT_TRUE(StartRunner(runner,
                            StandIn(dir, "mandelbrot-on-dummy",
                                    "SDL_VIDEODRIVER=dummy exec '" + program.string() + "'"),
                            dir));
    const auto status = runner.Wait(std::chrono::minutes(2));
    ASSERT_TRUE(status.has_value()) << "the runner did not end";
    EXPECT_NE(*status, 0);
    EXPECT_NE(runner.Output().find("Error in CSDL::CreateRenderer : "), std::string::npos)
        << "stdout: " << runner.Output() << "\nstderr: " << runner.Errors();
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png.partial"));

    const std::set<std::string> left = DisplayLeftovers(runner.Pid());
    EXPECT_TRUE(left.empty()) << "left behind: " << *left.begin();
    std::filesystem::remove_all(dir);
}

// A window that takes long to appear: within seconds the runner says what it waits for, on which
// display, and how the program is; the wait is never silent. (The program here never opens one.)
TEST(Headless, LongWaitForTheWindowSaysWhatItWaitsFor)
{
    const auto dir = TempFolder();
    CProcess runner;
    ASSERT_TRUE(
        StartRunner(runner, StandIn(dir, "mandelbrot-without-a-window", "exec sleep 120"), dir));
    const bool said =
        WaitUntil([&] { return runner.Output().find("waiting ") != std::string::npos; },
                  std::chrono::seconds(60), &runner, std::chrono::milliseconds(100));
    runner.Stop(SIGINT);
    ASSERT_TRUE(said) << "stdout: " << runner.Output() << "\nstderr: " << runner.Errors();
    const std::string line = runner.Output().substr(runner.Output().find("waiting "));
    EXPECT_NE(line.find(" for a window titled \"Mandelbrot\" on the private display :"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("(openbox); mandelbrot: running (pid "), std::string::npos) << line;
    std::filesystem::remove_all(dir);
}

// The one full pass of the suite (several minutes): the saved picture, read from the screen once
// the window has all of it, is exact; the finished picture comes back whole after the window is
// minimized, covered, hidden by a desktop switch, dragged off screen, and minimized under a
// compositing manager (the runner compares the screen with the saved picture after each); and the
// program, closed through the window manager, ends with status 0, even with a burst of input
// queued ahead of the close: the runner gives it 10 s, and 2,000 events taken one per 50 ms turn,
// as the program once did, would take 100 s. The window manager is openbox, or the one named in
// MANDELBROT_WINDOW_MANAGER (scripts/test runs the sanitizer build's pass under GNOME's mutter,
// which composites the screen itself, so no other compositing manager is started there). The
// program runs with a preloaded library (FULL_PASS_PRELOAD): one that changes the floating-point
// environment before the program starts and again once SDL has its renderer (upward rounding, and
// a 53-bit x87 precision that turns pixels (432, 80) and (432, 400) black), so that the picture
// comes out exact only because the program sets the default environment itself; or, in a
// sanitizer build, one that lets a row's last present through (the program's own code runs whole
// under the sanitizers, in seconds rather than minutes). The run is started
// as a user starts it from a terminal on a Wayland desktop (GNOME's compositor, nested in Xvfb
// here, or the one named in MANDELBROT_STARTED_FROM), where WAYLAND_DISPLAY,
// XDG_SESSION_TYPE=wayland and SDL_VIDEODRIVER=wayland point every client at the desktop: it draws
// on its private display all the same, and no window appears on the desktop while it runs.
TEST(Headless, FullPassSavesTheExactPicture)
{
    const char* named = std::getenv("MANDELBROT_WINDOW_MANAGER");
    const std::string windowManager = named != nullptr && *named != '\0' ? named : "openbox";
    const WindowManager* entry = FindWindowManager(windowManager);
    ASSERT_NE(entry, nullptr) << "MANDELBROT_WINDOW_MANAGER names no window manager";
    const bool composites = entry->composites;
    const auto dir = TempFolder();
    const auto png = dir / "picture.png";
    std::string error;
    const char* from = std::getenv("MANDELBROT_STARTED_FROM");
    const auto desktop =
        StartDisplaySession(from != nullptr && *from != '\0' ? from : "mutter-nested", error);
    ASSERT_NE(desktop, nullptr) << error;
    CProcess runner;
    const CProcess::Options options = FromWaylandTerminal(*desktop);
    std::vector<std::string> command = {
        kRunner,         "--output", png.string(),       "--check-repaint",
        "--input-burst", "2000",     "--window-manager", windowManager};
    command.insert(command.end(), {"--preload", FULL_PASS_PRELOAD});
    ASSERT_TRUE(runner.Start(command, options));
    // However long the pass takes on a busy machine, the runner must go on: it reports the rows
    // done every 5 s while they grow, then a line a repaint trial. And it ends: the pass takes 4-12
    // minutes on a quiet machine and has taken 47 on two busy cores; within 55 (below CTest's
    // hour) it must be done.
    constexpr auto kStall = std::chrono::minutes(5);
    constexpr auto kPassWithin = std::chrono::minutes(55);
    std::size_t reported = 0;
    const auto started = std::chrono::steady_clock::now();
    auto grew = started;
    auto looked = started;
    std::optional<int> status;
    while (!(status = runner.Wait(std::chrono::seconds(1)))) {
        const auto now = std::chrono::steady_clock::now();
        if (now - looked >= std::chrono::seconds(5)) {
            looked = now;
            ASSERT_FALSE(
                desktop->WaitForWindow("Mandelbrot", std::chrono::milliseconds(0), nullptr))
                << "a window appeared on the desktop the run was started from\n"
                << runner.Output() << desktop->Logs();
        }
        if (runner.Output().size() != reported) {
            reported = runner.Output().size();
            grew = now;
        }
        ASSERT_TRUE(now - grew < kStall) << "the runner reported nothing new for 5 minutes:\n"
                                         << runner.Output();
        ASSERT_TRUE(now - started < kPassWithin) << "the run did not end within 55 minutes:\n"
                                                 << runner.Output();
    }
    EXPECT_EQ(*status, 0) << "stdout: " << runner.Output() << "\nstderr: " << runner.Errors();
    EXPECT_NE(runner.Output().find("mandelbrot exited with status 0"), std::string::npos)
        << runner.Output();
    EXPECT_NE(runner.Output().find("rows 480/480"), std::string::npos) << runner.Output();
    std::vector<std::string> trials = {"window minimized and restored", "window covered by a popup",
                                       "window on a desktop switched away and back",
                                       "window dragged three quarters off"};
    trials.emplace_back(composites ? windowManager + " composites the screen itself"
                                   : "window minimized and restored under a compositing manager");
    for (const auto& trial : trials) {
        EXPECT_NE(runner.Output().find("repaint check: " + trial), std::string::npos)
            << trial << " was not tried:\n"
            << runner.Output();
    }
    EXPECT_EQ(runner.Output().find("still wrong"), std::string::npos) << runner.Output();
    EXPECT_EQ(runner.Output().find("the screen still shows"), std::string::npos) << runner.Output();

    CImage picture;
    ASSERT_TRUE(ReadPng(png.string(), picture, error)) << error;
    EXPECT_EQ(Differences(picture, ExpectedPicture()), "");
    std::filesystem::remove_all(dir);
}
