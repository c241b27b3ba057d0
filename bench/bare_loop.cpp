// The floor the program's display design sets: the same SDL calls per pixel (upload of the whole
// 640 x 480 ARGB8888 frame, copy, present, one event poll) with nothing else around them, after
// the program's hints.
// Each frame also stores one white pixel, in reading order, so that its progress can be read from
// the screen exactly as the program's is. Runs until the window is closed.
//   bare_loop [--opengl-probe | --opengl-window]
// --opengl-window makes the window for OpenGL from the start where SDL's first accelerated
// renderer is an OpenGL one, as the program does; --opengl-probe does so only after loading and
// unloading OpenGL once to see that the video driver can, as the program once did.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// SDL_WINDOW_OPENGL where SDL's first accelerated renderer is an OpenGL one (and, with probe, the
// video driver can load OpenGL), else 0.
Uint32 OpenGLWindowFlag(bool probe)
{
    for (int index = 0; index < SDL_GetNumRenderDrivers(); ++index) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(index, &info) != 0 ||
            (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
            continue;
        }
        if (std::strncmp(info.name, "opengl", 6) != 0 ||
            (probe && SDL_GL_LoadLibrary(nullptr) != 0)) {
            return 0;
        }
        if (probe) {
            SDL_GL_UnloadLibrary();
        }
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        return SDL_WINDOW_OPENGL;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    constexpr int kW = 640;
    constexpr int kH = 480;
    const bool probe = argc > 1 && std::strcmp(argv[1], "--opengl-probe") == 0;
    const bool openGL = probe || (argc > 1 && std::strcmp(argv[1], "--opengl-window") == 0);
    // The program's hints: decorations through libdecor from the start (without it, SDL 2.32 never
    // shows a window that the compositor asks the client to decorate), and a window sized in the
    // desktop's units under sdl2-compat.
    SDL_SetHint("SDL_VIDEO_WAYLAND_PREFER_LIBDECOR", "1");
    SDL_SetHint("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Mandelbrot", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kW, kH,
                         SDL_WINDOW_SHOWN | (openGL ? OpenGLWindowFlag(probe) : 0));
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_Texture* texture = renderer != nullptr
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STATIC, kW, kH)
                               : nullptr;
    if (texture == nullptr) {
        std::printf("SDL: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH, 0xFF000000U);

    std::size_t next = 0;
    bool quit = false;
    while (!quit) {
        pixels[next] = 0xFFFFFFFFU;
        next = (next + 1) % pixels.size();
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kW * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SDL_Event event;
        if (SDL_PollEvent(&event) != 0 && event.type == SDL_QUIT) {
            quit = true;
        }
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
