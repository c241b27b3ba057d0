// Sets the default floating-point environment before the program's own start.
#include "app/FloatEnvironment.h"

#include <cfenv>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace mandelbrot {

void UseDefaultFloatEnvironment()
{
    // FE_DFL_ENV is the environment a process starts with; its x87 part has the extended
    // precision control.
    std::fesetenv(FE_DFL_ENV);
#if defined(__SSE__) || defined(_M_X64)
    // MinGW-w64's FE_DFL_ENV resets only the x87 unit (under Wine an SSE rounding mode set before
    // survived it), so SSE's control register gets its default here: every exception masked,
    // round to nearest, subnormals neither flushed nor treated as zero.
    _mm_setcsr(0x1F80);
#endif
}

} // namespace mandelbrot

// A library loaded into the process before the program starts (a preloaded one, an overlay, a
// driver) may have left another environment behind; the global objects and the picture are
// computed in the default one. This runs after every library's initialisation and before the
// program's own global objects are constructed.
#if defined(_MSC_VER)
#pragma warning(disable : 4073) // "initializers put in library initialization area": as meant
#pragma init_seg(lib)
namespace {
const bool kDefaultAtStart = (mandelbrot::UseDefaultFloatEnvironment(), true);
} // namespace
#else
namespace {
__attribute__((constructor(101))) void DefaultAtStart()
{
    mandelbrot::UseDefaultFloatEnvironment();
}
} // namespace
#endif
