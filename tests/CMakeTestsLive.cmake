# The whole chain on a live pseudo-terminal, at the real pace: minutes long.
add_executable(test_live ${CMAKE_CURRENT_SOURCE_DIR}/live/LivePortTest.cpp)
target_include_directories(test_live PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
target_link_libraries(test_live PRIVATE GTest::gtest GTest::gtest_main)
add_dependencies(test_live tempixd tempix-sim)
target_compile_definitions(test_live PRIVATE
  TEMPIXD_PATH="$<TARGET_FILE:tempixd>"
  SIM_PATH="$<TARGET_FILE:tempix-sim>")
gtest_discover_tests(test_live DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "TZ=Europe/London" TIMEOUT 900 LABELS slow)
