# The same sources give the same bytes, wherever and whenever they are built: compiled file names
# are relative to the source and build folders, Windows executables carry no link time, and the
# packages take their time stamps from SOURCE_DATE_EPOCH, which `cpack` sets to the time of the
# last commit when it is not set already (see ReproducibleCPack.cmake).
add_library(mandelbrot_reproducible INTERFACE)
if(NOT MSVC)
  target_compile_options(mandelbrot_reproducible INTERFACE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()
if(MINGW)
  target_link_options(mandelbrot_reproducible INTERFACE -Wl,--no-insert-timestamp)
endif()

# Read by CPack's project config file when `cpack` runs.
set(CPACK_MANDELBROT_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/ReproducibleCPack.cmake")
