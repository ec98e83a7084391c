# What `cmake --install` puts where, and the Debian package CPack makes of it. The application id
# names the launcher entry, the icon and the metainfo.
include(GNUInstallDirs)
set(PPM_APPLICATION_ID com.moswick.Korvane)

install(FILES data/${PPM_APPLICATION_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${PPM_APPLICATION_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/ppm-meter.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE NEWS README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ppm-meter)
set(CPACK_PACKAGE_VENDOR Moswick)
set(CPACK_PACKAGE_CONTACT "Moswick <meter@moswick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stereo peak programme meter with two needle dials")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvane shows the programme level of the sound input on two analogue needle dials (A/B or
M/S), with over-level lamps, in a small borderless window that can float above other windows.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/moswick/korvane)
# The runtime dependencies come from the libraries the binary links (dpkg-shlibdeps), not a list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its Wayland plugin, it does not link it: without XWayland the meter needs it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
include(CPack)
