# The tests of the Windows build, run under Wine by tools/run-tests-windows.sh
# (not through ctest: each program runs once, in a prefix of its own).
# googletest comes from Debian's source package, built with the cross
# compiler.
set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own warnings (visibility attributes that mingw ignores) are not ours.
foreach(t gtest gtest_main)
  target_compile_options(${t} PRIVATE -w)
endforeach()

set(TEMPIX_TEST_INCLUDE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
# The test files that need no Linux-only part: a file that includes a POSIX
# header, a Linux adapter or a helper built on them stays in the Linux build.
set(TEMPIX_LINUX_ONLY_TEST "#include <(unistd|fcntl|poll|signal|pthread|termios|dlfcn|pwd|spawn|sys/[a-z]+)\\.h>|platform/linux/|support/(ChildProcess|Datagram|LiveSim)\\.h|Linux[A-Za-z]*(Clock|Shell|SerialPort)|gmtime_r|localtime_r|setenv|mkfifo|symlink|geteuid|getuid|fork\\(|::kill|chmod|MessageDialog|UseLondonZone|TSimSignal")
set(TEMPIX_WINDOWS_TESTS "")
function(tempix_windows_test name)
  file(GLOB candidates CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  set(sources "")
  foreach(f IN LISTS candidates)
    file(STRINGS ${f} linux REGEX "${TEMPIX_LINUX_ONLY_TEST}")
    if(NOT linux)
      list(APPEND sources ${f})
    endif()
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources} ${TEMPIX_WINDOWS_TEST_EXTRA_${name}})
  target_include_directories(test_${name} PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
  target_link_libraries(test_${name} PRIVATE ${ARGN} gtest gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    TEMPIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TEMPIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(TEMPIX_WINDOWS_TESTS ${TEMPIX_WINDOWS_TESTS} test_${name} PARENT_SCOPE)
endfunction()

tempix_windows_test(platform tempix_platform)
tempix_windows_test(decode tempix_decode tempix_platform)
tempix_windows_test(view tempix_view tempix_decode)
tempix_windows_test(log tempix_corelib)
tempix_windows_test(input tempix_corelib)
tempix_windows_test(settings tempix_corelib)
tempix_windows_test(core tempix_corelib)
tempix_windows_test(tray tempix_corelib)
# tempixd.exe reads tempixd's own options: their tests go with the host's.
set(TEMPIX_WINDOWS_TEST_EXTRA_host
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/DaemonOptionsTest.cpp
  ${PROJECT_SOURCE_DIR}/src/tempixd/DaemonOptions.cpp)
tempix_windows_test(host tempix_host)

# The Win32 backends themselves.
add_executable(test_win32 ${CMAKE_CURRENT_SOURCE_DIR}/win32/Win32PlatformTest.cpp)
target_include_directories(test_win32 PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
target_link_libraries(test_win32 PRIVATE tempix_corelib gtest gtest_main)
list(APPEND TEMPIX_WINDOWS_TESTS test_win32)

# The list tools/run-tests-windows.sh runs.
string(REPLACE ";" "\n" list "${TEMPIX_WINDOWS_TESTS}")
file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.txt "${list}\n")

