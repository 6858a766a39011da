# The Windows executable: the start-up, the Win32 + WebView2 backend and the shared library,
# linked statically (nothing beside the .exe but Windows and the web view runtime), with its
# resources: the game's icon, its version information and its application manifest.
set(MH_WIN_DEFINES _WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

# --- Resources ------------------------------------------------------------------------------------
# The icon at every size Windows asks for, drawn from the game's SVG icon at build time; 256 px is
# kept as PNG inside the icon file, the smaller sizes as bitmaps.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
set(MH_ICON_SVG "${CMAKE_CURRENT_SOURCE_DIR}/linux/${MOODHURL_APP_ID}.svg")
set(MH_ICON_SIZES 16 20 24 32 40 48 64 256)
set(MH_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(MH_ICO "${MH_ICON_DIR}/moodhurl.ico")
set(MH_ICON_COMMANDS)
set(MH_ICON_ARGS)
foreach(size IN LISTS MH_ICON_SIZES)
  set(png "${MH_ICON_DIR}/moodhurl-${size}.png")
  list(APPEND MH_ICON_COMMANDS COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${MH_ICON_SVG}")
  if(size EQUAL 256)
    list(APPEND MH_ICON_ARGS "--raw=${png}")
  else()
    list(APPEND MH_ICON_ARGS "${png}")
  endif()
endforeach()
add_custom_command(
  OUTPUT "${MH_ICO}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${MH_ICON_DIR}"
  ${MH_ICON_COMMANDS}
  COMMAND "${ICOTOOL}" -c -o "${MH_ICO}" ${MH_ICON_ARGS}
  DEPENDS "${MH_ICON_SVG}"
  COMMENT "Drawing the Windows icon (${MH_ICON_SIZES} px)"
  VERBATIM)
add_custom_target(windows_icon DEPENDS "${MH_ICO}")

# Version information and manifest from the project's one version number.
set(MH_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(MH_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(MH_COMPANY "${MOODHURL_VENDOR}")
set(MH_DESCRIPTION "Moodhurl, a stress-relief throwing game")
set(MH_COPYRIGHT "Copyright (c) 2026 ${MOODHURL_VENDOR}. MIT licence.")
set(MH_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/moodhurl.manifest")
set(MH_RC "${CMAKE_CURRENT_BINARY_DIR}/moodhurl.rc")
configure_file(windows/moodhurl.manifest.in "${MH_MANIFEST}" @ONLY)
configure_file(windows/moodhurl.rc.in "${MH_RC}" @ONLY)
set_source_files_properties("${MH_RC}" PROPERTIES OBJECT_DEPENDS "${MH_ICO};${MH_MANIFEST}")

add_executable(moodhurl src/main.cpp src/platform/win32_webview2.cpp "${MH_RC}")
add_dependencies(moodhurl windows_icon)
target_compile_options(moodhurl PRIVATE ${MH_WARNINGS})
target_compile_definitions(moodhurl PRIVATE ${MH_WIN_DEFINES})
# GUI subsystem (no console window); -municode: the entry point is wmain.
set_target_properties(moodhurl PROPERTIES
  WIN32_EXECUTABLE ON
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_options(moodhurl PRIVATE -static -municode -s)
target_link_libraries(moodhurl PRIVATE moodhurl_core ole32 shell32 uuid advapi32 user32 gdi32 ws2_32)

# For the Wine checks only: a stand-in for the web view runtime's DLL (e2e/wine/).
add_library(standin-webview SHARED "${PROJECT_SOURCE_DIR}/e2e/wine/standin_runtime.cpp")
target_compile_options(standin-webview PRIVATE ${MH_WARNINGS})
set_target_properties(standin-webview PROPERTIES
  OUTPUT_NAME EmbeddedBrowserWebView
  PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/wine-tools")
target_link_options(standin-webview PRIVATE -static -s)
target_link_libraries(standin-webview PRIVATE ole32 gdi32)

# For the Wine checks only: looks at and drives the game's windows from inside Wine.
add_executable(winctl "${PROJECT_SOURCE_DIR}/e2e/wine/winctl.cpp")
target_compile_options(winctl PRIVATE ${MH_WARNINGS})
target_compile_definitions(winctl PRIVATE UNICODE _UNICODE)
set_target_properties(winctl PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/wine-tools")
target_link_options(winctl PRIVATE -static -municode -s)

# --- The installer: `make windows-installer` -------------------------------------------------------
# build-win/Moodhurl-Setup-<version>.exe, made by NSIS from host/windows/installer.nsi.in. It tells
# a player without the web view runtime the host's own message, read here from the start-up code.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp" MH_MAIN_CPP)
if(NOT MH_MAIN_CPP MATCHES "kRuntimeMessage\\[\\] =([^;]*);")
  message(FATAL_ERROR "host/src/main.cpp: kRuntimeMessage not found")
endif()
set(msg "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\"[ \t\r\n]*\"" "" msg "${msg}")  # adjacent literals joined
string(STRIP "${msg}" msg)
string(REGEX REPLACE "^\"(.*)\"$" "\\1" msg "${msg}")
string(REPLACE "\\n" "$\\r$\\n" msg "${msg}")
string(REPLACE "\\\"" "$\\\"" msg "${msg}")
set(MH_RUNTIME_MESSAGE_NSIS "${msg}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp" "${PROJECT_SOURCE_DIR}/LICENSE"
             "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt")

# The licence and the notices with Windows line ends, installed beside the game and shown
# together on the installer's licence page.
set(MH_INSTALLER_DIR "${CMAKE_CURRENT_BINARY_DIR}/installer")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
file(READ "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt" notices)
foreach(part licence notices)
  string(REPLACE "\r\n" "\n" ${part} "${${part}}")
  string(REPLACE "\n" "\r\n" ${part} "${${part}}")
endforeach()
set(MH_LICENSE_CRLF "${MH_INSTALLER_DIR}/LICENSE.txt")
set(MH_NOTICES_CRLF "${MH_INSTALLER_DIR}/THIRD-PARTY-NOTICES.txt")
set(MH_LICENCE_TEXT "${MH_INSTALLER_DIR}/licence-page.txt")
file(WRITE "${MH_LICENSE_CRLF}" "${licence}")
file(WRITE "${MH_NOTICES_CRLF}" "${notices}")
file(WRITE "${MH_LICENCE_TEXT}" "${licence}\r\n\r\n${notices}")

set(MH_EXE "${CMAKE_BINARY_DIR}/moodhurl.exe")
set(MH_INSTALLER "${CMAKE_BINARY_DIR}/Moodhurl-Setup-${PROJECT_VERSION}.exe")
set(MH_NSI "${MH_INSTALLER_DIR}/installer.nsi")
configure_file(windows/installer.nsi.in "${MH_NSI}" @ONLY)
find_program(MAKENSIS makensis)
if(MAKENSIS)
  add_custom_command(
    OUTPUT "${MH_INSTALLER}"
    COMMAND "${MAKENSIS}" -V2 -NOCD "${MH_NSI}"
    DEPENDS moodhurl "${MH_NSI}" "${MH_ICO}" "${MH_LICENCE_TEXT}"
    COMMENT "Building the installer ${MH_INSTALLER}"
    VERBATIM)
  add_custom_target(installer DEPENDS "${MH_INSTALLER}")
else()
  add_custom_target(installer
    COMMAND "${CMAKE_COMMAND}" -E echo "makensis is missing (scripts/install-deps.sh test)"
    COMMAND "${CMAKE_COMMAND}" -E false)
endif()
