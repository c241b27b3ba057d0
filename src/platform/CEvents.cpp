// Event polling and the quit flag, through the SDL facade.
#include "platform/CEvents.h"

#include "platform/CSDL.h"

CEvents events;

void CEvents::Poll()
{
    SDL_Event event;
    if (sdl.PollEvent(&event) != 0 && event.type == SDL_QUIT) {
        quit = true;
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
