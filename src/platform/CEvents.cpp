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
        }
    }
}

bool CEvents::IsQuit() const
{
    return quit;
}

void CEvents::Delay(std::uint32_t ms)
{
    sdl.Delay(ms);
}
