# tempix on real Qt widgets: the offscreen tests, the program runs, the
# tray under Xvfb with trayer, and the checks of what gets installed.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(test_gui
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/GuiTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/MainWindowTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/QtCanvasTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/TimerBindingTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/AppTest.cpp)
target_include_directories(test_gui PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
target_link_libraries(test_gui PRIVATE tempix_gui Qt6::Test GTest::gtest)
add_dependencies(test_gui tempix tempixd)
target_compile_definitions(test_gui PRIVATE
  TEMPIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TEMPIX_GUI_PATH="$<TARGET_FILE:tempix>"
  TEMPIXD_PATH="$<TARGET_FILE:tempixd>")
gtest_discover_tests(test_gui DISCOVERY_TIMEOUT 60
  DISCOVERY_EXTRA_ARGS --gtest_brief=1
  PROPERTIES ENVIRONMENT "TZ=Europe/London;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
