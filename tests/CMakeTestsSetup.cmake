# setup and tempix-inf-install: their logic, the Qt message boxes, and whole runs of the programs.
add_executable(test_setup
  ${CMAKE_CURRENT_SOURCE_DIR}/setup/SetupTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/setup/SetupProgramTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/setup/PluginLoadTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/setup/SetupDisplayTest.cpp)
target_include_directories(test_setup PRIVATE ${TEMPIX_TEST_INCLUDE_DIR})
# The driver's settings store is linked here only to check that the driver
# finds its help page through what setup wrote.
target_link_libraries(test_setup PRIVATE tempix_setupcore tempix_corelib GTest::gtest GTest::gtest_main)
add_dependencies(test_setup release)
target_compile_definitions(test_setup PRIVATE
  TEMPIX_RELEASE_DIR="${TEMPIX_RELEASE_DIR}"
  SETUP_PATH="$<TARGET_FILE:setup>"
  INF_INSTALL_PATH="$<TARGET_FILE:tempix-inf-install>"
  TEMPIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TEMPIX_VERSION_TEXT="${PROJECT_VERSION}")
if(TARGET tempix-setup-qt)
  add_dependencies(test_setup tempix-setup-qt)
  target_compile_definitions(test_setup PRIVATE SETUP_QT_PATH="$<TARGET_FILE:tempix-setup-qt>")
endif()
gtest_discover_tests(test_setup DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "TZ=Europe/London")

file(GLOB infinstall_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/infinstall/*.cpp)
add_executable(test_infinstall ${infinstall_tests})
target_include_directories(test_infinstall PRIVATE ${TEMPIX_TEST_INCLUDE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_infinstall PRIVATE tempix_infinstall GTest::gtest GTest::gtest_main)
add_dependencies(test_infinstall tempix-inf-install)
target_compile_definitions(test_infinstall PRIVATE INF_INSTALL_PATH="$<TARGET_FILE:tempix-inf-install>")
gtest_discover_tests(test_infinstall DISCOVERY_TIMEOUT 60)

if(TARGET tempix-setup-qt)
  find_package(Qt6 COMPONENTS Widgets REQUIRED)
  add_executable(test_setup_qt ${CMAKE_CURRENT_SOURCE_DIR}/setup/qt/SetupQtMessagesTest.cpp
                               ${PROJECT_SOURCE_DIR}/src/setup/qt/SetupQtMessages.cpp)
  target_include_directories(test_setup_qt PRIVATE ${TEMPIX_TEST_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(test_setup_qt PRIVATE tempix_platform Qt6::Widgets GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_setup_qt DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# The built setup holds nothing of the driver and needs no Qt library: what
# the link rule in src/setup promises, checked on the program itself.
add_test(NAME SetupProgramIsPlatformOnly
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:setup> -P ${CMAKE_CURRENT_SOURCE_DIR}/setup/CheckPlatformOnly.cmake)
