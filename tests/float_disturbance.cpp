// A library for LD_PRELOAD that changes the floating-point environment as other libraries loaded
// into a program can: when it is loaded, before the program's own start, and again right after
// SDL creates a renderer, the moment SDL's video and GL drivers are loaded. The full-pass test
// preloads it into the program, whose picture must come out exact all the same.
#include "FloatDisturbance.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void DisturbAtLoad()
{
    DisturbFloatEnvironment();
}

} // namespace

extern "C" SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags)
{
    using Create = SDL_Renderer* (*)(SDL_Window*, int, Uint32);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "SDL_CreateRenderer"));
    SDL_Renderer* renderer = real(window, index, flags);
    DisturbFloatEnvironment();
    return renderer;
}
