// Event polling and the quit flag, through the SDL facade.
#include "platform/CEvents.h"

#include "platform/CSDL.h"

CEvents events;

void CEvents::Poll()
{
    // Every pending event, so that a close never waits behind input queued before it.
    SDL_Event event;
    while (sdl.PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            quit = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            // The window system dropped (part of) the window's contents: uncovered, restored,
            // remapped or moved back on screen. Only the program can paint them again.
            redraw = true;
        }
    }
}

bool CEvents::IsQuit() const
{
    return quit;
}

bool CEvents::TakeRedraw()
{
    const bool requested = redraw;
    redraw = false;
    return requested;
}

void CEvents::Delay(std::uint32_t ms)
{
    sdl.Delay(ms);
}
