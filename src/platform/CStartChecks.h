// The checks of a start that SDL itself would let pass: a display that is not there, a driver that
// shows nothing, a renderer that is not accelerated.
#pragma once

#include <SDL.h>

#include <cstdint>

class CStartChecks {
public:
    // Whether SDL may pick any video driver it has: video asked for, and no driver chosen through
    // SDL_VIDEODRIVER. Read before SDL starts.
    static bool AnyDriver(std::uint32_t flags);
    // SDL's error text, after a start that tried every driver, said as what it means: no display.
    static void SayNoDisplay();
    // Whether SDL fell back by itself to a video driver that shows nothing and never receives a
    // close (where no display answers); sets SDL's error text to say so.
    static bool FellBackToInvisibleDriver();
    // Whether an accelerated renderer was asked for and SDL gave another; sets SDL's error text.
    static bool NotAccelerated(SDL_Renderer* renderer, std::uint32_t flags);
};
