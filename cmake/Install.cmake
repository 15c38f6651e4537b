# SPDX-License-Identifier: Zlib
# cmake/Install.cmake - what `make install` lays out and what `make package` and `make dist` pack.
# The version comes from project(); the release's date and one-line note are kept here, and
# all three reach the metainfo, the man page, the Debian changelog and the file names.
#   <prefix>/games/brisk2d                    the program (it finds its data from there)
#   <prefix>/share/brisk2d/data/              the images, sounds and effect samples
#   <prefix>/share/applications, metainfo, icons/hicolor   the menu entry and software-centre entry
#   <prefix>/share/man/man6/brisk2d.6.gz      the manual page
#   <prefix>/share/doc/brisk2d/               copyright (machine-readable) and changelog.gz
set(BRISK_RELEASE_DATE 2026-12-17)
set(BRISK_RELEASE_SUMMARY "First packaged release: a licence, a Debian package and a manual page.")
set(appId org.brisk2d.brisk2d)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)

# The changelog wants the date as RFC 5322, the man page's header as "December 2026".
execute_process(COMMAND date -u -R -d "${BRISK_RELEASE_DATE} 12:00" OUTPUT_VARIABLE BRISK_RELEASE_DATE_RFC
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND date -u "+%B %Y" -d "${BRISK_RELEASE_DATE}" OUTPUT_VARIABLE BRISK_RELEASE_MONTH
                OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(desktop/${appId}.metainfo.xml.in ${generated}/${appId}.metainfo.xml @ONLY)
configure_file(${packaging}/brisk2d.6.in ${generated}/brisk2d.6 @ONLY)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)

# Compressed as Debian asks (-9, no name or time stamp inside), so equal sources give equal files.
foreach(page brisk2d.6 changelog)
  execute_process(COMMAND gzip -9nc ${generated}/${page} OUTPUT_FILE ${generated}/${page}.gz)
endforeach()

install(PROGRAMS $<TARGET_FILE:brisk2d-game> DESTINATION games RENAME brisk2d)
# install(PROGRAMS) is not stripped by CMake itself; the sections stripped are those Debian strips.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/brisk2d\")
endif()")
install(DIRECTORY data/ DESTINATION share/brisk2d/data)

# The menu entry names the program by its full path, which is known only once installing.
install(CODE "set(gamesDirectory \"\${CMAKE_INSTALL_PREFIX}/games\")
configure_file(\"${CMAKE_SOURCE_DIR}/desktop/${appId}.desktop.in\" \"${generated}/${appId}.desktop\" @ONLY)")
install(FILES ${generated}/${appId}.desktop DESTINATION share/applications)
install(FILES ${generated}/${appId}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY desktop/icons/ DESTINATION share/icons)
install(FILES assets/svg/ball2.svg DESTINATION share/icons/hicolor/scalable/apps RENAME ${appId}.svg)
install(FILES ${generated}/brisk2d.6.gz DESTINATION share/man/man6)
install(FILES ${packaging}/copyright ${generated}/changelog.gz DESTINATION share/doc/brisk2d)

# make package: a .deb whose dependencies dpkg-shlibdeps reads off the program, plus the
# font that the Japanese caption is drawn in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisk2d)
set(CPACK_PACKAGE_CONTACT "brisk2D maintainers <maintainers@brisk2d.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small full-screen arcade game: wind up a ball, smash the pins")
set(CPACK_PACKAGE_DESCRIPTION [[
Hammer Space while the countdown runs to wind up a spinning ball. When the
countdown runs out, the ball rolls off and smashes the seven pins that stream
in from the right, and every smashed pin keeps scoring until the throw ends.
Five throws make a game.

The game fills the screen at 1920x1080 (scaled to other sizes), plays its own
music and sound effects, and saves screenshots with F9. It needs an X11 or
Wayland display.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
include(CPack)

# make dist: the committed tree at HEAD as brisk2d-<version>.tar.gz in the build directory;
# nothing untracked and no build output can slip in.
add_custom_target(dist
  COMMAND git -C ${CMAKE_SOURCE_DIR} archive --format=tar.gz --prefix=brisk2d-${PROJECT_VERSION}/
          --output=${CMAKE_BINARY_DIR}/brisk2d-${PROJECT_VERSION}.tar.gz HEAD
  COMMENT "Packing HEAD into brisk2d-${PROJECT_VERSION}.tar.gz"
  VERBATIM)
