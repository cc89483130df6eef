# tempixd as a time source and a service: chronyd, the unit, the manual pages, the package.

# A real chronyd fed by tempixd --chrony-sock from the live simulator as the feed unit's user: minutes long.
add_executable(test_chronyd ${CMAKE_CURRENT_SOURCE_DIR}/live/ChronydTest.cpp)
target_include_directories(test_chronyd PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
target_link_libraries(test_chronyd PRIVATE GTest::gtest GTest::gtest_main)
add_dependencies(test_chronyd tempixd tempix-sim)
target_compile_definitions(test_chronyd PRIVATE
  TEMPIXD_PATH="$<TARGET_FILE:tempixd>"
  SIM_PATH="$<TARGET_FILE:tempix-sim>"
  CHRONYD_PATH="/usr/sbin/chronyd"
  CHRONYC_PATH="/usr/bin/chronyc"
  SETPRIV_PATH="/usr/bin/setpriv"
  FEED_UNIT_PATH="${PROJECT_SOURCE_DIR}/packaging/systemd/tempixd.service.in")
gtest_discover_tests(test_chronyd TEST_FILTER "Chronyd.*" DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "TZ=Europe/London" TIMEOUT 600 LABELS slow)
# chronyd's socket and the feed unit's user: seconds.
gtest_discover_tests(test_chronyd TEST_FILTER "ChronydSocket.*" DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "TZ=Europe/London" TIMEOUT 60)

# The service as a program: sd_notify to a stand-in service manager.
add_executable(test_service ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/ServiceTest.cpp)
target_include_directories(test_service PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
target_link_libraries(test_service PRIVATE GTest::gtest GTest::gtest_main)
add_dependencies(test_service tempixd)
target_compile_definitions(test_service PRIVATE TEMPIXD_PATH="$<TARGET_FILE:tempixd>")
gtest_discover_tests(test_service DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# The units, the manual pages and the package.
add_test(NAME ServiceUnitVerifies
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/service/check-unit.sh ${PROJECT_BINARY_DIR})
add_test(NAME ServiceUnitExposure
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/service/check-unit-security.sh ${PROJECT_BINARY_DIR})
add_test(NAME ManualPageOfTempixdMatchesHelp
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/service/check-manpages.sh $<TARGET_FILE:tempixd>
          ${PROJECT_SOURCE_DIR}/packaging/man/tempixd.8)
add_test(NAME ManualPageOfTempixSimMatchesHelp
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/service/check-manpages.sh $<TARGET_FILE:tempix-sim>
          ${PROJECT_SOURCE_DIR}/packaging/man/tempix-sim.1)
if(TARGET tempix)
  add_test(NAME ManualPageOfTempixMatchesHelp
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/service/check-manpages.sh $<TARGET_FILE:tempix>
            ${PROJECT_SOURCE_DIR}/packaging/man/tempix.1)
  set_tests_properties(ManualPageOfTempixMatchesHelp PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
add_test(NAME DebianPackageContents
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/service/check-deb.sh ${PROJECT_BINARY_DIR})
set_tests_properties(ServiceUnitVerifies ServiceUnitExposure DebianPackageContents PROPERTIES TIMEOUT 300 RESOURCE_LOCK install)
