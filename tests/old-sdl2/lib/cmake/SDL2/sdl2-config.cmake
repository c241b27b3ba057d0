# An SDL2 installation that is too old for the program: configuring against it must stop.
set(SDL2_INCLUDE_DIRS "${CMAKE_CURRENT_LIST_DIR}/include")
set(SDL2_LIBRARIES SDL2)
