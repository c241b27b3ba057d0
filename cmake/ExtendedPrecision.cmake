# The picture is defined in a format with a 64-bit significand, every operation rounded to nearest
# even. Where long double is the 80-bit extended format (GCC or Clang on x86-64, MinGW-w64) the
# arithmetic is native; everywhere else (MSVC, Apple Silicon, ARM64 Linux) it runs in software on
# GNU MPFR. MANDELBROT_SOFT_EXTENDED forces the software type, to build and test it on x86-64.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
  #include <limits>
  static_assert(std::numeric_limits<long double>::digits == 64, \"\");
  static_assert(std::numeric_limits<long double>::radix == 2, \"\");
  int main() { return 0; }" MANDELBROT_HAS_EXTENDED_LONG_DOUBLE)

if(MANDELBROT_HAS_EXTENDED_LONG_DOUBLE AND NOT MANDELBROT_SOFT_EXTENDED)
  set(MANDELBROT_ARITHMETIC native)
else()
  set(MANDELBROT_ARITHMETIC software)
endif()

# The tests compare the two types wherever the native one exists, so they need MPFR, except in a
# cross build whose native type is the one its tests are there to check (Windows with MinGW-w64).
find_package(MPFR)
set(_tests_need_mpfr OFF)
if(MANDELBROT_TESTS AND NOT CMAKE_CROSSCOMPILING)
  set(_tests_need_mpfr ON)
endif()
if(NOT MPFR_FOUND AND (MANDELBROT_ARITHMETIC STREQUAL "software" OR _tests_need_mpfr))
  if(MANDELBROT_ARITHMETIC STREQUAL "native")
    set(_why "the tests check the software type")
  elseif(MANDELBROT_SOFT_EXTENDED)
    set(_why "MANDELBROT_SOFT_EXTENDED asks for the software type")
  else()
    set(_why "long double on this target is not the 80-bit extended format")
  endif()
  message(FATAL_ERROR
    "GNU MPFR is needed (${_why}) but was not found. Install it: "
    "Debian/Ubuntu: apt-get install libmpfr-dev; macOS: brew install mpfr; "
    "Windows: vcpkg install mpfr.")
endif()

if(MANDELBROT_ARITHMETIC STREQUAL "native")
  message(STATUS "Mandelbrot arithmetic: native long double (80-bit extended format)")
else()
  message(STATUS "Mandelbrot arithmetic: software, GNU MPFR with a 64-bit significand")
endif()

# Exact rounding matters: no contraction into fused multiply-adds, no fast-math.
add_library(mandelbrot_exact_fp INTERFACE)
if(NOT MSVC)
  target_compile_options(mandelbrot_exact_fp INTERFACE -ffp-contract=off -fno-fast-math)
endif()
