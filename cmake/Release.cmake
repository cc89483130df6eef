# The release folder (build/release): setup with its installer and message
# boxes, tempix.inf, and the files tempix.inf lists, as they go on a medium.
#
# What tempix.inf lists comes from these variables; set them before this
# file is included to change them:
#   TEMPIX_RELEASE_PROGRAMS  program targets (default: whichever of tempix,
#                            tempixd, tempix-sim exist)
#   TEMPIX_HELP_DIR          the folder holding index.htm and its pictures,
#                            installed as HTML/ (default: the first of
#                            HTML, data/HTML, share/HTML, src/gui/HTML,
#                            src/gui/help that holds index.htm)
#   TEMPIX_DESKTOP_FILE      the .desktop file (default: tempix.desktop in
#                            the top, data/, share/, src/gui/ or src/gui/icons/)
#   TEMPIX_ICON_FILE         the icon the desktop file names (default:
#                            tempix.png or tempix.svg in those folders)
set(TEMPIX_RELEASE_DIR ${PROJECT_BINARY_DIR}/release)
set(tempix_release_places ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/data ${PROJECT_SOURCE_DIR}/share
    ${PROJECT_SOURCE_DIR}/src/gui ${PROJECT_SOURCE_DIR}/src/gui/icons)

if(NOT DEFINED TEMPIX_RELEASE_PROGRAMS)
  set(TEMPIX_RELEASE_PROGRAMS "")
  foreach(p tempix tempixd tempix-sim)
    if(TARGET ${p})
      list(APPEND TEMPIX_RELEASE_PROGRAMS ${p})
    endif()
  endforeach()
endif()
if(NOT DEFINED TEMPIX_HELP_DIR)
  set(TEMPIX_HELP_DIR "")
  foreach(folder HTML data/HTML share/HTML src/gui/HTML src/gui/help)
    if(NOT TEMPIX_HELP_DIR AND EXISTS ${PROJECT_SOURCE_DIR}/${folder}/index.htm)
      set(TEMPIX_HELP_DIR ${PROJECT_SOURCE_DIR}/${folder})
    endif()
  endforeach()
endif()
if(WIN32)
  # No desktop file on Windows.
  set(TEMPIX_DESKTOP_FILE "")
  set(TEMPIX_ICON_FILE "")
endif()
foreach(kind DESKTOP ICON)
  if(NOT DEFINED TEMPIX_${kind}_FILE)
    set(TEMPIX_${kind}_FILE "")
    if(kind STREQUAL "DESKTOP")
      set(names tempix.desktop)
    else()
      set(names tempix.png tempix.svg)
    endif()
    foreach(place IN LISTS tempix_release_places)
      foreach(name IN LISTS names)
        if(NOT TEMPIX_${kind}_FILE AND EXISTS ${place}/${name})
          set(TEMPIX_${kind}_FILE ${place}/${name})
        endif()
      endforeach()
    endforeach()
  endif()
endforeach()

# File lists of tempix.inf: one per destination folder.
set(TEMPIX_INF_COPYFILES "Tempix.Files")
set(TEMPIX_INF_DESTINATIONS "Tempix.Files=16422,Tempix\n")
set(TEMPIX_INF_LISTS "[Tempix.Files]\n")
set(TEMPIX_INF_SOURCES "")
set(tempix_inf_names "")
set(tempix_release_copies "")
# (A function, not a macro: a macro would read the "\" of a subfolder as
# an escape.)
function(tempix_inf_source name subdir)
  string(TOLOWER "${name}" lower)
  if(lower IN_LIST tempix_inf_names)
    message(FATAL_ERROR "tempix.inf: two files named ${name}; an INF names each source file once")
  endif()
  list(APPEND tempix_inf_names ${lower})
  if("${subdir}" STREQUAL "")
    string(APPEND TEMPIX_INF_SOURCES "${name}=1\n")
  else()
    string(APPEND TEMPIX_INF_SOURCES "${name}=1,${subdir}\n")
  endif()
  set(tempix_inf_names ${tempix_inf_names} PARENT_SCOPE)
  set(TEMPIX_INF_SOURCES "${TEMPIX_INF_SOURCES}" PARENT_SCOPE)
endfunction()

