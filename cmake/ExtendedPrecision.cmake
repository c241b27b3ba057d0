# The picture depends on the 80-bit extended format of long double (64-bit significand).
# Say so at configure time on a target that lacks it; the code also refuses to compile there.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
  #include <limits>
  static_assert(std::numeric_limits<long double>::digits == 64, \"\");
  int main() { return 0; }" MANDELBROT_HAS_EXTENDED_LONG_DOUBLE)
if(NOT MANDELBROT_HAS_EXTENDED_LONG_DOUBLE)
  message(FATAL_ERROR
    "long double on this target is not the 80-bit extended format (64-bit significand); "
    "the Mandelbrot picture is defined in that format and would come out different. "
    "Build with GCC or Clang for x86-64.")
endif()

# Exact rounding matters: no contraction into fused multiply-adds, no fast-math.
add_library(mandelbrot_exact_fp INTERFACE)
if(NOT MSVC)
  target_compile_options(mandelbrot_exact_fp INTERFACE -ffp-contract=off -fno-fast-math)
endif()
