// The framebuffer's colour value.
#include "display/CColor.h"

#include <cstring>

CColor::CColor() : b(0), g(0), r(0), a(255)
{
}

CColor::CColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
    : b(blue), g(green), r(red), a(alpha)
{
}

CColor::CColor(std::uint32_t packed) : b(0), g(0), r(0), a(0)
{
    std::memcpy(this, &packed, sizeof packed);
}
