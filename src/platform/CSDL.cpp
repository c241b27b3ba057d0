// The SDL facade: each operation forwards to the SDL2 function of the same name and checks its
// result; where SDL itself would let a failure pass, one named check of the program's says so.
#include "platform/CSDL.h"

#include "platform/CDisplayWatch.h"
#include "platform/CSdlHints.h"
#include "platform/CSignalsEndProcess.h"
#include "platform/CStartChecks.h"
#include "platform/CStdoutToStderr.h"
#include "platform/CXDisplayWatch.h"

#include <cstdio>
#include <cstdlib>

CSDL sdl;

void CSDL::Error(const char* label)
{
    std::printf("Error in %s : %s\n", label, SDL_GetError());
    std::exit(1);
}

void CSDL::Init(std::uint32_t flags)
{
    const bool anyDriver = CStartChecks::AnyDriver(flags);
    CSdlHints::SetDefaults();
    // SDL's events start first, with its handlers for SIGINT and SIGTERM (they turn both into a
    // quit event); its video start, which may wait on the display, is interruptible.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        Error("CSDL::Init");
    }
    const CSignalsEndProcess interruptible;
    int started = 0;
    {
        const CStdoutToStderr diagnostics;
        started = SDL_Init(flags);
    }
    if (started != 0) {
        if (anyDriver) {
            CStartChecks::SayNoDisplay();
        }
        Error("CSDL::Init");
    }
    if (anyDriver && CStartChecks::FellBackToInvisibleDriver()) {
        Error("CSDL::Init");
    }
}

SDL_Window* CSDL::CreateWindow(const char* title, std::int32_t x, std::int32_t y, std::int32_t w,
                               std::int32_t h, std::uint32_t flags)
{
    SDL_Window* window = CreateWindowIfAble(title, x, y, w, h, flags);
    if (window == nullptr) {
        Error("CSDL::CreateWindow");
    }
    return window;
}

SDL_Window* CSDL::CreateWindowIfAble(const char* title, std::int32_t x, std::int32_t y,
                                     std::int32_t w, std::int32_t h, std::uint32_t flags)
{
    const CSignalsEndProcess interruptible;
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (window != nullptr) {
        CDisplayWatch::Watch(window, [] { Error("CSDL::PollEvent"); });
        CXDisplayWatch::Watch(window, [] { Error("CSDL::PollEvent"); });
    }
    return window;
}

void CSDL::DestroyWindow(SDL_Window* window)
{
    SDL_DestroyWindow(window);
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, std::int32_t index, std::uint32_t flags)
{
    const CSignalsEndProcess interruptible;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
    if (renderer == nullptr || CStartChecks::NotAccelerated(renderer, flags)) {
        Error("CSDL::CreateRenderer");
    }
    return renderer;
}

std::int32_t CSDL::GetNumRenderDrivers()
{
    const int count = SDL_GetNumRenderDrivers();
    return count > 0 ? count : 0;
}

void CSDL::GetRenderDriverInfo(std::int32_t index, SDL_RendererInfo* info)
{
    if (SDL_GetRenderDriverInfo(index, info) != 0) {
        Error("CSDL::GetRenderDriverInfo");
    }
}

void CSDL::GL_SetAttribute(SDL_GLattr attribute, std::int32_t value)
{
    if (SDL_GL_SetAttribute(attribute, value) != 0) {
        Error("CSDL::GL_SetAttribute");
    }
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer)
{
    SDL_DestroyRenderer(renderer);
}

void CSDL::Quit()
{
    SDL_Quit();
}

void CSDL::Delay(std::uint32_t ms)
{
    SDL_Delay(ms);
}

std::int32_t CSDL::PollEvent(SDL_Event* event)
{
    // A connection already broken is not handed to SDL again: libdecor, which decorates the window
    // where the compositor does not, loops for ever on one that still holds unread events.
    if (CDisplayWatch::Lost()) {
        Error("CSDL::PollEvent");
    }
    const std::int32_t taken = SDL_PollEvent(event);
    // SDL's Wayland driver turns a lost connection to the display (the compositor went away) into
    // the same quit event a close brings. That is a failure, not a close.
    if (taken != 0 && event->type == SDL_QUIT && CDisplayWatch::Closed()) {
        Error("CSDL::PollEvent");
    }
    return taken;
}

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g,
                              std::uint8_t b, std::uint8_t a)
{
    if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0) {
        Error("CSDL::SetRenderDrawColor");
    }
}

void CSDL::RenderClear(SDL_Renderer* renderer)
{
    if (SDL_RenderClear(renderer) != 0) {
        Error("CSDL::RenderClear");
    }
}

void CSDL::RenderPresent(SDL_Renderer* renderer)
{
    SDL_RenderPresent(renderer);
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, std::uint32_t format, std::int32_t access,
                                 std::int32_t w, std::int32_t h)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
    if (texture == nullptr) {
        Error("CSDL::CreateTexture");
    }
    return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                         std::int32_t pitch)
{
    if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0) {
        Error("CSDL::UpdateTexture");
    }
}

void CSDL::DestroyTexture(SDL_Texture* texture)
{
    SDL_DestroyTexture(texture);
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                      const SDL_Rect* dstrect)
{
    if (SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0) {
        Error("CSDL::RenderCopy");
    }
}
