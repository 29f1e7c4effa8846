# SDL2, SDL2_image and SDL2_ttf for the desktop and test builds, as imported targets SDL2::SDL2,
# SDL2::image and SDL2::ttf.
# SDL2 and SDL2_image are our own build of Debian's versions, with every subsystem loaded only when
# SDL picks it (tools/sdl/build.sh, built once per machine into a cache folder and found there
# afterwards); the programs find them through their run path. SDL2_ttf is Debian's: it names
# libSDL2 by its soname, which the program has loaded from our build already, so one SDL is mapped.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/sdl/build.sh
                OUTPUT_VARIABLE GAME_SDL_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _sdl_built)
if(NOT _sdl_built EQUAL 0 OR NOT EXISTS ${GAME_SDL_PREFIX}/lib/libSDL2-2.0.so.0)
    message(FATAL_ERROR "SDL2 and SDL2_image could not be built by tools/sdl/build.sh (see above)")
endif()
# A change of the script (versions, options) builds and links the new libraries.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/tools/sdl/build.sh)

add_library(SDL2::SDL2 SHARED IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES
    IMPORTED_LOCATION ${GAME_SDL_PREFIX}/lib/libSDL2-2.0.so.0
    IMPORTED_SONAME libSDL2-2.0.so.0
    INTERFACE_INCLUDE_DIRECTORIES ${GAME_SDL_PREFIX}/include/SDL2
    INTERFACE_COMPILE_DEFINITIONS _REENTRANT)
add_library(SDL2::image SHARED IMPORTED)
set_target_properties(SDL2::image PROPERTIES
    IMPORTED_LOCATION ${GAME_SDL_PREFIX}/lib/libSDL2_image-2.0.so.0
    IMPORTED_SONAME libSDL2_image-2.0.so.0
    INTERFACE_LINK_LIBRARIES SDL2::SDL2)

find_library(GAME_SDL2_TTF_LIBRARY SDL2_ttf REQUIRED)
find_file(GAME_SDL2_TTF_HEADER SDL_ttf.h PATH_SUFFIXES SDL2 REQUIRED)
# Debian's SDL_ttf.h sits among Debian's SDL headers: the programs see it alone, beside ours.
set(_ttf_include ${CMAKE_BINARY_DIR}/sdl-ttf-include)
file(MAKE_DIRECTORY ${_ttf_include})
if(NOT EXISTS ${_ttf_include}/SDL_ttf.h)
    file(CREATE_LINK ${GAME_SDL2_TTF_HEADER} ${_ttf_include}/SDL_ttf.h SYMBOLIC)
endif()
add_library(SDL2::ttf SHARED IMPORTED)
set_target_properties(SDL2::ttf PROPERTIES
    IMPORTED_LOCATION ${GAME_SDL2_TTF_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${_ttf_include}
    INTERFACE_LINK_LIBRARIES SDL2::SDL2)
