// CScreen's colours as SDL itself reads them back from the window's render target, as SDL's packed
// ARGB8888 words: whatever the host's byte order, the colour a CColor names is the colour the
// renderer holds. Judged by SDL rather than by the screen, because an emulated big-endian
// program's X screen can show the bytes swapped again on the way. Needs a display: the native
// build runs it inside sdl_test's private Xvfb, a cross build on the private Xvfb of the scripts'
// with_private_xvfb.
#include "app/Mandelbrot.h"
#include "display/CScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::uint32_t Rgb(CColor c)
{
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

std::string Hex(const std::vector<std::uint32_t>& rgbs)
{
    std::string text;
    for (const std::uint32_t rgb : rgbs) {
        char word[8];
        std::snprintf(word, sizeof word, "%06X", static_cast<unsigned>(rgb));
        text += text.empty() ? word : std::string(" ") + word;
    }
    return text;
}

// The first `count` pixels of the top row of the window's render target, as RRGGBB in hex.
std::string ReadTopRow(int count)
{
    // CScreen's renderer is an OpenGL one wherever it runs here, and its context is the current
    // one.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_Renderer* renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
    if (renderer == nullptr) {
        ADD_FAILURE() << "no renderer to read back: " << SDL_GetError();
        return {};
    }
    std::vector<std::uint32_t> words(static_cast<std::size_t>(count));
    const SDL_Rect row = {0, 0, count, 1};
    if (SDL_RenderReadPixels(renderer, &row, SDL_PIXELFORMAT_ARGB8888, words.data(), count * 4) !=
        0) {
        ADD_FAILURE() << "SDL_RenderReadPixels: " << SDL_GetError();
        return {};
    }
    for (auto& word : words) {
        word &= 0xFFFFFFU; // the window's alpha is not the framebuffer's
    }
    return Hex(words);
}

} // namespace

TEST(ScreenReadBack, RendererHoldsTheColoursCScreenWasGiven)
{
    const std::vector<CColor> colours = {CColor(255, 0, 0, 255),  CColor(0, 255, 0, 255),
                                         CColor(0, 0, 255, 255),  CColor(32, 64, 128, 255),
                                         CColor(0xFF123456U),     mandelbrot::ColorOf(2),
                                         mandelbrot::ColorOf(50), mandelbrot::ColorOf(256)};
    const int count = static_cast<int>(colours.size()) + 1;

    CScreen s;
    s.Init("readback test", mandelbrot::kWidth, mandelbrot::kHeight);
    // Without a pixel array, Clear clears the render target itself.
    s.Clear(CColor(0xFF204080U));
    EXPECT_EQ(ReadTopRow(count), Hex(std::vector<std::uint32_t>(colours.size() + 1, 0x204080U)))
        << "the renderer cleared with CColor(0xFF204080)";

    s.CreateBuffer();
    s.Clear(CColor(10, 20, 30, 255));
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        s.SetPixel(static_cast<std::int32_t>(i), 0, colours[i]);
        expected.push_back(Rgb(colours[i]));
    }
    expected.push_back(0x0A141EU); // the clear colour beside them
    s.Present();
    EXPECT_EQ(ReadTopRow(count), Hex(expected)) << "the framebuffer as presented";
    s.Destroy();
}
