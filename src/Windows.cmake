# The Windows programs (cross-built with cmake/mingw-w64.cmake): the core,
# the host, and the Win32 backends of the platform layer. Nothing of Qt and
# nothing Linux-only (chrony, NTP shared memory, systemd, pseudo-terminals).

# Every header of the core, the host and the platform interfaces after
# <windows.h>: the Win32 layer and views include both, so no name of ours
# may be one that <windows.h> makes a macro (RGB, TextOut, MessageBox,
# NIM_ADD, WM_USER, far, ...).
file(GLOB TEMPIX_CHECKED_HEADERS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/tempix/*/*.h ${CMAKE_CURRENT_SOURCE_DIR}/host/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.h ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/*.h)
set(check "// Made by src/Windows.cmake: every header after <windows.h>.\n#include <windows.h>\n#include <shellapi.h>\n")
foreach(h IN LISTS TEMPIX_CHECKED_HEADERS)
  string(APPEND check "#include \"${h}\"\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/WindowsHeaderCheck.cpp CONTENT "${check}")
add_library(tempix_windows_header_check OBJECT ${CMAKE_CURRENT_BINARY_DIR}/WindowsHeaderCheck.cpp)
target_include_directories(tempix_windows_header_check PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

file(GLOB TEMPIX_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/*.cpp)
add_library(tempix_host STATIC ${TEMPIX_HOST_SOURCES})
target_include_directories(tempix_host PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tempix_host PUBLIC tempix_decode tempix_platform)

# tempixd.exe: the console driver; its run, loop and reports are the
# Linux ones, its main leaves out the Linux time services.
add_executable(tempixd
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/DaemonOptions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/DaemonRun.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/Loop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/Report.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/win32/TempixdMain.cpp)
target_link_libraries(tempixd PRIVATE tempix_host tempix_corelib)

# setup.exe: the platform layer and the setup's own logic, nothing of the
# driver; a window program (no console), it talks in message boxes only.
add_library(tempix_setupcore STATIC ${CMAKE_CURRENT_SOURCE_DIR}/setup/Setup.cpp)
target_include_directories(tempix_setupcore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tempix_setupcore PUBLIC tempix_platform)
add_executable(setup WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/setup/win32/SetupMain.cpp)
target_link_libraries(setup PRIVATE tempix_setupcore)
target_compile_definitions(setup PRIVATE TEMPIX_SETUP_VERSION="${PROJECT_VERSION}")

# tempix.exe: the driver with its Win32 windows.
add_subdirectory(wingui)
