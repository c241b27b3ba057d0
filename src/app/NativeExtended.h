// The picture's number operations on long double, for targets where long double is the 80-bit
// extended format (64-bit significand): each is the one native operation, rounded by the FPU to
// nearest even. CSoftExtended offers the same operations in software.
#pragma once

#include <cstdint>

namespace mandelbrot {

inline void Set(long double& r, std::int32_t v)
{
    r = static_cast<long double>(v);
}

inline void Set(long double& r, double v)
{
    r = static_cast<long double>(v);
}

inline void Add(long double& r, long double a, long double b)
{
    r = a + b;
}

inline void Sub(long double& r, long double a, long double b)
{
    r = a - b;
}

inline void Mul(long double& r, long double a, long double b)
{
    r = a * b;
}

inline void Div(long double& r, long double a, long double b)
{
    r = a / b;
}

inline void Swap(long double& a, long double& b)
{
    const long double t = a;
    a = b;
    b = t;
}

// a <= b, false when either is not a number.
inline bool LessEqual(long double a, long double b)
{
    return a <= b;
}

// Rounded once to the nearest double.
inline double ToDouble(long double v)
{
    return static_cast<double>(v);
}

// The exact value, for tests and diagnostics.
inline long double ToLongDouble(long double v)
{
    return v;
}

} // namespace mandelbrot
