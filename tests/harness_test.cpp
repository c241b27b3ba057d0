// The harness's own promises, which every test of the program relies on: a private display lets
// in only its own clients and has its window manager started whole; what it starts sees only that
// display, and a home of its own (and a /run of its own where it needs one); a child that hangs
// tells where it waits; a failed check of the window says what lay over it.
#include "CProcess.h"
#include "CXSession.h"
#include "ExpectedPicture.h"
#include "RowProgress.h"
#include "SeenOnScreen.h"
#include "SessionFiles.h"
#include "StartDisplaySession.h"
#include "WindowManager.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// What a test tells of a child it waited for in vain: where each thread waits, what it has loaded.
TEST(Program, ActivityTellsWhereAChildWaits)
{
    CProcess child;
    ASSERT_TRUE(child.Start({"sleep", "30"}, {}));
    ASSERT_TRUE(WaitUntil([&] { return child.Activity().find("state S") != std::string::npos; },
                          std::chrono::seconds(10), &child, std::chrono::milliseconds(10)))
        << child.Activity();
    const std::string activity = child.Activity();
    EXPECT_NE(activity.find("(sleep) state S in "), std::string::npos) << activity;
    EXPECT_NE(activity.find(" libc"), std::string::npos) << activity; // libc.so.6, libc-2.31.so
    EXPECT_EQ(activity.find("child "), std::string::npos) << activity;
    child.Stop();
    EXPECT_EQ(child.Activity(), "not running");
}

// ... and the bytes waiting in its pipes and sockets: here 6 sent to it on descriptor 3, unread.
TEST(Program, ActivityTellsTheBytesWaitingForAChild)
{
    CProcess child;
    ASSERT_TRUE(child.Start({"bash", "-c", "exec 3< <(echo hello); exec sleep 30"}, {}));
    ASSERT_TRUE(
        WaitUntil([&] { return child.Activity().find("(sleep) state S") != std::string::npos; },
                  std::chrono::seconds(10), &child, std::chrono::milliseconds(10)))
        << child.Activity();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string activity = child.Activity();
            const std::size_t at = activity.find("fd 3 pipe:[");
            return at != std::string::npos &&
                   activity.find("]: 6 bytes unread\n", at) == activity.find(']', at);
        },
        std::chrono::seconds(10), &child, std::chrono::milliseconds(10)))
        << child.Activity();
    child.Stop();
}

// ... and every process's stacks, each thread's, from the test's children down to theirs.
TEST(Program, StacksTellWhereEachProcessWaits)
{
    CProcess child;
    ASSERT_TRUE(child.Start({"sh", "-c", "sleep 30 & exec sleep 31"}, {}));
    ASSERT_TRUE(WaitUntil([&] { return child.Activity().find("child ") != std::string::npos; },
                          std::chrono::seconds(10), &child, std::chrono::milliseconds(10)))
        << child.Activity();
    const std::string stacks = StacksOfDescendants();
    // The child (sleep 31, exec'd by sh) and its own child (sleep 30), each waiting in its sleep.
    const std::string childLine = std::to_string(child.Pid()) + " (sleep):\n";
    const std::size_t at = stacks.find(childLine);
    ASSERT_NE(at, std::string::npos) << stacks;
    EXPECT_NE(stacks.find("nanosleep", at), std::string::npos) << stacks;
    EXPECT_NE(stacks.find(" (sleep):\n", at + childLine.size()), std::string::npos) << stacks;
    EXPECT_EQ(stacks.find("(no stacks"), std::string::npos) << stacks;
    child.Stop();
}

// ... and of the processes it started: a helper it waits for shows, and so does one that ended.
TEST(Program, ActivityTellsOfTheProcessesItStarted)
{
    CProcess child;
    ASSERT_TRUE(child.Start({"sh", "-c", "/bin/true & sleep 30 & exec sleep 31"}, {}));
    const auto shows = [&](const std::string& text) {
        return child.Activity().find(text) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] { return shows("(sleep) state S") && shows("(true) state Z"); },
                          std::chrono::seconds(10), &child, std::chrono::milliseconds(10)))
        << child.Activity();
    const std::string activity = child.Activity();
    EXPECT_NE(activity.find("thread "), std::string::npos) << activity;
    EXPECT_NE(activity.find("child "), std::string::npos) << activity;
    EXPECT_NE(activity.find(") state Z in "), std::string::npos) << activity;
    child.Stop();
}

