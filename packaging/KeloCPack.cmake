# Packages made with cpack. Settings shared by every generator come first; each
# generator's own settings live in its block (CPACK_<GENERATOR>_...), so that
# more generators can be added beside the Debian one.

set(CPACK_PACKAGE_NAME "kelo")
set(CPACK_PACKAGE_VENDOR "The Kelo service software developers")
set(CPACK_PACKAGE_CONTACT "${KELO_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service software for Kelo security smoke generators")
# One paragraph, in lines short enough for package managers.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Kelo Configuration connects to a running Kelo security smoke generator over"
  "a serial port, shows its live status and event log, reads and writes its"
  "settings, sets its clock and service date and saves reports. The Kelo"
  "Firmware Uploader (kelofw, and kelofw-cli for scripts) replaces the firmware"
  "of the device's Interface or Power board through the board's serial"
  "bootloader. kelo-sim simulates a device or a bootloader on a pseudo-terminal"
  "for training and tests.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KELO_HOMEPAGE_URL}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")

# Debian: kelo_<version>_<arch>.deb, dependencies found by dpkg-shlibdeps.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A PDF viewer for Help, and xdg-open to start it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pdf-viewer")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

if(NOT CPACK_GENERATOR)
  if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR "DEB")
  endif()
endif()

include(CPack)
