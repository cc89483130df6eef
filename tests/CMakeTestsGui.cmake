# tempix on real Qt widgets: the offscreen tests, the program runs, the
# tray under Xvfb with trayer, and the checks of what gets installed.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(test_gui
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/GuiTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/MainWindowViewTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/QtCanvasTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/QtNotifyAreaTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/TimerBindingTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/AppTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/PrefsDialogTest.cpp)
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

# The tray on a real notification area: Xvfb with trayer, clicks by
# xdotool. Skipped, with the reason, where those tools are missing.
add_executable(test_gui_tray
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/TrayTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/TrayXvfbTest.cpp)
target_include_directories(test_gui_tray PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
target_link_libraries(test_gui_tray PRIVATE tempix_gui Qt6::Test GTest::gtest)
target_compile_definitions(test_gui_tray PRIVATE TEMPIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TEMPIX_TEST_WINDOW_MANAGER=0)
# One process for the whole fixture: one X server for all its cases.
add_test(NAME gui_tray_xvfb COMMAND test_gui_tray)
set_tests_properties(gui_tray_xvfb PROPERTIES LABELS xvfb TIMEOUT 120
  ENVIRONMENT "TZ=Europe/London;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/gui/lsan.supp"
  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

# The windows under a window manager: openbox on its own Xvfb with trayer,
# the program itself run there too. Skipped, with the reason, where those
# tools are missing.
add_executable(test_gui_wm
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/TrayTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/WindowManagerXvfbTest.cpp)
target_include_directories(test_gui_wm PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
target_link_libraries(test_gui_wm PRIVATE tempix_gui Qt6::Test GTest::gtest)
add_dependencies(test_gui_wm tempix)
target_compile_definitions(test_gui_wm PRIVATE TEMPIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TEMPIX_GUI_PATH="$<TARGET_FILE:tempix>" TEMPIX_TEST_WINDOW_MANAGER=1)
add_test(NAME gui_window_manager_xvfb COMMAND test_gui_wm)
set_tests_properties(gui_window_manager_xvfb PROPERTIES LABELS xvfb TIMEOUT 120
  ENVIRONMENT "TZ=Europe/London;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/gui/lsan.supp"
  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

add_test(NAME gui_qt_stays_in_src_gui COMMAND ${CMAKE_COMMAND}
  -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTEMPIXD=$<TARGET_FILE:tempixd> -P ${CMAKE_CURRENT_SOURCE_DIR}/gui/CheckQtFree.cmake)
add_test(NAME gui_install_for_the_desktop COMMAND ${CMAKE_COMMAND}
  -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-check
  -P ${CMAKE_CURRENT_SOURCE_DIR}/gui/CheckInstall.cmake)
