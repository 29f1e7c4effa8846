# Where the program finds its assets, and what `cmake --install` puts where: the program in bin/,
# its assets in share/tile-puzzle/, a menu entry and an icon where desktops look for them.
include(GNUInstallDirs)
set(GAME_INSTALL_NAME tile-puzzle)
set(GAME_INSTALL_ASSETS ${CMAKE_INSTALL_DATADIR}/${GAME_INSTALL_NAME}/assets)

# The program looks for its installed assets relative to its own folder, so that the prefix can
# be chosen at install time (`cmake --install build --prefix P`) and the tree moved afterwards.
file(RELATIVE_PATH _assets_from_program /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${GAME_INSTALL_ASSETS})
target_compile_definitions(engine_resources PRIVATE GAME_ASSETS_FROM_PROGRAM="${_assets_from_program}")

# In the build tree the assets sit beside the program as a link to the source tree's.
get_target_property(_game_dir game BINARY_DIR)
if(NOT EXISTS ${_game_dir}/assets)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/assets ${_game_dir}/assets SYMBOLIC)
endif()

install(PROGRAMS $<TARGET_FILE:game> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${GAME_INSTALL_NAME})
# Our SDL2 and SDL2_image go in a folder of the game's own, found through the program's run path
# (relative, like the assets), ahead of any other SDL on the system.
set(GAME_INSTALL_LIBS ${CMAKE_INSTALL_LIBDIR}/${GAME_INSTALL_NAME})
file(RELATIVE_PATH _libs_from_program /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${GAME_INSTALL_LIBS})
set_target_properties(game PROPERTIES INSTALL_RPATH "$ORIGIN/${_libs_from_program}")
# The program is installed under another name, as a file: its run path is set here.
install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${GAME_INSTALL_NAME}\"
                       NEW_RPATH \"\$ORIGIN/${_libs_from_program}\")")
foreach(_lib SDL2::SDL2 SDL2::image)
    get_target_property(_file ${_lib} IMPORTED_LOCATION)
    get_target_property(_soname ${_lib} IMPORTED_SONAME)
    file(REAL_PATH ${_file} _real)
    install(FILES ${_real} DESTINATION ${GAME_INSTALL_LIBS} RENAME ${_soname})
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${GAME_INSTALL_ASSETS})
# The icon lives with the assets, where the window also takes it from.
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${GAME_INSTALL_NAME}.svg)
# The menu entry names the program and the icon by their installed paths, which are known only
# once the prefix is: it is written at install time.
install(CODE "
    set(_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(GAME_PROGRAM \"\${_prefix}/${CMAKE_INSTALL_BINDIR}/${GAME_INSTALL_NAME}\")
    set(GAME_ICON \"\${_prefix}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/${GAME_INSTALL_NAME}.svg\")
    set(_entry \"\$ENV{DESTDIR}\${_prefix}/${CMAKE_INSTALL_DATADIR}/applications/${GAME_INSTALL_NAME}.desktop\")
    configure_file(\"${CMAKE_SOURCE_DIR}/dist/tile-puzzle.desktop.in\" \"\${_entry}\" @ONLY)
    message(STATUS \"Installing: \${_entry}\")
")
