# Cross build for Linux on another CPU with Debian's cross compiler for MANDELBROT_TRIPLET, and
# the libraries of the target's Debian architecture (CMAKE_LIBRARY_ARCHITECTURE): installed as
# multiarch packages, or unpacked into a folder of their own given as CMAKE_SYSROOT. Programs
# built here run on the host through CMAKE_CROSSCOMPILING_EMULATOR, qemu-user (the tests do);
# with a sysroot, qemu takes the target's loader and libraries from there. Included by the
# per-target toolchain files beside it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MANDELBROT_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MANDELBROT_TRIPLET}-g++)
if(CMAKE_SYSROOT)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L ${CMAKE_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()
