# Install step: the systemd units for the prefix installed under (file(INSTALL)
# puts DESTDIR in front itself). Debian 12
# keeps units in /lib/systemd/system, so under the prefix /usr they go
# there; under any other prefix they stay beneath it.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(unitdir "/lib/systemd/system")
else()
  set(unitdir "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
endif()
set(TEMPIX_BINDIR "${CMAKE_INSTALL_PREFIX}/bin")
set(staged "${TEMPIX_UNIT_STAGING}")
foreach(unit tempixd tempixd-setclock)
  configure_file("${TEMPIX_UNIT_SOURCES}/${unit}.service.in" "${staged}/${unit}.service" @ONLY)
  file(INSTALL "${staged}/${unit}.service" DESTINATION "${unitdir}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
