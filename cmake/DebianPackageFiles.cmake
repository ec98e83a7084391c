# Run by CPack between its install into the staging folder and the making of the Debian package:
# what the package holds unlike an install from source. It carries the Debian changelog, and no
# LICENSE: its copyright file names the licence, whose text every Debian system holds in
# /usr/share/common-licenses.
set(docdir ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_PPM_DOCDIR})
if(NOT EXISTS ${docdir}/copyright)
  message(FATAL_ERROR "The package's documentation folder has no copyright file: ${docdir}")
endif()
file(COPY ${CPACK_PPM_DEBIAN_CHANGELOG} DESTINATION ${docdir})
file(REMOVE ${docdir}/LICENSE)
