// A user's hand on the pointer while the program draws, in a thread of its own: sweeping over the
// window and its title bar, across the title bar's buttons and the window's edges, about 100
// moves a second; or resting on the title bar, or on the window's left edge, where a frame or a
// decoration changes the pointer to a resize cursor.
#pragma once

#include "CDisplaySession.h"

#include <atomic>
#include <memory>
#include <thread>

class CHand {
public:
    enum class Gesture { Sweep, RestOnTitleBar, RestOnEdge };
    static const char* Name(Gesture gesture);

    CHand() = default;
    CHand(const CHand&) = delete;
    CHand& operator=(const CHand&) = delete;
    ~CHand() { Stop(); }

    // Puts the hand on the session's followed window; false where the session has no pointer to
    // move.
    bool Start(CDisplaySession& session, Gesture gesture);
    // Takes the hand away; how many moves it made.
    long Stop();

private:
    void Run(Gesture gesture);

    std::unique_ptr<CPointer> pointer;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<long> moves{0};
};
