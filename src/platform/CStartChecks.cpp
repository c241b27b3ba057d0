// The start-up checks beside SDL's own.
#include "platform/CStartChecks.h"

#include <cstring>
#include <string>

bool CStartChecks::AnyDriver(std::uint32_t flags)
{
    // The user's choice of video driver, where SDL_VIDEODRIVER sets one: SDL reads a hint of that
    // name from the environment (the name's macro is newer than the oldest SDL the program takes).
    const char* asked = SDL_GetHint("SDL_VIDEODRIVER");
    return (flags & SDL_INIT_VIDEO) != 0 && (asked == nullptr || *asked == '\0');
}

void CStartChecks::SayNoDisplay()
{
    // With no driver asked for, SDL tried every one it has: there is no display. (SDL 2 falls back
    // to an invisible driver instead, below; SDL 3, under SDL 2's interface, fails here.)
    const std::string reason = SDL_GetError();
    SDL_SetError("No display found (%s); check DISPLAY or WAYLAND_DISPLAY", reason.c_str());
}

bool CStartChecks::FellBackToInvisibleDriver()
{
    // The program would draw unseen and wait forever: a failed start, unless such a driver was
    // asked for through SDL_VIDEODRIVER.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr ||
        (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) {
        return false;
    }
    SDL_SetError("No display found (SDL could only start its invisible \"%s\" video driver); "
                 "check DISPLAY or WAYLAND_DISPLAY",
                 driver);
    return true;
}

bool CStartChecks::NotAccelerated(SDL_Renderer* renderer, std::uint32_t flags)
{
    // SDL 3, under SDL 2's interface, answers a request for an accelerated renderer with its
    // software one where there is no other (its dummy and offscreen drivers): that is the failure
    // SDL 2 reports itself.
    SDL_RendererInfo info{};
    if ((flags & SDL_RENDERER_ACCELERATED) == 0 || (SDL_GetRendererInfo(renderer, &info) == 0 &&
                                                    (info.flags & SDL_RENDERER_ACCELERATED) != 0)) {
        return false;
    }
    SDL_SetError("No accelerated renderer here (SDL offered \"%s\")",
                 info.name != nullptr ? info.name : "none");
    return true;
}
