# Run by `cpack` before it packs: where SOURCE_DATE_EPOCH is not set, the time of the source's last
# commit becomes every time stamp in the package, so that two builds of one commit are identical.
# A zip keeps local times, so they are written in UTC whatever the build machine's time zone.
set(ENV{TZ} UTC)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -C "${CPACK_MANDELBROT_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE commit_time
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
  if(commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
  else()
    message(WARNING "Not a git checkout and SOURCE_DATE_EPOCH is not set: the package carries the time it was made")
  endif()
endif()
