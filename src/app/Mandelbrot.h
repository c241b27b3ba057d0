// The picture's arithmetic: view mapping, escape-time iteration and colour, free of SDL.
#pragma once

#include "display/CColor.h"

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "The Mandelbrot picture is defined in the 80-bit extended format: long double "
              "must have a 64-bit significand (GCC or Clang on x86-64).");

namespace mandelbrot {

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr std::int32_t kMaxIterations = 256;
constexpr std::uint32_t kWaitMs = 50;

// Real part of column col, in extended precision.
long double RealPart(std::int32_t col);
// Imaginary part of row row: computed in extended precision, rounded once to double.
double ImagPart(std::int32_t row);
// Escape-time count n in 1..256 of c = cr + i ci; 256 means the point counts as inside the set.
std::int32_t EscapeCount(long double cr, double ci);
// Opaque black for n = 256, otherwise (n, n, 128 + n / 2).
CColor ColorOf(std::int32_t n);

} // namespace mandelbrot
