// CScreen against a real SDL renderer on an Xvfb display, and CEvents with SDL's real event queue.
#include "ExpectedPicture.h"
#include "XDisplayEnvironment.h"
#include "display/CScreen.h"
#include "platform/CEvents.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Window, buffer and expected image share this size, and literals in the tests lean on it: x / 3
// is at most 213 for x = 639, so it still fits a colour byte.
constexpr int kW = 640;
constexpr int kH = 480;

// Drops alpha and puts red in bits 16 to 23, the layout of the CImage pixels: CColor(10, 20, 30,
// 255) gives 0x0A141E.
std::uint32_t Rgb(CColor c)
{
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

std::uint32_t Packed(CColor c)
{
    // Widening before the shift matters for alpha: 0xFF shifted left by 24 does not fit a signed
    // int.
    return std::uint32_t{c.a} << 24 | Rgb(c);
}

// Reads the window until it shows expected (the X server shows a present a moment after SDL
// returns); the last read is returned either way.
CImage ScreenEventually(const CImage& expected)
{
    CXSession& x = XDisplayEnvironment::Session();
    CImage shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A failed read counts as "not yet" and is retried, and shot is compared only after a read
        // that succeeded. On a timeout the caller compares again, so its assertion prints the
        // differences.
        if (x.ReadPixels(shot) && Differences(shot, expected).empty()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return shot;
}

CImage Filled(std::uint32_t rgb)
{
    CImage image;
    image.width = kW;
    image.height = kH;
    image.rgb.assign(static_cast<std::size_t>(kW) * kH, rgb);
    return image;
}

} // namespace

TEST(Screen, BufferStartsZeroedAndClearFillsIt)
{
    CScreen s;
    s.Init("screen test", kW, kH);
    s.CreateBuffer();
    bool allZero = true;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            allZero = allZero && Packed(s.GetPixel(x, y)) == 0;
        }
    }
    EXPECT_TRUE(allZero) << "a new buffer reads transparent black (all bytes zero)";

    s.Clear(CColor(0, 0, 0, 255));
    bool allOpaqueBlack = true;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            allOpaqueBlack = allOpaqueBlack && Packed(s.GetPixel(x, y)) == 0xFF000000U;
        }
    }
    EXPECT_TRUE(allOpaqueBlack);
    s.Destroy();
}

TEST(Screen, PixelsAddressedRowMajor)
{
    CScreen s;
    s.Init("screen test", kW, kH);
    s.CreateBuffer();
    EXPECT_EQ(s.Offset(3, 2), 3 + 2 * kW);
    EXPECT_EQ(s.Offset(kW - 1, kH - 1), kW * kH - 1);

    const struct {
        int x;
        int y;
        std::uint32_t packed;
    } writes[] = {{0, 0, 0xFF010203U},
                  {3, 2, 0xFF102030U},
                  {kW - 1, 0, 0xFFAABBCCU},
                  {0, 1, 0xFF445566U},
                  {kW - 1, kH - 1, 0x80FFFFFFU}};
    for (const auto& w : writes) {
        s.SetPixel(w.x, w.y, CColor(w.packed));
    }
    for (const auto& w : writes) {
        EXPECT_EQ(Packed(s.GetPixel(w.x, w.y)), w.packed) << "(" << w.x << ", " << w.y << ")";
    }
    EXPECT_EQ(Packed(s.GetPixel(1, 0)), 0U) << "neighbours stay untouched";
    s.Destroy();
}

TEST(Screen, PresentShowsTheFramebuffer)
{
    CScreen s;
    s.Init("present test", kW, kH);
    s.CreateBuffer();
    s.Clear(CColor(0, 0, 40, 255));
    CImage expected = Filled(0x000028);
    for (int x = 0; x < kW; ++x) {
        const CColor c(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x / 3), 200, 255);
        s.SetPixel(x, 7, c);
        expected.rgb[7U * static_cast<std::size_t>(kW) + static_cast<std::size_t>(x)] = Rgb(c);
    }
    s.SetPixel(0, 0, CColor(255, 0, 0, 255));
    expected.rgb[0] = 0xFF0000;
    s.SetPixel(kW - 1, kH - 1, CColor(0, 255, 0, 255));
    expected.rgb.back() = 0x00FF00;
    s.Present();

    CXSession& x = XDisplayEnvironment::Session();
    ASSERT_TRUE(x.WaitForWindow("present test", std::chrono::seconds(10), nullptr));
    int w = 0;
    int h = 0;
    ASSERT_TRUE(x.WindowSize(w, h));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_EQ(Differences(ScreenEventually(expected), expected), "");

    // Clear only writes the buffer; the window keeps what was last presented.
    s.Clear(CColor(255, 255, 255, 255));
    EXPECT_EQ(Packed(s.GetPixel(5, 5)), 0xFFFFFFFFU);
    CImage unchanged;
    ASSERT_TRUE(x.ReadPixels(unchanged));
    EXPECT_EQ(Differences(unchanged, expected), "");

    s.Present();
    const CImage white = Filled(0xFFFFFF);
    EXPECT_EQ(Differences(ScreenEventually(white), white), "");
    s.Destroy();
}

