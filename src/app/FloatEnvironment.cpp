// Sets the default floating-point environment before the program's own start.
#include "app/FloatEnvironment.h"

#include <cfenv>

namespace mandelbrot {

void UseDefaultFloatEnvironment()
{
    // FE_DFL_ENV is the environment a process starts with on glibc and MinGW-w64; its x87 part is
    // the extended precision control.
    std::fesetenv(FE_DFL_ENV);
}

} // namespace mandelbrot

// A library loaded into the process before the program starts (a preloaded one, an overlay, a
// driver) may have left another environment behind; the global objects and the picture are
// computed in the default one. This runs after every library's initialisation and before the
// program's own global objects are constructed.
#if defined(_MSC_VER)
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
