// A library for LD_PRELOAD that lets the program's pass reach the finished picture in seconds: of
// its frame's uploads, copies and presents, one per pixel, only those at the end of each row go on
// to SDL during the pass, and all of them after it. The test of a display lost while the program
// waits with the finished picture preloads it; the program itself is unchanged.
#include "app/Mandelbrot.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

constexpr unsigned long kPixels =
    static_cast<unsigned long>(mandelbrot::kWidth) * mandelbrot::kHeight;

// Whether the count-th call (from 1) of one of the three goes on: the program makes each once per
// pixel, in reading order, and again on every present after the pass.
bool GoesOn(unsigned long& calls)
{
    ++calls;
    return calls % static_cast<unsigned long>(mandelbrot::kWidth) == 0 || calls > kPixels;
}

template <typename Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                                 int pitch)
{
    using Update = int (*)(SDL_Texture*, const SDL_Rect*, const void*, int);
    static const auto real = Real<Update>("SDL_UpdateTexture");
    static unsigned long calls = 0;
    return GoesOn(calls) ? real(texture, rect, pixels, pitch) : 0;
}

extern "C" int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                              const SDL_Rect* dstrect)
{
    using Copy = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
    static const auto real = Real<Copy>("SDL_RenderCopy");
    static unsigned long calls = 0;
    return GoesOn(calls) ? real(renderer, texture, srcrect, dstrect) : 0;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    using Present = void (*)(SDL_Renderer*);
    static const auto real = Real<Present>("SDL_RenderPresent");
    static unsigned long calls = 0;
    if (GoesOn(calls)) {
        real(renderer);
    }
}
