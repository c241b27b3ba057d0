# 32-bit x86 Linux (Debian's i386), with its multiarch packages. Run through qemu-i386 here too:
# some x86-64 kernels refuse 32-bit executables.
set(MANDELBROT_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
