# Recorded-log regressions: tempixd --json (and --json --robust) over every
# recording in samples/ and tests/data/, compared with the expected output
# kept beside it (NAME.json.chk, NAME.robust.json.chk, written by
# tools/regen-chk.sh). A difference fails the test and prints the diff.
file(GLOB TEMPIX_RECORDINGS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/samples/*.mfs ${PROJECT_SOURCE_DIR}/tests/data/*.mfs)
foreach(recording IN LISTS TEMPIX_RECORDINGS)
  get_filename_component(name ${recording} NAME_WLE)
  add_test(NAME RecordedOutput.${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/regen-chk.sh --check ${PROJECT_BINARY_DIR} ${recording})
  set_tests_properties(RecordedOutput.${name} PROPERTIES
    ENVIRONMENT "TEMPIXD=$<TARGET_FILE:tempixd>" TIMEOUT 300)
endforeach()

# The comparison of two folders of outputs that tools/compare-outputs.sh
# makes (the outputs themselves are made by hand, before and after a change).
add_test(NAME CompareOutputsNamesEveryDifference COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/compare-outputs-test.sh)
