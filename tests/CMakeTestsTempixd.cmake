# tempixd as a program: options, exit codes, and whole runs on recordings.
add_executable(test_tempixd
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/TempixdTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/ReportTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tempixd/DaemonOptionsTest.cpp
  ${PROJECT_SOURCE_DIR}/src/tempixd/Report.cpp
  ${PROJECT_SOURCE_DIR}/src/tempixd/DaemonOptions.cpp)
target_include_directories(test_tempixd PRIVATE ${PROJECT_SOURCE_DIR}/src ${TEMPIX_TEST_INCLUDE_DIR})
target_link_libraries(test_tempixd PRIVATE tempix_host tempix_corelib GTest::gtest GTest::gtest_main)
add_dependencies(test_tempixd tempixd tempix-sim)
target_compile_definitions(test_tempixd PRIVATE
  TEMPIXD_PATH="$<TARGET_FILE:tempixd>"
  SIM_PATH="$<TARGET_FILE:tempix-sim>"
  TEMPIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(test_tempixd DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "TZ=Europe/London" TIMEOUT 600)
