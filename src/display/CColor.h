// A framebuffer pixel: bytes b, g, r, a in memory order, whatever the host's byte order. SDL names
// that layout SDL_PIXELFORMAT_BGRA32, which is SDL_PIXELFORMAT_ARGB8888 on little-endian hosts.
#pragma once

#include <cstdint>

class CColor {
public:
    // Opaque black.
    CColor();
    CColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
    // From the packed form 0xAARRGGBB.
    explicit CColor(std::uint32_t packed);

    std::uint8_t b;
    std::uint8_t g;
    std::uint8_t r;
    std::uint8_t a;
};

static_assert(sizeof(CColor) == 4, "CColor must be exactly one 32-bit pixel");
