# The Windows zip: both windows and the command-line tools, each a single .exe,
# with a short text on use. Built with `cpack -G ZIP` in the build folder.
install(TARGETS kelofw kelo-config kelofw-cli kelo-link-demo RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/windows-readme.txt DESTINATION . RENAME README.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kelo)
set(CPACK_PACKAGE_VENDOR "Kelo")
# The uploader's version names the package, as its window shows it.
get_directory_property(kelofw_version DIRECTORY ${PROJECT_SOURCE_DIR}/uploader DEFINITION kelofw_VERSION)
set(CPACK_PACKAGE_VERSION ${kelofw_version})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_PACKAGE_FILE_NAME "kelo-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
