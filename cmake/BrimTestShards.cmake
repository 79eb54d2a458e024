# Runs at ctest start (included through TEST_INCLUDE_FILES): lists the cases of
# one gtest executable and registers one CTest test per suite. A suite runs in
# one process, so the start-up of the sanitizers, Qt and the fixtures is paid
# once per suite instead of once per case; a failing case still fails its
# suite and names itself in the output.
# Expects EXE, PREFIX, ENV (a list), WEIGHT (relative cost of one case),
# TIMEOUT and XML_DIR.
if(NOT EXISTS "${EXE}")
  add_test("${PREFIX}.NOT_BUILT" "${EXE}")
  return()
endif()
execute_process(COMMAND "${EXE}" --gtest_list_tests
  RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  # Keep the failure visible as a test of its own instead of losing the suites.
  add_test("${PREFIX}.LISTING_FAILED" "${EXE}" --gtest_list_tests)
  return()
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.[ ]*$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
foreach(suite IN LISTS suites)
  string(REPLACE "/" "-" file_name "${suite}")
  set(name "${PREFIX}.${suite}")
  add_test("${name}" "${EXE}" "--gtest_filter=${suite}.*"
           "--gtest_output=xml:${XML_DIR}/${PREFIX}.${file_name}.xml")
  math(EXPR cost "${count_${suite}} * ${WEIGHT}")
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${ENV}" COST ${cost} TIMEOUT ${TIMEOUT})
endforeach()
