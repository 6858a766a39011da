# The Windows executable: the start-up, the Win32 + WebView2 backend and the shared library,
# linked statically (nothing beside the .exe but Windows and the web view runtime). No resources:
# the default application icon, and no DPI-awareness declaration.
set(MH_WIN_DEFINES _WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

add_executable(moodhurl src/main.cpp src/platform/win32_webview2.cpp)
target_compile_options(moodhurl PRIVATE ${MH_WARNINGS})
target_compile_definitions(moodhurl PRIVATE ${MH_WIN_DEFINES})
# GUI subsystem (no console window); -municode: the entry point is wmain.
set_target_properties(moodhurl PROPERTIES
  WIN32_EXECUTABLE ON
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_options(moodhurl PRIVATE -static -municode -s)
target_link_libraries(moodhurl PRIVATE moodhurl_core ole32 shell32 uuid advapi32 user32 ws2_32)

# For the Wine checks only: a stand-in for the web view runtime's DLL (e2e/wine/).
add_library(standin-webview SHARED "${PROJECT_SOURCE_DIR}/e2e/wine/standin_runtime.cpp")
target_compile_options(standin-webview PRIVATE ${MH_WARNINGS})
set_target_properties(standin-webview PROPERTIES
  OUTPUT_NAME EmbeddedBrowserWebView
  PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/wine-tools")
target_link_options(standin-webview PRIVATE -static -s)
target_link_libraries(standin-webview PRIVATE ole32)

# For the Wine checks only: looks at and drives the game's windows from inside Wine.
add_executable(winctl "${PROJECT_SOURCE_DIR}/e2e/wine/winctl.cpp")
target_compile_options(winctl PRIVATE ${MH_WARNINGS})
target_compile_definitions(winctl PRIVATE UNICODE _UNICODE)
set_target_properties(winctl PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/wine-tools")
target_link_options(winctl PRIVATE -static -municode -s)
