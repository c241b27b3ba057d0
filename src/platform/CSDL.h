// The one facade through which the program calls SDL2; checked calls end the program on failure.
#pragma once

#include <SDL.h>

#include <cstdint>

class CSDL {
public:
    // Also fails where video was asked for but no display answered, so that SDL fell back by
    // itself to a driver that shows nothing.
    void Init(std::uint32_t flags);
    SDL_Window* CreateWindow(const char* title, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h, std::uint32_t flags);
    // The same, but nullptr where SDL cannot make such a window (an OpenGL one where the video
    // driver cannot load OpenGL), for the caller to make another.
    SDL_Window* CreateWindowIfAble(const char* title, std::int32_t x, std::int32_t y,
                                   std::int32_t w, std::int32_t h, std::uint32_t flags);
    void DestroyWindow(SDL_Window* window);
    SDL_Renderer* CreateRenderer(SDL_Window* window, std::int32_t index, std::uint32_t flags);
    // SDL's count of render drivers; none where it reports an error (a negative count).
    std::int32_t GetNumRenderDrivers();
    void GetRenderDriverInfo(std::int32_t index, SDL_RendererInfo* info);
    void GL_SetAttribute(SDL_GLattr attribute, std::int32_t value);
    void DestroyRenderer(SDL_Renderer* renderer);
    void Quit();
    void Delay(std::uint32_t ms);
    // Checked only where a quit event comes from a lost display rather than a close.
    std::int32_t PollEvent(SDL_Event* event);
    void SetRenderDrawColor(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                            std::uint8_t a);
    void RenderClear(SDL_Renderer* renderer);
    void RenderPresent(SDL_Renderer* renderer);
    SDL_Texture* CreateTexture(SDL_Renderer* renderer, std::uint32_t format, std::int32_t access,
                               std::int32_t w, std::int32_t h);
    void UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                       std::int32_t pitch);
    void DestroyTexture(SDL_Texture* texture);
    void RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                    const SDL_Rect* dstrect);

private:
    // Prints "Error in <label> : <SDL's error text>" on standard output and exits with status 1.
    [[noreturn]] static void Error(const char* label);
};

extern CSDL sdl;
