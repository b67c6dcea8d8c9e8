# The Debian package: `cpack -G DEB` in the build folder (after a build) writes
# tabloquill_VERSION-1_ARCH.deb with what `cmake --install` puts under /usr and /etc.

set(CPACK_PACKAGE_NAME tabloquill)
set(CPACK_PACKAGE_VENDOR Harrowfen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "load delimited text files into Microsoft Access databases")
set(CPACK_PACKAGE_DESCRIPTION
  "Tabloquill loads many delimited text files into a Microsoft Access database (.mdb or\n"
  ".accdb) in one run: one new table per file, or one existing table for all of them, one\n"
  "row per line. It writes the database files itself and needs no Microsoft components.\n"
  "The package holds the window program, tabloquill-import (the same import from the\n"
  "command line) and jetdb, a tool to create, query, dump and check Access databases.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_GENERATOR DEB)
# Installed through DESTDIR with the prefix /usr, whatever the build's own install prefix, so
# that the install rules see /usr (the sample-file list names /usr/share/tabloquill/...) and
# put the system-wide settings file in /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Harrowfen <packages@harrowfen.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link are found by dpkg-shlibdeps; Qt's platform plugins
# are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NOT TQ_ENGINE_ONLY)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # Liberation Sans has Arial's metrics, for which the windows are laid out; the password is
  # kept in a Secret Service keyring.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | keepassxc")
  file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/xdg/Harrowfen/Tabloquill.ini\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
endif()
include(CPack)
