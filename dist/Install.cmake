# Installing and packaging: `cmake --install build --prefix PREFIX` and
# `make install` / `make package`. The layout follows a Debian game:
#
#   PREFIX/games/quillo                    the game
#   PREFIX/share/quillo/                   its archives and campaign levels
#   PREFIX/bin/qlv, PREFIX/bin/replay      the level tools
#   PREFIX/sbin/quillo-server              the level server (own package)
#   PREFIX/share/applications, metainfo, icons/hicolor, man
#
# The game finds its data through the path from its own folder to the data
# folder, compiled in below; run from the build folder it finds none there
# and keeps working in the folder it was started from.
include(GNUInstallDirs)

set(QUILLO_GAMES_DIR games CACHE STRING "Install folder of the game binary, under the prefix")
set(QUILLO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/quillo CACHE STRING "Install folder of the game data, under the prefix")
file(RELATIVE_PATH QUILLO_DATA_FROM_BINARY /prefix/${QUILLO_GAMES_DIR} /prefix/${QUILLO_DATA_DIR})
target_compile_definitions(quillo_game PRIVATE QUILLO_DATA_FROM_BINARY="${QUILLO_DATA_FROM_BINARY}")
# The folder choice lives in the core (the replay tool finds the installed data too).
target_compile_definitions(quillo_core PRIVATE QUILLO_DATA_FROM_BINARY="${QUILLO_DATA_FROM_BINARY}")

set(DIST ${CMAKE_SOURCE_DIR}/dist)
set(GAME_DATA_DIR ${QUILLO_RELEASE_DIR}/game)
set(APP_ID org.quillo.Quillo)

# ---- the game ------------------------------------------------------------------
install(TARGETS quillo RUNTIME DESTINATION ${QUILLO_GAMES_DIR} COMPONENT game)
if(QUILLO_ASSETS)
  foreach(archive quillo-data-1.pk7 quillo-data-2.pk7 quillo-arm-patch-2.pk7)
    install(FILES ${GAME_DATA_DIR}/${archive} DESTINATION ${QUILLO_DATA_DIR} COMPONENT game)
  endforeach()
  # Only the shipped campaign: a player's own slots in the build folder stay there.
  install(DIRECTORY ${GAME_DATA_DIR}/Levels/ DESTINATION ${QUILLO_DATA_DIR}/Levels COMPONENT game
          FILES_MATCHING PATTERN "campaign*.qlv" PATTERN "campaign.dat")
endif()
foreach(tool qlv replay)
  if(TARGET tool_${tool})
    install(TARGETS tool_${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
  endif()
endforeach()

install(FILES ${DIST}/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${DIST}/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# Icons: drawn by tools/icongen at build time.
set(ICON_SIZES 16 22 24 32 48 64 128 256)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ICON_FILES ${ICON_DIR}/quillo.svg)
foreach(size ${ICON_SIZES})
  list(APPEND ICON_FILES ${ICON_DIR}/quillo-${size}.png)
endforeach()
if(TARGET tool_icongen)
  add_custom_command(
    OUTPUT ${ICON_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}
    COMMAND tool_icongen ${ICON_DIR}
    DEPENDS tool_icongen
    COMMENT "Drawing the desktop icons"
    VERBATIM)
  add_custom_target(desktop_icons ALL DEPENDS ${ICON_FILES})
  foreach(size ${ICON_SIZES})
    install(FILES ${ICON_DIR}/quillo-${size}.png RENAME quillo.png COMPONENT game
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${ICON_DIR}/quillo.svg COMPONENT game
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Man pages, compressed as Debian ships them.
set(MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(MAN_OUTPUTS "")
foreach(page quillo.6 qlv.1 replay.1 quillo-server.8)
  add_custom_command(
    OUTPUT ${MAN_DIR}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MAN_DIR}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${DIST}/man/${page} ${MAN_DIR}/${page}.gz
    DEPENDS ${DIST}/man/${page}
    VERBATIM)
  list(APPEND MAN_OUTPUTS ${MAN_DIR}/${page}.gz)
  string(REGEX REPLACE ".*\\." "" section ${page})
  if(page STREQUAL "quillo-server.8")
    set(component server)
  else()
    set(component game)
  endif()
  install(FILES ${MAN_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${MAN_OUTPUTS})

# ---- the level server ------------------------------------------------------------
if(TARGET quillo_server_main)
  install(TARGETS quillo_server_main RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
  # The unit file, when the server folder has one.
  if(EXISTS ${CMAKE_SOURCE_DIR}/server/quillo-server.service)
    install(FILES ${CMAKE_SOURCE_DIR}/server/quillo-server.service
            DESTINATION lib/systemd/system COMPONENT server)
  endif()
endif()

# ---- packages: quillo and quillo-server ----------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillo)
set(CPACK_PACKAGE_VERSION 2.01)   # as the main menu shows it
set(CPACK_PACKAGE_CONTACT "Quillo developers <quillo@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME quillo)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_DESCRIPTION "rolling-ball puzzle game
Roll the ball through garden levels, flick it into jumps, collect every
star and reach the finish against the clock. Ships a campaign of 30 levels,
a level editor, and the level tools qlv and replay.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quillo-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "level server for the Quillo game
Keeps the accounts, shared levels and votes of Quillo players and answers
the game's requests over HTTP.")
# The EGL vendor library and the GL drivers are opened at run time, not
# linked, so shlibdeps cannot see them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libegl-mesa0, libgl1-mesa-dri")
include(CPack)
