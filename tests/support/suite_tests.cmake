# Read by CTest when it starts (tests/CMakeLists.txt, gauge_register_tests):
# one test per suite of a GoogleTest program, "<program>:<suite>.*" (two
# programs may have suites of one name), running its enabled cases in one
# process.
#
# add_suite_tests(<name> <program> <directory> <properties>): <name> names the
# program where it cannot be listed; <properties> are set on every test.
function(add_suite_tests name program directory properties)
  if(NOT EXISTS "${program}")
    add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
    return()
  endif()
  execute_process(COMMAND "${program}" --gtest_list_tests
    WORKING_DIRECTORY "${directory}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    # A test that fails, saying why, rather than none at all.
    string(REPLACE "\n" " " errors "${errors}")
    # The words go to the shell as its arguments, whatever quotes they hold.
    add_test("${name}_CANNOT_LIST" sh -c "echo \"$*\" >&2; exit 1" sh
             "${name} --gtest_list_tests: ${status} ${errors}")
    return()
  endif()
  # "Suite." (or "Instance/Suite.  # TypeParam = ...") opens a suite; each
  # indented line under it is a case.
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND
           NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  foreach(suite IN LISTS suites)
    add_test("${name}:${suite}.*" "${program}" "--gtest_filter=${suite}.*")
    set_tests_properties("${name}:${suite}.*" PROPERTIES WORKING_DIRECTORY "${directory}" ${properties})
  endforeach()
endfunction()
