// The picture's colour rule.
#include "app/Mandelbrot.h"

namespace mandelbrot {

CColor ColorOf(std::int32_t n)
{
    if (n == kMaxIterations) {
        return {0, 0, 0, 255};
    }
    const auto v = static_cast<std::uint8_t>(n);
    return {v, v, static_cast<std::uint8_t>(128 + n / 2), 255};
}

} // namespace mandelbrot
