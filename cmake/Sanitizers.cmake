# AddressSanitizer + UndefinedBehaviorSanitizer for every target, behind MANDELBROT_SANITIZE.
if(MANDELBROT_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "MANDELBROT_SANITIZE supports GCC and Clang only")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
