// The framebuffer's colour value.
#include "display/CColor.h"

// Fills the four channels from defaults, separate values or a packed word.
CColor::CColor() : b(0), g(0), r(0), a(255)
{
}

CColor::CColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
    : b(blue), g(green), r(red), a(alpha)
{
}

// Each cast keeps the low eight bits: 0xFF102030 gives r 0x10, b 0x30.
CColor::CColor(std::uint32_t packed)
    : b(static_cast<std::uint8_t>(packed)), g(static_cast<std::uint8_t>(packed >> 8)),
      r(static_cast<std::uint8_t>(packed >> 16)), a(static_cast<std::uint8_t>(packed >> 24))
{
}
