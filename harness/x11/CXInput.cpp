// XTest's pointer and keys.
#include "CXInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

// Fakes pointer and keyboard input with XTest, and warps the pointer where only its position
// matters. The connection must be open. XSync makes the server process the requests before a
// method returns, but the program receiving the events may still have to handle them. Click and
// Drag pause between their steps, while SendInput sends its burst without waiting and then parks
// the pointer through MovePointerAway.
void CXInput::MovePointer(int left, int top)
{
    Display* d = x.Get();
    XTestFakeMotionEvent(d, DefaultScreen(d), left, top, CurrentTime);
    XSync(d, False);
}

void CXInput::MovePointerAway(const CArea& area)
{
    Display* d = x.Get();
    const CArea screen = x.Screen();
    const int corners[4][2] = {{screen.width - 1, screen.height - 1},
                               {0, 0},
                               {screen.width - 1, 0},
                               {0, screen.height - 1}};
    // The first corner outside area wins, beginning at the bottom right. If area covers all four
    // corners, the pointer stays where it is.
    for (const auto& corner : corners) {
        const bool inside = corner[0] >= area.left && corner[0] < area.left + area.width &&
                            corner[1] >= area.top && corner[1] < area.top + area.height;
        if (!inside) {
            XWarpPointer(d, None, x.Root(), 0, 0, 0, 0, corner[0], corner[1]);
            break;
        }
    }
    XSync(d, False);
}

void CXInput::PressShortcut(int left, int top, const std::vector<std::string>& keys)
{
    Display* d = x.Get();
    XWarpPointer(d, None, x.Root(), 0, 0, 0, 0, left, top);
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    PressKeys(keys);
}

void CXInput::PressKeys(const std::vector<std::string>& keys)
{
    Display* d = x.Get();
    std::vector<unsigned int> codes;
    for (const std::string& key : keys) {
        codes.push_back(XKeysymToKeycode(d, XStringToKeysym(key.c_str())));
        XTestFakeKeyEvent(d, codes.back(), True, CurrentTime);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(d, *code, False, CurrentTime);
    }
    XSync(d, False);
}

void CXInput::Click(int left, int top)
{
    constexpr std::chrono::milliseconds kMoment{150};
    Display* d = x.Get();
    MovePointer(left - 4, top - 4);
    std::this_thread::sleep_for(kMoment);
    MovePointer(left, top);
    std::this_thread::sleep_for(kMoment);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(kMoment);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void CXInput::Drag(int fromLeft, int fromTop, int toLeft, int toTop)
{
    Display* d = x.Get();
    const int screen = DefaultScreen(d);
    XTestFakeMotionEvent(d, screen, fromLeft, fromTop, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Multiplying before dividing makes the last step land exactly on the target: from 0 to
        // 50, step 1 gives 2, step 10 gives 25 and step 20 gives 50.
        XTestFakeMotionEvent(d, screen, fromLeft + (toLeft - fromLeft) * step / kSteps,
                             fromTop + (toTop - fromTop) * step / kSteps, CurrentTime);
        XSync(d, False);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void CXInput::SendInput(const CArea& area, int events)
{
    // An empty area holds no point to aim at, and the remainders by width and height below would
    // divide by zero.
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    Display* d = x.Get();
    const auto key = static_cast<unsigned int>(XKeysymToKeycode(d, XK_a));
    for (int i = 0; i < events; ++i) {
        // In each run of 20 events, 5 and 15 are key presses, 7 is a click and the other 17 are
        // motion. If the keyboard has no such key, 5 and 15 become motion too.
        if (i % 10 == 5 && key != 0) {
            XTestFakeKeyEvent(d, key, True, CurrentTime);
            XTestFakeKeyEvent(d, key, False, CurrentTime);
        } else if (i % 20 == 7) {
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
        } else {
            // Points spread over the area; consecutive ones always differ.
            XTestFakeMotionEvent(d, DefaultScreen(d), area.left + (i * 37) % area.width,
                                 area.top + (i * 53) % area.height, CurrentTime);
        }
    }
    XSync(d, False);
    MovePointerAway(area);
}
