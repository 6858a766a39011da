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
set(MH_COMPANY "The Moodhurl developers")
set(MH_DESCRIPTION "Moodhurl, a stress-relief throwing game")
set(MH_COPYRIGHT "Copyright (c) 2026 The Moodhurl developers. MIT licence.")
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
