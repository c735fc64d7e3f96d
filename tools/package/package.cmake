# The files Linux desktops and Debian expect beside the game (icon, metainfo,
# manual page, copyright, changelog), and its Debian package: `cpack -G DEB`
# in a build folder packs what `cmake --install` puts under the configured
# prefix; tools/package.sh configures one with Debian's layout for games.
# The game has no web site, so the package and the metainfo name none. The
# maintainer is whoever packs it: by default the author of the last commit.
find_package(Git QUIET)
set(default_maintainer "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 "--format=%an <%ae>"
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE default_maintainer
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT default_maintainer)
  set(default_maintainer "The Voldram authors")
endif()
set(VOLDRAM_MAINTAINER "${default_maintainer}" CACHE STRING "Maintainer of the Debian package: NAME <EMAIL>")
set(VOLDRAM_RELEASE_DATE 2026-12-21)
set(VOLDRAM_RELEASE_DATE_RFC2822 "Mon, 21 Dec 2026 12:00:00 +0000")
set(VOLDRAM_PICTURES_FOLDER ${CMAKE_INSTALL_FULL_DATADIR}/voldram/pictures)

set(package_dir ${CMAKE_BINARY_DIR}/package)
set(here ${CMAKE_CURRENT_LIST_DIR})
configure_file(${here}/org.voldram.Voldram.metainfo.xml.in
               ${package_dir}/${VOLDRAM_APP_ID}.metainfo.xml @ONLY)
configure_file(${here}/voldram.6.in ${package_dir}/voldram.6 @ONLY)
configure_file(${here}/changelog.in ${package_dir}/changelog @ONLY)

install(FILES ${package_dir}/${VOLDRAM_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
# The game's licence, and that of the font its notes are drawn in (src/hosts/sdl).
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Without libpng there are no icon files to install; with it they must be there.
if(PNG_FOUND)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
endif()

# The manual page and the changelog compressed as Debian wants them: -n
# keeps no name or time in the file.
find_program(VOLDRAM_GZIP gzip)
if(VOLDRAM_GZIP)
  add_custom_command(
    OUTPUT ${package_dir}/voldram.6.gz ${package_dir}/changelog.gz
    COMMAND ${VOLDRAM_GZIP} -9nkf voldram.6 changelog
    DEPENDS ${package_dir}/voldram.6 ${package_dir}/changelog
    WORKING_DIRECTORY ${package_dir}
    VERBATIM)
  add_custom_target(package-files ALL DEPENDS ${package_dir}/voldram.6.gz ${package_dir}/changelog.gz)
  install(FILES ${package_dir}/voldram.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${package_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${package_dir}/voldram.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voldram)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Voldram authors")
set(CPACK_PACKAGE_CONTACT ${VOLDRAM_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based battle game of a tank and a cannon")
set(CPACK_PACKAGE_DESCRIPTION
    "A small turn-based battle game for a 320x200, 256-colour screen, shown in a
window. You command a tank and a cannon through four stages - a desert
outpost, a forest, a snow pass and the enemy's fortress - against one enemy
each, typing the number of a command every turn.
.
The final stage flashes the whole screen in bright colours; F9 in the game
(or the --calm option) keeps it to at most three flashes a second.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read from the program by dpkg-shlibdeps (SDL2's
# library). Its message boxes are its own, in its own font: it recommends nothing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/package ${CMAKE_BINARY_DIR}/tests/package)
