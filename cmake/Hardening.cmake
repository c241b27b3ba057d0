# The usual hardening of a Linux distribution's programs (stack protector, fortified C library
# calls, read-only relocations bound at start), as an interface target; none of it touches
# floating-point arithmetic. Left out of sanitizer builds, which instrument the same calls.
add_library(mandelbrot_hardening INTERFACE)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT MANDELBROT_SANITIZE)
  target_compile_options(mandelbrot_hardening INTERFACE
    -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  target_link_options(mandelbrot_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
