// The framebuffer window: every SDL call goes through the facade sdl.
#include "display/CScreen.h"

#include "platform/CSDL.h"

#include <cstddef>
#include <cstring>

CScreen screen;

void CScreen::Init(const char* title, std::int32_t width_, std::int32_t height_)
{
    sdl.Init(SDL_INIT_VIDEO);
    width = width_;
    height = height_;
    window = nullptr;
    // The renderer below is the first accelerated one SDL offers. Where that is an OpenGL one, the
    // window is made for OpenGL from the start: SDL would otherwise replace it with an OpenGL
    // window when it creates the renderer, and the desktop would show it open twice. Where the
    // video driver cannot load OpenGL, SDL makes no window of that kind (it loads OpenGL before
    // it makes one), and the plain window is made instead: the renderer then fails as it always
    // did.
    if (FirstAcceleratedIsOpenGL()) {
        // Eight bits for each colour, as the picture's colours have. SDL asks for at least 3, 3
        // and 2 bits by default, and SDL 2.0.14 took the closest EGL configuration to that on
        // Wayland: 16 bits, which showed (2, 2, 129) as (0, 0, 132).
        sdl.GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        sdl.GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        sdl.GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        window = sdl.CreateWindowIfAble(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
    }
    if (window == nullptr) {
        window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                  height, SDL_WINDOW_SHOWN);
    }
    renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

bool CScreen::FirstAcceleratedIsOpenGL()
{
    const std::int32_t count = sdl.GetNumRenderDrivers();
    for (std::int32_t index = 0; index < count; ++index) {
        SDL_RendererInfo info;
        sdl.GetRenderDriverInfo(index, &info);
        if ((info.flags & SDL_RENDERER_ACCELERATED) != 0) {
            return std::strncmp(info.name, "opengl", 6) == 0;
        }
    }
    return false;
}

void CScreen::CreateBuffer()
{
    // The format that describes CColor's bytes on any host: ARGB8888 on little-endian ones.
    texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, width,
                                height);
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels = new CColor[count];
    std::memset(static_cast<void*>(pixels), 0, count * sizeof(CColor));
}

void CScreen::Destroy()
{
    if (pixels != nullptr) {
        delete[] pixels;
        sdl.DestroyTexture(texture);
    }
    sdl.DestroyRenderer(renderer);
    sdl.DestroyWindow(window);
    sdl.Quit();
}

void CScreen::Clear(CColor colour)
{
    if (pixels != nullptr) {
        const std::int32_t count = width * height;
        for (std::int32_t i = 0; i < count; ++i) {
            pixels[i] = colour;
        }
    } else {
        sdl.SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
        sdl.RenderClear(renderer);
    }
}

void CScreen::Present()
{
    if (pixels != nullptr) {
        sdl.UpdateTexture(texture, nullptr, pixels, width * 4);
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    sdl.RenderPresent(renderer);
}

std::int32_t CScreen::Offset(std::int32_t x, std::int32_t y) const
{
    return x + y * width;
}

void CScreen::SetPixel(std::int32_t x, std::int32_t y, CColor colour)
{
    pixels[Offset(x, y)] = colour;
}

CColor CScreen::GetPixel(std::int32_t x, std::int32_t y) const
{
    return pixels[Offset(x, y)];
}
