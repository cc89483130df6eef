# Installs into a fresh folder and checks that a Linux desktop finds
# everything there: the programs, the help page, the icon and a desktop
# file that desktop-file-validate accepts.
# cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(f bin/tempix bin/tempixd bin/tempix-sim share/tempix/HTML/index.htm
          share/icons/hicolor/scalable/apps/tempix.svg share/applications/tempix.desktop)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is missing (desktop-file-utils; tools/install-deps.sh)")
endif()
execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/tempix.desktop
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop file: ${out}")
endif()
file(READ ${PREFIX}/share/applications/tempix.desktop desktop)
if(NOT desktop MATCHES "\nIcon=tempix\n" OR NOT desktop MATCHES "\nExec=tempix\n")
  message(FATAL_ERROR "the desktop file does not start tempix with its icon")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed and valid")
