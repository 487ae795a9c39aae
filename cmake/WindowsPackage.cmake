# The Windows packages: the zip (`cpack -G ZIP` in the build folder) and the
# installer (`cmake --build --preset windows --target kelo_installer`). Both
# carry the same files, each program a single stripped .exe:
#   kelo-config.exe, kelofw.exe        the two windows
#   kelofw-cli.exe, kelo-config-cli.exe  their command-line tools
#   kelo manual.pdf                    beside the programs, where Help looks for it
#   LICENSE.txt, README.txt            the licence and a short text on use
# The manual is rendered by the native build (the default preset, with the
# documentation on): KELO_MANUAL_PDF names it.

set(KELO_PUBLISHER "The Kelo service software developers")
set(KELO_HOMEPAGE_URL "https://kelo.example.org" CACHE STRING
    "The project's home page, named in the installed apps' entry")
set(KELO_MANUAL_PDF "${PROJECT_SOURCE_DIR}/build/default/docs/kelo manual.pdf" CACHE FILEPATH
    "The user manual as the native build renders it (cmake --build --preset default --target kelo_manual)")

set(kelo_windows_programs kelo-config kelofw kelofw-cli)
if(TARGET kelo-config-cli)
  list(APPEND kelo_windows_programs kelo-config-cli)
endif()
install(TARGETS ${kelo_windows_programs} RUNTIME DESTINATION .)

# Help looks for the manual in the program's own folder (among others).
install(CODE "
  if(NOT EXISTS \"${KELO_MANUAL_PDF}\")
    message(FATAL_ERROR \"The Windows packages need the user manual, ${KELO_MANUAL_PDF}: \"
                        \"build it with: cmake --preset default && \"
                        \"cmake --build --preset default --target kelo_manual \"
                        \"(or name another copy in KELO_MANUAL_PDF)\")
  endif()")
install(FILES ${KELO_MANUAL_PDF} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
configure_file(${PROJECT_SOURCE_DIR}/docs/windows-readme.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

# --- The zip, for copying onto a stick ---
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kelo)
set(CPACK_PACKAGE_VENDOR "${KELO_PUBLISHER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_PACKAGE_FILE_NAME "kelo-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# --- The installer: an MSI made with wixl from the staged install ---
find_program(KELO_WIXL wixl)
if(NOT KELO_WIXL)
  message(STATUS "wixl not found: no Windows installer (Debian package wixl)")
  return()
endif()

# The files that need no shortcut, one component each.
set(kelo_msi_plain_files kelofw-cli.exe LICENSE.txt README.txt)
if(TARGET kelo-config-cli)
  list(APPEND kelo_msi_plain_files kelo-config-cli.exe)
endif()
set(KELO_WXS_PLAIN_FILES "")
set(KELO_WXS_PLAIN_REFS "")
foreach(file IN LISTS kelo_msi_plain_files)
  string(MAKE_C_IDENTIFIER "File_${file}" id)
  string(APPEND KELO_WXS_PLAIN_FILES
    "          <Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
    "            <File Id=\"${id}\" Name=\"${file}\" Source=\"$(var.StageDir)/${file}\" KeyPath=\"yes\"/>\n"
    "          </Component>\n")
  string(APPEND KELO_WXS_PLAIN_REFS "      <ComponentRef Id=\"${id}\"/>\n")
endforeach()
set(kelo_wxs ${PROJECT_BINARY_DIR}/kelo.wxs)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kelo.wxs.in ${kelo_wxs} @ONLY)

set(kelo_msi_stage ${PROJECT_BINARY_DIR}/msi-stage)
set(KELO_MSI_FILE ${PROJECT_BINARY_DIR}/kelo-${PROJECT_VERSION}-windows-x64.msi)
add_custom_target(kelo_installer
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${kelo_msi_stage}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${kelo_msi_stage} --strip
  # wixl takes the files' sources relative to the folder it runs in.
  COMMAND ${KELO_WIXL} --arch x64 -D Version=${PROJECT_VERSION} -D StageDir=msi-stage
          -o ${KELO_MSI_FILE} ${kelo_wxs}
  DEPENDS ${kelo_windows_programs}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Windows installer kelo-${PROJECT_VERSION}-windows-x64.msi"
  VERBATIM)
