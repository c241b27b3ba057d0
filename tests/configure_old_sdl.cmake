# Configures the project against an SDL2 older than the oldest it supports (tests/old-sdl2, the only
# place searched): the configure must fail, naming both the version found and the version needed.
# The compiler and build tool are the calling build's, since nothing else is searched.
#   cmake -DSOURCE=<project> -DBUILD=<scratch folder> -DGENERATOR=<generator> -DMAKE=<build tool>
#         -DCXX=<compiler> -P configure_old_sdl.cmake
file(REMOVE_RECURSE "${BUILD}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BUILD}" -G "${GENERATOR}"
    "-DCMAKE_MAKE_PROGRAM=${MAKE}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_PREFIX_PATH=${SOURCE}/tests/old-sdl2"
    -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
    -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(REMOVE_RECURSE "${BUILD}")
if(result EQUAL 0)
  message(FATAL_ERROR "configured against SDL 2.0.13:\n${out}")
endif()
if(NOT err MATCHES "SDL2" OR NOT err MATCHES "2\\.0\\.14" OR NOT err MATCHES "version: 2\\.0\\.13")
  message(FATAL_ERROR "the configure failed without naming SDL2, 2.0.14 and 2.0.13:\n${err}")
endif()
string(REGEX MATCH "Could not find[^\n]*\n[^\n]*" said "${err}")
message(STATUS "configure stopped: ${said}")
