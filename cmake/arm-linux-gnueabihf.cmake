# 32-bit ARM Linux with hardware floating point (Debian's armhf, Raspberry Pi OS 32-bit's class),
# with its multiarch packages.
set(MANDELBROT_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
