# Installing the tool like any other program: the binary, its man page, the
# shell completions and an example i3 configuration (`cmake --install`), and
# a Debian package of them (`cpack -G DEB`).
include(GNUInstallDirs)
install(TARGETS i3swoop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian wants the man page and the changelog gzipped; -n leaves out the
# name and time, so that the package comes out the same from build to build.
find_program(GZIP gzip REQUIRED)
foreach(source man/i3swoop.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND GZIPPED ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(gzipped_docs ALL DEPENDS ${GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/i3swoop.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The copyright file: the tool's licence, and in a build that links them in,
# those of the libraries inside the binary.
set(copyright_sources ${CMAKE_SOURCE_DIR}/LICENSE)
if(NOT I3SWOOP_SYSTEM_SIMDJSON)
  list(APPEND copyright_sources ${CMAKE_SOURCE_DIR}/packaging/copyright-linked-in)
endif()
set(copyright "")
foreach(source ${copyright_sources})
  file(READ ${source} text)
  string(APPEND copyright "${text}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${copyright_sources})
file(WRITE ${CMAKE_BINARY_DIR}/copyright.new "${copyright}")
configure_file(${CMAKE_BINARY_DIR}/copyright.new ${CMAKE_BINARY_DIR}/copyright COPYONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/i3-config DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Where each shell looks for the completions of installed programs: bash
# and fish search every share folder of XDG_DATA_DIRS (/usr/local/share
# included); zsh looks in vendor-completions under /usr and in
# site-functions elsewhere. The prefix is the install's own (the package's
# /usr, `--prefix`), not the one configured: one release build gives both
# the package and the tarball.
install(FILES ${CMAKE_SOURCE_DIR}/completions/i3swoop.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME i3swoop)
install(FILES ${CMAKE_SOURCE_DIR}/completions/i3swoop.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(zsh_folder vendor-completions)
  else()
    set(zsh_folder site-functions)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder}\"
    TYPE FILE FILES \"${CMAKE_SOURCE_DIR}/completions/_i3swoop\")")

set(I3SWOOP_MAINTAINER "i3swoop developers <i3swoop@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME i3swoop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drop-down windows for the i3 window manager and sway")
set(CPACK_PACKAGE_DESCRIPTION
  "i3swoop gives any GUI program drop-down behaviour under i3 or sway: the
first run launches the program and docks its window at an edge of the
focused workspace in the scratchpad; every later run shows or hides it.")
set(CPACK_PACKAGE_CONTACT ${I3SWOOP_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${I3SWOOP_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# Either window manager will do (i3-wm also brings i3-sensible-terminal);
# dpkg-shlibdeps adds the shared libraries the binary links: libc alone in
# a release build, libsimdjson and libstdc++ too with the system's simdjson.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "i3-wm | sway")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
