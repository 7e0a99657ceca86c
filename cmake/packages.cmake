# The packages CPack makes of the install (cmake/install.cmake):
#
#   cpack -G DEB   kurvo_<version>_<arch>.deb              the program component
#                  libkurvo-dev_<version>_<arch>.deb       the development component
#   cpack -G TGZ   kurvo-<version>-<system>-<cpu>.tar.gz   the whole installed tree
#   cpack -G ZIP   kurvo-<version>-windows-<cpu>.zip       on Windows, the one folder
#                                                          of that name that the
#                                                          install makes there
#
# packaging/build-packages makes the first three, packaging/build-windows-zip
# the zip. Each Debian package also holds the files Debian asks of every
# package (packaging/debian/: the copyright and the changelog), installed for
# the packages only, not by `cmake --install` (components *_debian, excluded
# from a whole install). A port adds its generators in a section of its own
# below the common one.

# ----------------------------------------------------------------- common

set(CPACK_PACKAGE_NAME kurvo)
set(CPACK_PACKAGE_VENDOR "The KURVO authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# An archive (the tarball, the zip) holds the whole installed tree, what
# `cmake --install` puts in place, in one folder named as the archive is.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

# ------------------------------------------------------------------ Windows

# The zip: everything the install puts in place there.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME kurvo-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  include(CPack)
  return()
endif()

set(KURVO_PACKAGE_MAINTAINER "KURVO maintainers <maintainers@kurvo.invalid>"
    CACHE STRING "The Maintainer field of the Debian packages")
set(kurvo_debian_revision 1)

# ------------------------------------------------- files for Debian alone

configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)

foreach(package IN ITEMS kurvo libkurvo-dev)
  if(package STREQUAL "kurvo")
    set(component program_debian)
  else()
    set(component development_debian)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
  # What lintian says of the package that does not apply to it, and why
  # (packaging/debian/<package>.lintian-overrides).
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(KURVO_GZIP)
    set(changelog ${PROJECT_BINARY_DIR}/debian/${package}/changelog.Debian.gz)
    add_custom_command(OUTPUT ${changelog}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian/${package}
      COMMAND ${KURVO_GZIP} -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${changelog}
      DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
      COMMENT "Compressing the Debian changelog of ${package}")
    add_custom_target(kurvo_debian_changelog_${package} ALL DEPENDS ${changelog})
    install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

# ------------------------------------------------------ Debian and tarball

set(CPACK_PACKAGE_CONTACT "${KURVO_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB TGZ)

set(CPACK_COMPONENTS_ALL program program_debian development development_debian)
set(CPACK_COMPONENT_PROGRAM_GROUP kurvo)
set(CPACK_COMPONENT_PROGRAM_DEBIAN_GROUP kurvo)
set(CPACK_COMPONENT_DEVELOPMENT_GROUP libkurvo-dev)
set(CPACK_COMPONENT_DEVELOPMENT_DEBIAN_GROUP libkurvo-dev)

# ------------------------------------------------------------------ archive

# One tarball of the whole installed tree.
set(CPACK_PACKAGE_FILE_NAME kurvo-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})

# ------------------------------------------------------------------- Debian

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${kurvo_debian_revision})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KURVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_KURVO_PACKAGE_NAME kurvo)
set(CPACK_DEBIAN_KURVO_PACKAGE_SECTION graphics)
# The C library, as dpkg-shlibdeps finds it (the C++ runtime is linked in);
# SDL2 is loaded when a window is shown, so it is recommended, not needed.
set(CPACK_DEBIAN_KURVO_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_KURVO_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
set(CPACK_DEBIAN_KURVO_DESCRIPTION
"x-y plots on an emulated IBM PC colour graphics screen
KURVO reads x-y data from a file or a pipe, picks tidy linear or
logarithmic axes, and draws a frame or grid, curves, markers, labels and
a title on the 320x200 or 640x200 screen of an emulated IBM PC colour
graphics adapter. The screen is shown in a desktop window or in the
terminal (kitty or sixel graphics, or text), or saved as a PNG picture;
pictures are identical wherever KURVO is built.")

set(CPACK_DEBIAN_LIBKURVO-DEV_PACKAGE_NAME libkurvo-dev)
set(CPACK_DEBIAN_LIBKURVO-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBKURVO-DEV_PACKAGE_DEPENDS "libc6-dev")
set(CPACK_DEBIAN_LIBKURVO-DEV_PACKAGE_RECOMMENDS
    "kurvo (= ${PROJECT_VERSION}-${kurvo_debian_revision}), libsdl2-2.0-0")
set(CPACK_DEBIAN_LIBKURVO-DEV_PACKAGE_SUGGESTS "cmake, pkgconf")
set(CPACK_DEBIAN_LIBKURVO-DEV_DESCRIPTION
"graphics package of KURVO, with its emulated IBM PC (static library)
The device-independent graphics package behind the KURVO plotting
program: a 3-D viewing model (view reference point, view plane normal,
view-up vector, window, viewport, parallel and perspective projection,
front and back clipping), lines, markers, text and line styles and
widths, drawn on an emulated IBM PC colour graphics screen. A small
embedding frame runs a program of one's own the way kurvo runs.
.
This package holds the headers, the static library, the CMake package
(find_package(kurvo)) and the pkg-config file. The reference and the
example programs are in the kurvo package.")

include(CPack)
