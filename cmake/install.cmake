# What `cmake --install` puts in place, in two components:
#
#   program      bin/kurvo, the man page, the documents and the examples
#                (share/doc/kurvo: README.md and the copyright at its top,
#                docs/ and examples/ below it as in the source tree, so
#                that the documents' links find what they link)
#   development  the library: lib/libkurvo.a, the headers under
#                include/kurvo/, the CMake package (lib/cmake/kurvo, for
#                find_package(kurvo): the imported target kurvo::kurvo) and
#                lib/pkgconfig/kurvo.pc
#
# The Debian packages (cmake/packages.cmake) are made of these components,
# with the files Debian asks for besides (packaging/debian/). A port adds
# its own parts beside these rules, in a section of its own (Windows: the
# first below).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# What the program's install holds on every system: the examples' data, and
# the pictures (and the printed figure) the README and the examples' README
# show, in docs/.
set(kurvo_example_data
  examples/README.md
  examples/damped.dat
  examples/monthly_temperature.dat
  examples/planets.dat
  examples/porous_flow.dat
)
set(kurvo_readme_pictures
  docs/wireframe.svg
  docs/chart.svg
  docs/damped.svg
  docs/porous_flow.svg
  docs/planets.svg
  docs/monthly_temperature.svg
  docs/damped_print.pdf
)

# ------------------------------------------------------------------ Windows

# On Windows the program goes alone, in one folder (the zip of
# cmake/packages.cmake), as command-line tools ship there: kurvo.exe at its
# top beside the README and the copyright, the examples' data in examples/
# and the pictures the two READMEs show in docs/, where their links find
# them. The library and the man page are for the systems it is built on.
if(WIN32)
  install(TARGETS kurvo RUNTIME DESTINATION . COMPONENT program)
  install(FILES README.md DESTINATION . COMPONENT program)
  install(FILES packaging/debian/copyright DESTINATION . RENAME copyright.txt COMPONENT program)
  install(FILES ${kurvo_example_data} DESTINATION examples COMPONENT program)
  install(FILES ${kurvo_readme_pictures} DESTINATION docs COMPONENT program)
  return()
endif()

# ------------------------------------------------------------------ program

install(TARGETS kurvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# The man page goes compressed where gzip is found, as man-db reads it and
# Debian ships it (no name or time stamp in the gzip header).
find_program(KURVO_GZIP gzip)
if(KURVO_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/kurvo.1.gz
    COMMAND ${KURVO_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/kurvo.1 > ${PROJECT_BINARY_DIR}/kurvo.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/kurvo.1
    COMMENT "Compressing the man page")
  add_custom_target(kurvo_man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/kurvo.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/kurvo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT program)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/docs/kurvo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT program)
endif()

install(FILES README.md packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT program)
# The package's reference beside the pictures it shows (its own and two of
# the README's), where README.md and examples/README.md name it.
install(FILES docs/package.md docs/first_picture.svg ${kurvo_readme_pictures}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT program)
install(FILES
  ${kurvo_example_data}
  examples/CMakeLists.txt
  examples/first_picture.cpp
  examples/wireframe.cpp
  examples/chart.cpp
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT program)

# -------------------------------------------------------------- development

# The library is one archive of the layers a program of its own needs (the
# host, the platform, the driver, the package, the views and the embedding
# frame), made of their objects as they were compiled for kurvo, so that a
# user links one library and no order among several. The plot application
# is kurvo's alone.
set(kurvo_library_layers kurvo_host kurvo_platform kurvo_driver kurvo_package kurvo_views
    kurvo_embed)
set(kurvo_library_objects)
foreach(layer IN LISTS kurvo_library_layers)
  list(APPEND kurvo_library_objects $<TARGET_OBJECTS:${layer}>)
endforeach()
add_library(kurvo_lib STATIC ${kurvo_library_objects})
set_target_properties(kurvo_lib PROPERTIES OUTPUT_NAME kurvo EXPORT_NAME kurvo LINKER_LANGUAGE CXX)
# What a program that links it needs: C++20 for the headers; no contraction
# and no fast-math in its own floating-point code, so that the coordinates
# it computes, and the headers' inline conversions, are the same wherever
# it is built; the loader the window view loads SDL2 with.
target_compile_features(kurvo_lib INTERFACE cxx_std_20)
set(kurvo_user_fp_flags -ffp-contract=off -fno-fast-math)
target_compile_options(kurvo_lib INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:${kurvo_user_fp_flags}>)
target_link_libraries(kurvo_lib PRIVATE $<BUILD_INTERFACE:kurvo_build_flags>
                      INTERFACE ${CMAKE_DL_LIBS})
# include/ for <kurvo/embed.h>, include/kurvo/ for the layers' headers as
# they include each other ("package/package.h", "driver/device.h").
target_include_directories(kurvo_lib INTERFACE
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kurvo>)
install(TARGETS kurvo_lib EXPORT kurvo_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)

# The public headers of those layers, as each layer lists them
# (kurvo_layer_headers); its private headers stay in the tree. The frame's
# header stands at the top, include/kurvo/embed.h.
foreach(folder IN ITEMS host platform driver package views)
  get_property(headers GLOBAL PROPERTY kurvo_public_headers_${folder})
  list(TRANSFORM headers PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kurvo/${folder}
          COMPONENT development)
endforeach()
get_property(headers GLOBAL PROPERTY kurvo_public_headers_kurvo)
list(TRANSFORM headers PREPEND ${PROJECT_SOURCE_DIR}/kurvo/)
install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kurvo COMPONENT development)

# find_package(kurvo): kurvoConfig.cmake, its version file and the target.
set(kurvo_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kurvo)
install(EXPORT kurvo_targets NAMESPACE kurvo:: FILE kurvoTargets.cmake
        DESTINATION ${kurvo_cmake_dir} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kurvoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kurvoConfig.cmake INSTALL_DESTINATION ${kurvo_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kurvoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kurvoConfig.cmake ${PROJECT_BINARY_DIR}/kurvoConfigVersion.cmake
        DESTINATION ${kurvo_cmake_dir} COMPONENT development)

# pkg-config: the same flags, with the prefix found from the file's own
# place, so that an installed tree can be moved.
file(RELATIVE_PATH kurvo_pc_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" kurvo_pc_prefix "${kurvo_pc_prefix}")
# Of the floating-point flags, pkg-config carries the one that changes
# what code computes, no contraction; Debian holds the others for a
# package's own to choose (lintian: pkg-config-bad-directive), and they are
# the compilers' defaults: never build with -ffast-math.
set(kurvo_pc_cflags -ffp-contract=off)
set(kurvo_pc_libs)
foreach(library IN LISTS CMAKE_DL_LIBS)
  string(APPEND kurvo_pc_libs " -l${library}")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kurvo.pc.in ${PROJECT_BINARY_DIR}/kurvo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kurvo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)
