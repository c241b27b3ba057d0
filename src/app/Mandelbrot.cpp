// View mapping, escape-time loop and colouring of the Mandelbrot picture.
#include "app/Mandelbrot.h"

namespace mandelbrot {

long double RealPart(std::int32_t col)
{
    // 0.7 enters as the exact value of the double nearest to it, not as the long double nearest.
    constexpr double kShift = 0.7;
    return static_cast<long double>(col - 320) * 4 / 640 - static_cast<long double>(kShift);
}

double ImagPart(std::int32_t row)
{
    return static_cast<double>(static_cast<long double>(row - 240) * 4 / 640);
}

std::int32_t EscapeCount(long double cr, double ci)
{
    const auto cim = static_cast<long double>(ci);
    long double x = 0;
    long double y = 0;
    long double xx = 0;
    long double yy = 0;
    std::int32_t n = 0;
    for (;;) {
        const long double next = (xx - yy) + cr;
        y = (x + x) * y + cim;
        x = next;
        xx = x * x;
        yy = y * y;
        ++n;
        // Written so that a NaN sum also stops the loop.
        if (!(xx + yy <= 16)) {
            break;
        }
        if (n == kMaxIterations) {
            break;
        }
    }
    return n;
}

CColor ColorOf(std::int32_t n)
{
    if (n == kMaxIterations) {
        return {0, 0, 0, 255};
    }
    const auto v = static_cast<std::uint8_t>(n);
    return {v, v, static_cast<std::uint8_t>(128 + n / 2), 255};
}

} // namespace mandelbrot
