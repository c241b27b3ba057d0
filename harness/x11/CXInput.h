// Input into an X display through XTest, as a user's pointer and keyboard give it: pointer
// motion, clicks, drags, shortcuts and a busy user's burst of events.
#pragma once

#include "CImage.h"
#include "CXConnection.h"

#include <string>
#include <vector>

class CXInput {
public:
    explicit CXInput(CXConnection& connection) : x(connection) {}

    // Moves the pointer to (left, top) of the screen.
    void MovePointer(int left, int top);
    // Moves the pointer into a corner of the screen outside area, so that no cursor covers it.
    void MovePointerAway(const CArea& area);
    // Moves the pointer to (left, top) of the screen, gives the window there the keyboard, and
    // presses the keys together, then releases them, as a user's shortcut does ("Alt_L", "F4").
    void PressShortcut(int left, int top, const std::vector<std::string>& keys);
    // Presses the keys together, then releases them, into whichever window has the keyboard.
    void PressKeys(const std::vector<std::string>& keys);
    // A user's click of the first mouse button at (left, top) on the screen: the pointer moved
    // there from a little way off, then pressed and released, each a moment after the last (a
    // toolkit's button acts on a press that follows the pointer's arrival over it).
    void Click(int left, int top);
    // A drag with the first button from (fromLeft, fromTop) to (toLeft, toTop), in 20 steps.
    void Drag(int fromLeft, int fromTop, int toLeft, int toTop);
    // Sends about `events` input events into area, as a busy user would: pointer motion across
    // it, clicks and key presses; then moves the pointer away again.
    void SendInput(const CArea& area, int events);

private:
    CXConnection& x;
};
