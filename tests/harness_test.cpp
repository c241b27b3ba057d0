// The harness's own promises, which every test of the program relies on: a private display lets
// in only its own clients and has its window manager started whole, and a child that hangs tells
// where it waits.
#include "CProcess.h"
#include "CXSession.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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
    child.Stop();
    EXPECT_EQ(child.Activity(), "not running");
}

// The private display lets in only clients that present its cookie.
TEST(PrivateDisplay, RefusesClientsWithoutTheCookie)
{
    CXSession x;
    std::string error;
    ASSERT_TRUE(x.Start("none", error)) << error;

    const std::string noCookie = x.AuthorityFile() + ".empty";
    std::ofstream(noCookie).close();
    EXPECT_FALSE(CXConnection::CanConnect(x.DisplayName(), noCookie))
        << "a client without the cookie was let in";
    EXPECT_TRUE(CXConnection::CanConnect(x.DisplayName(), x.AuthorityFile()))
        << "a client with the cookie was refused";
}

// A window mapped the moment the session has started its window manager is mapped at once, as SDL
// waits for it to be (its window would never appear otherwise). openbox announces itself before it
// has started whole, and a window mapped in between stayed unmapped until some other event reached
// openbox: every such window stayed unmapped, when the session waited for the announcement only.
TEST(PrivateDisplay, WindowMappedAtOnceAfterTheWindowManagerStartsIsMapped)
{
    for (int run = 0; run < 5; ++run) {
        CXSession x;
        std::string error;
        ASSERT_TRUE(x.Start("openbox", error)) << error;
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
