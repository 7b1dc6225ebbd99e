# torveld_add_gtest_suites(TARGET): one CTest test for each GoogleTest suite
# of TARGET, named after the suite, which runs the suite's cases in one
# process (--gtest_filter=SUITE.*). A process a case would spend most of the
# sanitizer build's test time starting processes; a suite keeps related cases
# together, and its output still names each case that failed ("[  FAILED  ]
# SUITE.CASE"). The suites are listed after every build of TARGET
# (list_gtest_suites.cmake), so that a suite added in a new *_test.cpp file is
# a test with no change here.
#
# TARGET links torveld_gtest_main (gtest_main.cpp), whose exit status tells
# CTest a suite of which a case skipped (77) apart from one that passed. The
# test TARGET_case_names holds that every parameterised case of TARGET has a
# name and a parameter printed in words (readable_case_names.sh).
set(torveld_gtest_suites_script ${CMAKE_CURRENT_LIST_DIR}/list_gtest_suites.cmake)

function(torveld_add_gtest_suites target)
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>" -D "CTEST_FILE=${listed}"
            -D "TEST_TIMEOUT_S=600" -P ${torveld_gtest_suites_script}
    BYPRODUCTS ${listed}
    VERBATIM)
  # A test tree configured but not yet built has no list: one failing test
  # says so, rather than none.
  file(WRITE "${include_file}"
    "if(EXISTS \"${listed}\")\n"
    "  include(\"${listed}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  add_test(NAME ${target}_case_names
           COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/readable_case_names.sh $<TARGET_FILE:${target}>)
  set_tests_properties(${target}_case_names PROPERTIES TIMEOUT 60)
endfunction()
