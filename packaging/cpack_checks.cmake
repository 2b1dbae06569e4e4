# Run by cpack before each package. Without dpkg-shlibdeps (and `file`, which CPack uses to find
# the programs) CPack would only warn and make a package that lists none of its libraries.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(RUNEPO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(RUNEPO_FILE_COMMAND file)
  if(NOT RUNEPO_DPKG_SHLIBDEPS OR NOT RUNEPO_FILE_COMMAND)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps and file: apt-get install dpkg-dev file")
  endif()
endif()
