// The hand's paths, in the followed window's client-area coordinates (its title bar above it).
#include "CHand.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>

namespace {

struct Point {
    int x;
    int y;
};

// Inside a title bar of any of the desktops (openbox's is about 20 pixels high, GNOME's and
// libdecor's GTK one about 37), and on the window's left edge.
constexpr int kTitleBar = -12;
constexpr Point kOnTitleBar{320, kTitleBar};
constexpr Point kOnEdge{-1, 240};
// The sweep: from the middle up into the title bar, right across its buttons and past the window's
// right edge, down along that edge, back in, left across the whole title bar and past the left
// edge, down along it, and back to the middle.
constexpr Point kSweep[] = {{320, 240}, {320, kTitleBar}, {636, kTitleBar}, {644, kTitleBar},
                            {642, 240}, {600, 240},       {4, kTitleBar},   {-3, kTitleBar},
                            {-3, 240},  {320, 240}};
constexpr int kStep = 8;                        // pixels a move, at most
constexpr std::chrono::milliseconds kEvery{10}; // about 100 moves a second

} // namespace

const char* CHand::Name(Gesture gesture)
{
    switch (gesture) {
    case Gesture::Sweep:
        return "sweeping";
    case Gesture::RestOnTitleBar:
        return "resting on the title bar";
    case Gesture::RestOnEdge:
        return "resting on the edge";
    }
    return "";
}

bool CHand::Start(CDisplaySession& session, Gesture gesture)
{
    Stop();
    pointer = session.NewPointer();
    if (pointer == nullptr) {
        return false;
    }
    stopping = false;
    moves = 0;
    thread = std::thread([this, gesture] { Run(gesture); });
    return true;
}

long CHand::Stop()
{
    stopping = true;
    if (thread.joinable()) {
        thread.join();
    }
    pointer.reset();
    return moves;
}

void CHand::Run(Gesture gesture)
{
    const auto moveTo = [this](Point point) {
        if (pointer->MoveTo(point.x, point.y)) {
            ++moves;
        }
        std::this_thread::sleep_for(kEvery);
    };
    if (gesture != Gesture::Sweep) {
        // It comes from the middle of the window, as a hand does, and then stays.
        moveTo(kSweep[0]);
        moveTo(gesture == Gesture::RestOnTitleBar ? kOnTitleBar : kOnEdge);
        while (!stopping) {
            std::this_thread::sleep_for(kEvery);
        }
        return;
    }
    Point at = kSweep[0];
    for (std::size_t next = 1; !stopping; next = (next + 1) % std::size(kSweep)) {
        const Point to = kSweep[next];
        while (!stopping && (at.x != to.x || at.y != to.y)) {
            const auto toward = [](int from, int target) {
                return from + std::max(-kStep, std::min(kStep, target - from));
            };
            at = {toward(at.x, to.x), toward(at.y, to.y)};
            moveTo(at);
        }
    }
}
