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

# Each program carries the suite's version and a description in its file
# properties; the windows carry their icons, rendered from the same pictures
# as on Linux, for the Start menu and Explorer.
enable_language(RC)
find_program(KELO_RSVG_CONVERT rsvg-convert)
find_package(Python3 COMPONENTS Interpreter)
set(kelo_program_descriptions
  "kelo-config|Kelo Configuration|org.kelo.Configuration"
  "kelofw|Kelo Firmware Uploader|org.kelo.FirmwareUploader"
  "kelofw-cli|Kelo firmware upload from a command prompt|"
  "kelo-config-cli|Kelo Configuration from a command prompt|")
foreach(entry IN LISTS kelo_program_descriptions)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 KELO_RC_NAME)
  list(GET fields 1 KELO_RC_DESCRIPTION)
  list(GET fields 2 app)
  if(NOT TARGET ${KELO_RC_NAME})
    continue()
  endif()
  set(KELO_RC_ICON "")
  if(app AND KELO_RSVG_CONVERT AND Python3_Interpreter_FOUND)
    set(icon_dir ${PROJECT_BINARY_DIR}/icons/${app})
    set(pictures)
    foreach(size 16 24 32 48 256)
      list(APPEND pictures ${icon_dir}/${size}.png)
    endforeach()
    set(svg ${PROJECT_SOURCE_DIR}/packaging/icons/${app}.svg)
    set(ico ${icon_dir}/${app}.ico)
    set(render_commands)
    foreach(size 16 24 32 48 256)
      list(APPEND render_commands COMMAND ${KELO_RSVG_CONVERT} --width=${size} --height=${size}
                                          --output=${icon_dir}/${size}.png ${svg})
    endforeach()
    add_custom_command(OUTPUT ${ico}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
      ${render_commands}
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/pack-ico.py ${ico} ${pictures}
      DEPENDS ${svg} ${PROJECT_SOURCE_DIR}/packaging/windows/pack-ico.py
      COMMENT "Windows icon of ${KELO_RC_NAME}"
      VERBATIM)
    add_custom_target(${KELO_RC_NAME}_icon DEPENDS ${ico})
    add_dependencies(${KELO_RC_NAME} ${KELO_RC_NAME}_icon)
    set(KELO_RC_ICON "1 ICON \"${ico}\"")
  elseif(app)
    message(STATUS "rsvg-convert or Python 3 missing: ${KELO_RC_NAME}.exe gets no icon")
  endif()
  set(rc ${PROJECT_BINARY_DIR}/resources/${KELO_RC_NAME}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(${KELO_RC_NAME} PRIVATE ${rc})
endforeach()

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
# Kelo Configuration's icon marks the entry among the installed apps.
set(KELO_WXS_PRODUCT_ICON "")
if(TARGET kelo-config_icon)
  string(CONCAT KELO_WXS_PRODUCT_ICON
    "    <Icon Id=\"KeloConfiguration.ico\" SourceFile=\"icons/org.kelo.Configuration/org.kelo.Configuration.ico\"/>\n"
    "    <Property Id=\"ARPPRODUCTICON\" Value=\"KeloConfiguration.ico\"/>\n")
endif()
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