// The private display lets in only clients that present its cookie.
TEST(PrivateDisplay, RefusesClientsWithoutTheCookie)
{
    std::string error;
    const auto session = StartDisplaySessionAs<CXSession>("none", error);
    ASSERT_NE(session, nullptr) << error;
    CXSession& x = *session;

    const std::string noCookie = x.AuthorityFile() + ".empty";
    std::ofstream(noCookie).close();
    EXPECT_FALSE(CXConnection::CanConnect(x.DisplayName(), noCookie))
        << "a client without the cookie was let in";
    EXPECT_TRUE(CXConnection::CanConnect(x.DisplayName(), x.AuthorityFile()))
        << "a client with the cookie was refused";
}

// A display killed as a crash kills it leaves nothing once its session stops: neither the server's
// socket nor a lock, which a server that is killed cannot remove itself (Xvfb started with
// -displayfd takes no lock; the Xwayland of mutter and KWin has one).
TEST(PrivateDisplay, KilledServerLeavesNoLockOrSocket)
{
    std::string error;
    auto session = StartDisplaySessionAs<CXSession>("none", error);
    ASSERT_NE(session, nullptr) << error;
    const std::string number = session->DisplayName().substr(1);
    const std::string lock = "/tmp/.X" + number + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + number;
    ASSERT_TRUE(std::filesystem::exists(socket));
    ASSERT_TRUE(session->KillServer());
    session->Stop();
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_FALSE(std::filesystem::exists(socket));
}

