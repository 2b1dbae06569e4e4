# Installing the game (`cmake --install`, any prefix) and its Debian package (`cpack -G DEB`).
# An installed copy is the program, the forged archive, its message catalogues (where the system
# keeps them, found from the archive's folder) and what a desktop shows of it: the entry
# in the applications menu, the icons and the AppStream metainfo. The program tells it is installed
# by its archive beside it and keeps each player's files in that player's data folder.
# runepo-headless, the benchmarks and the forge are tools of the source tree and stay out.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS runepo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${RUNEPO_GAME_DIR}/Material.k32 DESTINATION ${CMAKE_INSTALL_DATADIR}/runepo)
foreach(language ${RUNEPO_CATALOGUES})
  install(FILES ${RUNEPO_GAME_DIR}/locale/${language}/LC_MESSAGES/runepo.mo
    DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/runepo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/io.github.runepo.runepo.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${RUNEPO_ICON_THEME_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The manual page, with the project's version, compressed as Debian keeps manual pages.
configure_file(${CMAKE_CURRENT_LIST_DIR}/runepo.6.in ${CMAKE_BINARY_DIR}/runepo.6 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/runepo.6.gz
  COMMAND sh -c "gzip -9nc runepo.6 > runepo.6.gz"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${CMAKE_BINARY_DIR}/runepo.6 VERBATIM)
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/runepo.6.gz)
install(FILES ${CMAKE_BINARY_DIR}/runepo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME runepo)
set(CPACK_PACKAGE_CONTACT "Runepo developers <runepo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player block puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Each player's field of blocks rises from below. Fire blocks from the \
launcher down a column, connect three or more of one colour to erase them, chain erasures and use \
star blocks to wipe a whole colour. In versus play your points are your attack.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries come from dpkg-shlibdeps; the fonts (Japanese, and Latin for English) are
# found through fontconfig at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-dejavu-core")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)
include(CPack)
