// The program's input: takes SDL's pending events, remembers whether a quit event was seen and
// whether the window system asked for the window to be drawn again.
#pragma once

#include <cstdint>

class CEvents {
public:
    // Takes every pending event; a quit event among them sets the quit flag for good, and a
    // request to redraw the window (its contents were lost) is kept until TakeRedraw.
    void Poll();
    [[nodiscard]] bool IsQuit() const;
    // Whether a redraw was requested since the last call; clears the request.
    [[nodiscard]] bool TakeRedraw();
    void Delay(std::uint32_t ms);

private:
    bool quit = false;
    bool redraw = false;
};

extern CEvents events;
