// The picture's fixed values, its colour rule, and the number type its arithmetic runs in.
#pragma once

#include "display/CColor.h"

#include <cstdint>
#include <limits>

#if MANDELBROT_SOFT_EXTENDED
#include "app/CSoftExtended.h"
#endif

namespace mandelbrot {

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr std::int32_t kMaxIterations = 256;
constexpr std::uint32_t kWaitMs = 50;

// Opaque black for n = 256, otherwise (n, n, 128 + n / 2).
CColor ColorOf(std::int32_t n);

// The picture is defined with a 64-bit significand: native long double where it is the 80-bit
// extended format, the software type everywhere else (chosen at configure time).
#if MANDELBROT_SOFT_EXTENDED
using Extended = CSoftExtended;
#else
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double is not the 80-bit extended format here: configure with CMake, which "
              "then chooses the software type (MANDELBROT_SOFT_EXTENDED)");
using Extended = long double;
#endif

} // namespace mandelbrot
