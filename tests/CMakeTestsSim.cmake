# tempix-sim: its UART model, frame encoding, log file and pseudo-terminal output.
file(GLOB SIM_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.cpp)
if(SIM_TEST_SOURCES)
  add_executable(test_sim ${SIM_TEST_SOURCES})
  target_include_directories(test_sim PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
  target_link_libraries(test_sim PRIVATE tempix_simcore tempix_decode tempix_platform
    GTest::gtest GTest::gtest_main)
  add_dependencies(test_sim tempix-sim)
  target_compile_definitions(test_sim PRIVATE
    SIM_PATH="$<TARGET_FILE:tempix-sim>"
    TEMPIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(test_sim DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TZ=Europe/London" TIMEOUT 600)
endif()
