# 64-bit IBM Z Linux (Debian's s390x), the big-endian one. Its libraries cannot be installed beside
# an x86-64 system's (libc6 of both must be the same version), so they are unpacked into a folder
# given as CMAKE_SYSROOT.
set(MANDELBROT_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