foreach(p IN LISTS TEMPIX_RELEASE_PROGRAMS)
  # (tempixd.exe on Windows.)
  set(file ${p}${CMAKE_EXECUTABLE_SUFFIX})
  string(APPEND TEMPIX_INF_LISTS "${file}\n")
  tempix_inf_source(${file} "")
  list(APPEND tempix_release_copies COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${p}> ${TEMPIX_RELEASE_DIR}/${file})
endforeach()
foreach(f IN ITEMS ${TEMPIX_DESKTOP_FILE} ${TEMPIX_ICON_FILE})
  get_filename_component(name ${f} NAME)
  string(APPEND TEMPIX_INF_LISTS "${name}\n")
  tempix_inf_source(${name} "")
  list(APPEND tempix_release_copies COMMAND ${CMAKE_COMMAND} -E copy ${f} ${TEMPIX_RELEASE_DIR}/${name})
endforeach()

if(TEMPIX_HELP_DIR)
  file(GLOB_RECURSE help_files CONFIGURE_DEPENDS RELATIVE ${TEMPIX_HELP_DIR} ${TEMPIX_HELP_DIR}/*)
  list(SORT help_files)
  set(help_folders "")
  # "." is the help folder itself (a CMake list cannot hold an empty item).
  foreach(rel IN LISTS help_files)
    get_filename_component(folder ${rel} DIRECTORY)
    if(folder STREQUAL "")
      set(folder ".")
    endif()
    if(NOT folder IN_LIST help_folders)
      list(APPEND help_folders "${folder}")
    endif()
  endforeach()
  set(n 0)
  foreach(folder IN LISTS help_folders)
    set(section "Tempix.Help")
    set(subdir "HTML")
    if(NOT folder STREQUAL ".")
      math(EXPR n "${n} + 1")
      set(section "Tempix.Help${n}")
      string(REPLACE "/" "\\" winfolder "${folder}")
      set(subdir "HTML\\${winfolder}")
    endif()
    string(APPEND TEMPIX_INF_COPYFILES ",${section}")
    string(APPEND TEMPIX_INF_DESTINATIONS "${section}=16422,Tempix\\${subdir}\n")
    string(APPEND TEMPIX_INF_LISTS "\n[${section}]\n")
    foreach(rel IN LISTS help_files)
      get_filename_component(relfolder ${rel} DIRECTORY)
      if(relfolder STREQUAL "")
        set(relfolder ".")
      endif()
      if(relfolder STREQUAL folder)
        get_filename_component(name ${rel} NAME)
        string(APPEND TEMPIX_INF_LISTS "${name}\n")
        tempix_inf_source(${name} "${subdir}")
      endif()
    endforeach()
  endforeach()
  list(APPEND tempix_release_copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${TEMPIX_HELP_DIR}
       ${TEMPIX_RELEASE_DIR}/HTML)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tempix.inf.in ${PROJECT_BINARY_DIR}/tempix.inf @ONLY)

# On Windows the system's own INF installer takes tempix.inf.
set(tempix_setup_parts setup)
if(TARGET tempix-inf-install)
  list(APPEND tempix_setup_parts tempix-inf-install)
endif()
if(TARGET tempix-setup-qt)
  list(APPEND tempix_setup_parts tempix-setup-qt)
endif()
set(tempix_setup_copies "")
foreach(t IN LISTS tempix_setup_parts)
  list(APPEND tempix_setup_copies COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${t}> ${TEMPIX_RELEASE_DIR}/)
endforeach()
add_custom_target(release ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TEMPIX_RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TEMPIX_RELEASE_DIR}
  ${tempix_setup_copies}
  ${tempix_release_copies}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/tempix.inf ${TEMPIX_RELEASE_DIR}/tempix.inf
  COMMENT "Release folder ${TEMPIX_RELEASE_DIR}"
  VERBATIM)
add_dependencies(release ${tempix_setup_parts} ${TEMPIX_RELEASE_PROGRAMS})

if(WIN32)
  # The release as it is shipped: one zip of the folder.
  add_custom_target(release-zip ALL
    COMMAND ${CMAKE_COMMAND} -E rm -f ${PROJECT_BINARY_DIR}/tempix-${PROJECT_VERSION}-windows.zip
    COMMAND zip -q -r ${PROJECT_BINARY_DIR}/tempix-${PROJECT_VERSION}-windows.zip .
    WORKING_DIRECTORY ${TEMPIX_RELEASE_DIR}
    COMMENT "Release zip tempix-${PROJECT_VERSION}-windows.zip"
    VERBATIM)
  add_dependencies(release-zip release)
endif()