// A window mapped the moment the session has started its window manager is mapped at once, as SDL
// waits for it to be (its window would never appear otherwise). openbox announces itself before it
// has started whole, and a window mapped in between stayed unmapped until some other event reached
// openbox: every such window stayed unmapped, when the session waited for the announcement only.
TEST(PrivateDisplay, WindowMappedAtOnceAfterTheWindowManagerStartsIsMapped)
{
    for (int run = 0; run < 5; ++run) {
        std::string error;
        const auto session = StartDisplaySessionAs<CXSession>("openbox", error);
        ASSERT_NE(session, nullptr) << error;
        CXSession& x = *session;
        CXConnection client;
        ASSERT_TRUE(client.Open(x.DisplayName(), x.AuthorityFile(), error)) << error;
        Display* d = client.Get();
        const Window window = XCreateSimpleWindow(d, client.Root(), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(d, window, StructureNotifyMask);
        XMapWindow(d, window);
        XFlush(d);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool mapped = false;
        while (!mapped && std::chrono::steady_clock::now() < deadline) {
            while (!mapped && XPending(d) > 0) {
                XEvent event;
                XNextEvent(d, &event);
                mapped = event.type == MapNotify;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(mapped) << "run " << run << ": the window was not mapped within 5 s\n"
                            << x.Logs();
    }
}

// A border drawn on the window itself, as dwm and xmonad draw theirs (1 pixel) and bspwm its own
// (2): the window's area read is what lies inside it, at the window's own size, its corners the
// window's own pixels.
TEST(PrivateDisplay, WindowReadInsideItsBorder)
{
    std::string error;
    const auto session = StartDisplaySessionAs<CXSession>("none", error);
    ASSERT_NE(session, nullptr) << error;
    CXSession& x = *session;
    CXConnection client;
    ASSERT_TRUE(client.Open(x.DisplayName(), x.AuthorityFile(), error)) << error;
    Display* d = client.Get();
    const unsigned long red = 0xFF0000;
    const unsigned long green = 0x00FF00;
    const unsigned long blue = 0x0000FF;
    for (const unsigned border : {1U, 2U, 5U}) {
        SCOPED_TRACE("a border of " + std::to_string(border));
        const int width = 64;
        const int height = 48;
        const Window window =
            XCreateSimpleWindow(d, client.Root(), 100, 50, width, height, border, red, blue);
        XStoreName(d, window, "Bordered");
        XSelectInput(d, window, ExposureMask);
        XMapWindow(d, window);
        XSync(d, False);
        GC gc = XCreateGC(d, window, 0, nullptr);
        XSetForeground(d, gc, green);
        const auto drawn = [&] {
            XFillRectangle(d, window, gc, 0, 0, 1, 1);
            XFillRectangle(d, window, gc, width - 1, height - 1, 1, 1);
            XSync(d, False);
            return true;
        };
        ASSERT_TRUE(x.WaitForWindow("Bordered", std::chrono::seconds(10), nullptr)) << x.Logs();
        CImage shot;
        ASSERT_TRUE(
            WaitUntil([&] { return drawn() && x.ReadPixels(shot) && shot.At(0, 0) == green; },
                      std::chrono::seconds(10), nullptr, std::chrono::milliseconds(50)))
            << "the window's corner read as 0x" << std::hex
            << (shot.rgb.empty() ? 0 : shot.At(0, 0));
        EXPECT_EQ(shot.width, width);
        EXPECT_EQ(shot.height, height);
        EXPECT_EQ(shot.At(width - 1, height - 1), green);
        EXPECT_EQ(shot.At(1, 0), blue);
        EXPECT_EQ(shot.At(0, height - 1), blue);
        XFreeGC(d, gc);
        XDestroyWindow(d, window);
        XSync(d, False);
    }
}

// What the caller's own desktop session has in the environment never reaches a child: a child gets
// a display, a session or a home only from what it is given.
TEST(Program, ChildSeesNoneOfTheCallersDesktop)
{
    std::map<std::string, std::string> saved;
    for (const auto& name : CallersSessionVariables()) {
        if (const char* value = std::getenv(name.c_str()); value != nullptr) {
            saved[name] = value;
        }
        setenv(name.c_str(), ("callers-" + name).c_str(), 1);
    }
    CProcess child;
    CProcess::Options options;
    options.env = {{"DISPLAY", ":private"}};
    options.out = CProcess::Stream::Capture;
    ASSERT_TRUE(child.Start({"env"}, options));
    ASSERT_EQ(child.Wait(std::chrono::seconds(30)), 0);
    for (const auto& name : CallersSessionVariables()) {
        unsetenv(name.c_str());
    }
    for (const auto& [name, value] : saved) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    EXPECT_EQ(child.Output().find("callers-"), std::string::npos) << child.Output();
    EXPECT_NE(child.Output().find("\nDISPLAY=:private\n"), std::string::npos) << child.Output();
}

// The scripts start what runs on a private display without the caller's display and session too:
// their list is the harness's.
TEST(Program, ScriptsRemoveTheSameVariables)
{
    std::ifstream in(COMMON_SCRIPT);
    std::stringstream text;
    text << in.rdbuf();
    const std::string script = text.str();
    const std::size_t start = script.find("callers_session_variables=(");
    ASSERT_NE(start, std::string::npos) << COMMON_SCRIPT << " has no callers_session_variables";
    const std::size_t open = script.find('(', start);
    std::stringstream list(script.substr(open + 1, script.find(')', open) - open - 1));
    std::vector<std::string> names;
    for (std::string name; list >> name;) {
        names.push_back(name);
    }
    EXPECT_EQ(names, CallersSessionVariables());
}

// A part that finds files in /run, as a daemon of its users' systems makes them, gets a /run of its
// own that holds only those; the system's /run and its mounts stay as they were.
TEST(Program, FilesInRunAreThePartsOwn)
{
    WindowManager entry{};
    entry.name = "probe";
    entry.command = {"sh", "-c",
                     "test -f /run/probe.socket && test \"$(ls -A /run)\" = probe.socket"};
    entry.runFiles = {"probe.socket"};
    std::vector<std::string> argv;
    std::string error;
    ASSERT_TRUE(CommandLine(entry, {}, "", argv, error)) << error;
    const auto mounts = [] {
        std::ifstream in("/proc/self/mountinfo");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string before = mounts();
    CProcess child;
    CProcess::Options options;
    options.err = CProcess::Stream::Capture;
    ASSERT_TRUE(child.Start(argv, options));
    EXPECT_EQ(child.Wait(std::chrono::seconds(30)), 0) << child.Errors();
    EXPECT_FALSE(std::filesystem::exists("/run/probe.socket"));
    EXPECT_EQ(mounts(), before);
}

// A part of a display lives in the session's folder: its home, its configuration, cache, data and
// state, its runtime folder and its temporary files are all there, whatever the caller's are.
TEST(PrivateDisplay, PartsHaveAHomeOfTheirOwn)
{
    std::string error;
    const auto session = StartDisplaySessionAs<CXSession>("none", error);
    ASSERT_NE(session, nullptr) << error;
    CXSession& x = *session;
    const std::string folder = x.Server().Folder();
    const auto env = x.ClientEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const auto found = std::find_if(
            env.begin(), env.end(), [&](const auto& variable) { return variable.first == name; });
        ASSERT_NE(found, env.end()) << name << " is not the session's own";
        EXPECT_EQ(found->second.rfind(folder, 0), 0U) << name << "=" << found->second;
    }
}

// The part a failure message counts is the part the program has drawn: up to the last pixel that
// shows its colour outside the set, not a cover over the rows not drawn yet.
TEST(ReadBack, DifferencesAreCountedInThePartDrawn)
{
    // A picture of 4 x 3 whose pixels are all outside the set (nowhere black).
    CImage expected{4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    struct Case {
        const char* what;
        std::vector<std::uint32_t> shot;
        const char* message;
    };
    const Case cases[] = {
        {"the first row drawn, exact",
         {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0},
         "0 of the 4 pixels drawn differ"},
        {"a cover over the last row, not drawn yet",
         {1, 2, 3, 4, 0, 0, 0, 0, 0xff, 0xff, 0, 0},
         "0 of the 4 pixels drawn differ"},
        {"a cover over the drawn part and beyond",
         {1, 0xff, 0xff, 4, 5, 0, 0xff, 0, 0, 0, 0, 0},
         "2 of the 5 pixels drawn differ; the first: (1, 0) 0xff expected 0x2; (2, 0) 0xff "
         "expected 0x3;"},
        {"every pixel drawn wrong",
         {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0},
         "6 of the 6 pixels drawn differ; the first: (0, 0) 0xff expected 0x1;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CImage shot{4, 3, c.shot};
        const std::string message = DrawnPartDifferences(shot, expected);
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
    }
}

// A window over the program's: the message of the failed read-back names it (title, class,
// process), counts only the pixels drawn, and saves what the screen showed.
TEST(PrivateDisplay, FailedReadBackNamesTheWindowOverTheProgram)
{
    std::string error;
    const auto session = StartDisplaySessionAs<CXSession>("openbox", error);
    ASSERT_NE(session, nullptr) << error;
    CXSession& x = *session;
    CProcess program;
    CProcess::Options options;
    options.env = x.ClientEnvironment();
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Capture;
    ASSERT_TRUE(program.Start({MANDELBROT_EXE}, options));
    ASSERT_TRUE(x.WaitForWindow("Mandelbrot", kWindowAppearsWithin, &program)) << x.Logs();
    ASSERT_TRUE(WaitUntil([&] { return RowComplete(x, 1); }, std::chrono::minutes(3), &program,
                          std::chrono::milliseconds(50)));

    // A message window of another process's, over the drawn rows: override-redirect, so that it
    // lies exactly there.
    CArea area;
    ASSERT_TRUE(x.Client().windows.Placement(area));
    CXConnection other;
    ASSERT_TRUE(other.Open(x.DisplayName(), x.AuthorityFile(), error)) << error;
    Display* d = other.Get();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    const Window cover =
        XCreateWindow(d, other.Root(), area.left + 100, area.top, 200, 40, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(d, cover, "A message from the wallpaper helper");
    char name[] = "helper";
    char windowClass[] = "Helper";
    XClassHint hint{name, windowClass};
    XSetClassHint(d, cover, &hint);
    const long pid = 4242;
    XChangeProperty(d, cover, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapRaised(d, cover);
    XSync(d, False);

    CImage shot;
    ASSERT_TRUE(WaitUntil([&] { return x.ReadPixels(shot) && shot.At(150, 20) == 0xFFFFFF; },
                          std::chrono::seconds(10), nullptr, std::chrono::milliseconds(50)));
    std::string folder;
    ASSERT_TRUE(MakePrivateFolder("seen", folder, error)) << error;
    setenv("MANDELBROT_SEEN_DIR", folder.c_str(), 1);
    const std::string message = WhatWasSeen(x, shot, ExpectedPicture());
    unsetenv("MANDELBROT_SEEN_DIR");
    std::printf("%s", message.c_str());
    EXPECT_NE(
        message.find("\"A message from the wallpaper helper\" class Helper process 4242, 200 x "
                     "40 at "),
        std::string::npos)
        << message;
    // The first differing pixel is the cover's top left corner; the count stays within the rows
    // drawn, short of the cover's last row (row 39), which lies over rows not drawn yet.
    EXPECT_NE(message.find("pixels drawn differ; the first: (100, 0) 0xffffff"), std::string::npos)
        << message;
    unsigned long wrong = 0;
    unsigned long drawn = 0;
    ASSERT_EQ(std::sscanf(message.c_str(), "%lu of the %lu pixels drawn", &wrong, &drawn), 2)
        << message;
    EXPECT_LT(drawn, 39UL * 640UL) << message;
    EXPECT_LE(wrong, 200UL * (drawn / 640 + 1)) << message;
    const std::string png =
        folder + "/PrivateDisplay.FailedReadBackNamesTheWindowOverTheProgram.png";
    EXPECT_NE(message.find("the display as it showed: " + png), std::string::npos) << message;
    CImage screen;
    ASSERT_TRUE(ReadPng(png, screen, error)) << error;
    EXPECT_EQ(screen.width, kScreenWidth);
    EXPECT_EQ(screen.At(area.left + 150, area.top + 20), 0xFFFFFFU);
    program.Stop();
    RemovePrivateFolder(folder);
}
