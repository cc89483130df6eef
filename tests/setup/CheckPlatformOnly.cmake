# Fails when the setup program needs a Qt library or a library of the
# driver: it loads its Qt boxes at run time, and only on a display. (That it
# links nothing of the driver is checked when it is configured, in
# src/setup.)
# cmake -DPROGRAM=... -P CheckPlatformOnly.cmake
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
if(dynamic MATCHES "libQt|libtempix")
  message(FATAL_ERROR "${PROGRAM} needs a library it must not:\n${dynamic}")
endif()
file(STRINGS ${PROGRAM} own REGEX "You will now install the Tempix Software to")
if(NOT own)
  message(FATAL_ERROR "${PROGRAM} does not look like setup")
endif()
file(STRINGS ${PROGRAM} driver REGEX "The log file .* could not be written")
if(driver)
  message(FATAL_ERROR "${PROGRAM} holds the driver core")
endif()
message(STATUS "setup: no Qt, no driver")
