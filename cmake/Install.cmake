# What `cmake --install` puts where, and the Debian package CPack makes of it. The application id
# names the launcher entry, the icon and the metainfo.
include(GNUInstallDirs)
set(PPM_PACKAGE_NAME ppm-meter)
# The package's revision of the release (1.31-1). A version without one marks a native Debian
# package, whose changelog is changelog.gz; this package carries changelog.Debian.gz.
set(PPM_DEBIAN_REVISION 1)

# The documentation folder is named after the package, as every distribution names it, not after
# the CMake project (GNUInstallDirs' default); a folder given on the command line still wins.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PPM_PACKAGE_NAME})
endif()

# Files made for the install from the sources: the manual page compressed, as man finds it and
# Debian wants it, and the package's changelog from NEWS. gzip -9n stores no name and no time,
# so the same sources give the same bytes.
set(PPM_PACKAGE_FILES_DIR ${PROJECT_BINARY_DIR}/package-files)
set(PPM_MANUAL_GZ ${PPM_PACKAGE_FILES_DIR}/ppm-meter.1.gz)
set(PPM_DEBIAN_CHANGELOG ${PPM_PACKAGE_FILES_DIR}/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${PPM_MANUAL_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PPM_PACKAGE_FILES_DIR}
  COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/data/ppm-meter.1 ${PPM_MANUAL_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/ppm-meter.1
  COMMENT "Compressing the manual page"
  VERBATIM)
set(PPM_PACKAGE_CONTACT "Moswick <meter@moswick.invalid>")
add_custom_command(
  OUTPUT ${PPM_DEBIAN_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PPM_PACKAGE_FILES_DIR}
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.sh ${PROJECT_SOURCE_DIR}/NEWS
          ${PPM_PACKAGE_NAME} ${PROJECT_VERSION} ${PPM_DEBIAN_REVISION} ${PPM_PACKAGE_CONTACT}
          ${PPM_DEBIAN_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.sh
  COMMENT "Writing the Debian changelog from NEWS"
  VERBATIM)
add_custom_target(ppm_package_files ALL DEPENDS ${PPM_MANUAL_GZ} ${PPM_DEBIAN_CHANGELOG})

install(FILES data/${PPM_APPLICATION_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${PPM_APPLICATION_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PPM_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE NEWS README.md data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ${PPM_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Moswick)
set(CPACK_PACKAGE_CONTACT ${PPM_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stereo peak programme meter with two needle dials")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvane shows the programme level of the sound input on two analogue
needle dials (A/B or M/S), with over-level lamps, in a small borderless
window that can float above other windows.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PPM_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/moswick/korvane)
# The runtime dependencies come from the libraries the binary links (dpkg-shlibdeps), not a list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its Wayland plugin, it does not link it: without XWayland the meter needs it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
# The package's binary without its symbols, as Debian ships binaries; the build keeps them.
set(CPACK_STRIP_FILES ON)
# The Debian changelog goes into the package only: an install from source is no Debian package.
set(CPACK_PPM_DEBIAN_CHANGELOG ${PPM_DEBIAN_CHANGELOG})
set(CPACK_PPM_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianPackageFiles.cmake)
include(CPack)
