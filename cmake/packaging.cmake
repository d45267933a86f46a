# Install tree and Debian packages.
#
#   cmake --install build --prefix DIR       (make install PREFIX=DIR)
#   cd build && cpack                         (make package): plumtide_*.deb and plumtide-server_*.deb
#
# Two components, one package each:
#   game    plumtide, plumtide-levels and plumtide-server in bin/, the content, the desktop entry,
#           the icons, the metainfo
#   server  plumtide-server in sbin/, its systemd unit, and the maintainer scripts that create
#           its user
# The game starts the plumtide-server beside itself as its embedded backend, so the game's
# package carries that program: a player installs one file (apt install ./plumtide_*.deb) and
# plays with the cloud and friends features working. The service's package carries its own copy,
# so an operator's server gets no desktop libraries, and neither package depends on the other.
include(GNUInstallDirs)

# Installing and packaging take what the build made: `make install` and `make package` build
# first, and the tests that install must not start a build of the tree they run in.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(PLUMTIDE_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING "Where the service unit goes, under the prefix")
set(PLUMTIDE_PACKAGE_MAINTAINER "Plum Tide developers <packages@plumtide.invalid>" CACHE STRING
    "Maintainer field of the Debian packages")
# The day this version was released, for the desktop metadata's release list; moves with the
# version in the top CMakeLists.txt.
set(PLUMTIDE_RELEASE_DATE "2026-12-25")

set(PLUMTIDE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PLUMTIDE_DESKTOP_ID org.plumtide.PlumTide)

# ---- the game -----------------------------------------------------------------------------------
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/plumtide/content
        COMPONENT game PATTERN "*.md" EXCLUDE)
install(FILES ${PLUMTIDE_PACKAGING_DIR}/${PLUMTIDE_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
configure_file(${PLUMTIDE_PACKAGING_DIR}/${PLUMTIDE_DESKTOP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${PLUMTIDE_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PLUMTIDE_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
# Drawn at build time by tools/icon.
install(DIRECTORY ${PLUMTIDE_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT game)
# Each package's documentation folder: the copyright and the (native) Debian changelog, which
# Debian keeps compressed with no time stamp in it.
execute_process(COMMAND date -u -R -d "${PLUMTIDE_RELEASE_DATE}" OUTPUT_VARIABLE PLUMTIDE_CHANGELOG_TIME
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(PLUMTIDE_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${PLUMTIDE_PACKAGING_DIR}/debian/changelog.in ${PLUMTIDE_CHANGELOG} @ONLY)
add_custom_command(OUTPUT ${PLUMTIDE_CHANGELOG}.gz
  COMMAND gzip -9nc ${PLUMTIDE_CHANGELOG} > ${PLUMTIDE_CHANGELOG}.gz
  DEPENDS ${PLUMTIDE_CHANGELOG}
  COMMENT "Compressing the Debian changelog")
add_custom_target(plumtide_changelog ALL DEPENDS ${PLUMTIDE_CHANGELOG}.gz)
install(FILES ${PLUMTIDE_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plumtide COMPONENT game)
install(FILES ${PLUMTIDE_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plumtide COMPONENT game)

# ---- the server ---------------------------------------------------------------------------------
# The unit names the program where this install puts it, so it is written at install time, when
# the prefix is known (cmake --install --prefix, or /usr inside a package), straight into the
# destination: installs running side by side share no file of the build tree.
install(CODE "
  set(PLUMTIDE_SERVER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SBINDIR}/plumtide-server\")
  set(PLUMTIDE_SERVER_DOC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/plumtide-server\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PLUMTIDE_SYSTEMD_UNIT_DIR}/plumtide-server.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${PLUMTIDE_PACKAGING_DIR}/plumtide-server.service.in\" \"\${unit}\" @ONLY)
  file(CHMOD \"\${unit}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")
" COMPONENT server)
install(FILES ${PLUMTIDE_PACKAGING_DIR}/copyright ${PLUMTIDE_CHANGELOG}.gz ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plumtide-server COMPONENT server)

# ---- Debian packages ----------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plumtide)
set(CPACK_PACKAGE_VENDOR "Plum Tide")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PLUMTIDE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged through DESTDIR, so that the prefix the install sees (and writes into the unit) is /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PLUMTIDE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME plumtide)
# Debian keeps the games section for programs in /usr/games; this game's programs are in bin/ (the
# embedded backend is looked for beside the game, and the server is an operator's program too).
# The desktop menu lists it under Games from its desktop entry either way.
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
# Links open in the browser through xdg-open; reminders are shown by notify-send.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "xdg-utils, libnotify-bin")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "fonts-noto-cjk")
set(CPACK_DEBIAN_GAME_DESCRIPTION "match-3 puzzle game along a map of levels
Plum Tide is a match-3 puzzle game: swap two neighbouring pieces to line up
three or more of a colour, set off bombs and their combinations, and reach
each level's goals within its moves or seconds to move on along the map.

The package holds the game, its content, its level tool (plumtide-levels)
and the backend server the game starts for itself (plumtide-server).")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME plumtide-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${PLUMTIDE_PACKAGING_DIR}/debian/server/postinst;${PLUMTIDE_PACKAGING_DIR}/debian/server/prerm;${PLUMTIDE_PACKAGING_DIR}/debian/server/postrm")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "backend server of the Plum Tide game
plumtide-server answers the game's gateway requests (its players' progress,
friends, messages and tournaments, and their cloud saves), serves episode
updates and, for development, a stand-in for the social network. It keeps its
data in SQLite, or in PostgreSQL for several processes on several machines.

This package runs it as a system service (plumtide-server.service, with its
own user and hardened), which starts once it is configured. The game package
carries its own copy, which it starts by itself on the player's computer.")

include(CPack)
