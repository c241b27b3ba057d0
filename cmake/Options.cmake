# Build options; everything beyond the program itself is off by default.
option(MANDELBROT_TESTS "Build the test suite (needs GoogleTest, X11 and libpng)" OFF)
option(MANDELBROT_HARNESS "Build the headless runner (needs X11 and libpng)" OFF)
option(MANDELBROT_BENCH "Build the benchmarks (needs Google Benchmark)" OFF)
option(MANDELBROT_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(MANDELBROT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MANDELBROT_SOFT_EXTENDED
  "Use the software 64-bit-significand type (MPFR) even where long double is the 80-bit format" OFF)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# Tests and benchmarks drive the real program through the runner's display code; a cross build
# runs only the SDL-free tests, under emulation.
if((MANDELBROT_TESTS OR MANDELBROT_BENCH) AND NOT CMAKE_CROSSCOMPILING)
  set(MANDELBROT_HARNESS ON CACHE BOOL "" FORCE)
endif()
