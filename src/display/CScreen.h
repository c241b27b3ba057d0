// A window with a CPU-side framebuffer that is uploaded whole to one texture on every present.
#pragma once

#include "display/CColor.h"

#include <SDL.h>

#include <cstdint>

class CScreen {
public:
    // Starts SDL video and opens a shown, fixed-size window with an accelerated renderer.
    void Init(const char* title, std::int32_t width, std::int32_t height);
    // Creates the texture (CColor's byte layout) and a zeroed (transparent black) pixel array.
    void CreateBuffer();
    // Releases pixel array, texture, renderer and window, then shuts SDL down.
    void Destroy();
    // Fills the pixel array with colour, or clears the renderer directly when there is none.
    void Clear(CColor colour);
    // Uploads the whole pixel array (if any), copies it over the window and presents.
    void Present();
    [[nodiscard]] std::int32_t Offset(std::int32_t x, std::int32_t y) const;
    // No bounds checks: callers keep 0 <= x < width, 0 <= y < height.
    void SetPixel(std::int32_t x, std::int32_t y, CColor colour);
    [[nodiscard]] CColor GetPixel(std::int32_t x, std::int32_t y) const;

private:
    // Whether the first accelerated renderer SDL offers is an OpenGL one.
    static bool FirstAcceleratedIsOpenGL();

    std::int32_t width;
    std::int32_t height;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    CColor* pixels = nullptr; // the only field set at construction
};

extern CScreen screen;