TEST(Screen, WithoutBufferClearAndPresentUseTheRenderer)
{
    CScreen s;
    // CreateBuffer is left out on purpose: this covers Clear and Present when no framebuffer
    // exists.
    s.Init("renderer test", kW, kH);
    s.Clear(CColor(10, 20, 30, 255));
    s.Present();

    CXSession& x = XDisplayEnvironment::Session();
    ASSERT_TRUE(x.WaitForWindow("renderer test", std::chrono::seconds(10), nullptr));
    const CImage expected = Filled(0x0A141E);
    EXPECT_EQ(Differences(ScreenEventually(expected), expected), "");

    s.Destroy();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The X server can take a moment to drop the window after Destroy returns, so the check polls
    // until no current window is left or ten seconds pass.
    while (x.Client().windows.Current() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(x.Client().windows.Current() != 0) << "Destroy closes the window";
}

// Gives each test a freshly started SDL event subsystem without opening a window, and shuts SDL
// down afterwards so no queued event reaches the next test.
class Events : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Starting SDL may queue events of its own; they would upset the tests that expect an
        // empty queue.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_Quit(); }

    // Sets nothing but the type; SDL copies the event, so the local may go out of scope. A failed
    // assertion here returns from Push only, and the calling test carries on.
    static void Push(std::uint32_t type)
    {
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
};

TEST_F(Events, EmptyQueueLeavesQuitUnset)
{
    CEvents e;
    EXPECT_FALSE(e.IsQuit());
    e.Poll();
    e.Poll();
    EXPECT_FALSE(e.IsQuit());
}

TEST_F(Events, OnePollTakesEveryPendingEventAndQuitStaysSet)
{
    CEvents e;
    Push(SDL_KEYDOWN);
    Push(SDL_QUIT);
    e.Poll();
    EXPECT_TRUE(e.IsQuit()) << "a key press queued ahead of the quit does not delay it";
    // With a null array and SDL_PEEKEVENT, SDL counts the matching events and removes none.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0)
        << "the queue is empty after one poll";

    Push(SDL_KEYDOWN);
    Push(SDL_MOUSEMOTION);
    e.Poll();
    e.Poll();
    EXPECT_TRUE(e.IsQuit()) << "the flag is never reset";
}

TEST_F(Events, QuitBehindThousandsOfEventsIsSeenByOnePoll)
{
    CEvents e;
    constexpr int kQueued = 20000;
    const std::uint32_t kinds[] = {SDL_MOUSEMOTION, SDL_KEYDOWN, SDL_KEYUP, SDL_MOUSEBUTTONDOWN,
                                   SDL_MOUSEBUTTONUP};
    for (int i = 0; i < kQueued; ++i) {
        // Cycles through the five kinds, none of which is SDL_QUIT.
        Push(kinds[i % 5]);
    }
    e.Poll();
    EXPECT_FALSE(e.IsQuit()) << "no quit among them";
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);

    for (int i = 0; i < kQueued; ++i) {
        Push(kinds[i % 5]);
    }
    Push(SDL_QUIT);
    // Events on both sides of the quit: it sits at position 20001 of 20101, so a poll that handles
    // only a limited batch would miss it.
    for (int i = 0; i < 100; ++i) {
        Push(SDL_MOUSEMOTION);
    }
    e.Poll();
    EXPECT_TRUE(e.IsQuit());
}

// Only an expose asks for a redraw; the request survives other events and is taken once.
TEST_F(Events, ExposeRequestsOneRedraw)
{
    // Push cannot be used here, because a window event also needs its subtype in window.event.
    const auto pushWindowEvent = [](std::uint8_t what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    CEvents e;
    e.Poll();
    EXPECT_FALSE(e.TakeRedraw()) << "nothing queued";

    // These have the same SDL_WINDOWEVENT type as an expose, so only the subtype tells them apart.
    for (const std::uint8_t other :
         {SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_ENTER}) {
        pushWindowEvent(other);
    }
    Push(SDL_MOUSEMOTION);
    e.Poll();
    EXPECT_FALSE(e.TakeRedraw()) << "no expose among them";

    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Push(SDL_KEYDOWN);
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    e.Poll();
    e.Poll();
    EXPECT_TRUE(e.TakeRedraw()) << "kept across a later poll with an empty queue";
    EXPECT_FALSE(e.TakeRedraw()) << "taken once, however many exposes came";
    EXPECT_FALSE(e.IsQuit());

    // The earlier request has been taken, so this expose must raise a new one, and a quit in the
    // same poll must not swallow it.
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Push(SDL_QUIT);
    e.Poll();
    EXPECT_TRUE(e.IsQuit());
    EXPECT_TRUE(e.TakeRedraw());
}

// The environment has to be registered before RUN_ALL_TESTS, which sets it up ahead of the first
// test. GoogleTest takes ownership of the pointer, so it must not be deleted here.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XDisplayEnvironment("none"));
    return RUN_ALL_TESTS();
}
