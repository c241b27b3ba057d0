# Compiler warnings as an interface target that every target of the project links.
add_library(mandelbrot_warnings INTERFACE)
if(MSVC)
  target_compile_options(mandelbrot_warnings INTERFACE /W4 /permissive-)
  if(MANDELBROT_WARNINGS_AS_ERRORS)
    target_compile_options(mandelbrot_warnings INTERFACE /WX)
  endif()
else()
  target_compile_options(mandelbrot_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wnull-dereference -Wformat=2 -Wcast-align
    -Wnon-virtual-dtor -Woverloaded-virtual -Wdouble-promotion
    -Wimplicit-fallthrough -Wunused)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(mandelbrot_warnings INTERFACE
      -Wduplicated-cond -Wduplicated-branches -Wlogical-op -Wuseless-cast)
  endif()
  if(MANDELBROT_WARNINGS_AS_ERRORS)
    target_compile_options(mandelbrot_warnings INTERFACE -Werror)
  endif()
endif()
