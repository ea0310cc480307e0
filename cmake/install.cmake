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
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/docs/i3-config DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Where each shell looks for the completions of installed programs: bash
# and fish search every share folder of XDG_DATA_DIRS (/usr/local/share
# included); zsh looks in vendor-completions under /usr and in
# site-functions elsewhere.
install(FILES ${CMAKE_SOURCE_DIR}/completions/i3swoop.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME i3swoop)
install(FILES ${CMAKE_SOURCE_DIR}/completions/i3swoop.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  install(FILES ${CMAKE_SOURCE_DIR}/completions/_i3swoop DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/completions/_i3swoop DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()

set(I3SWOOP_MAINTAINER "i3swoop developers <i3swoop@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME i3swoop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drop-down windows for the i3 window manager")
set(CPACK_PACKAGE_DESCRIPTION
  "i3swoop gives any GUI program drop-down behaviour under i3: the first run
launches the program and docks its window at an edge of the focused
workspace in the scratchpad; every later run shows or hides it.")
set(CPACK_PACKAGE_CONTACT ${I3SWOOP_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${I3SWOOP_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# i3-wm brings i3 itself and i3-sensible-terminal; dpkg-shlibdeps adds the
# shared libraries the binary links (libsimdjson, libstdc++, libc).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "i3-wm")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
