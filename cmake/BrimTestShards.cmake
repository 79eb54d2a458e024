# Runs at ctest start (included through TEST_INCLUDE_FILES): lists the cases of
# one gtest executable and registers one CTest test per suite. A suite runs in
# one process, so the start-up of the sanitizers, Qt and the fixtures is paid
# once per suite instead of once per case; a failing case still fails its
# suite and names itself in the output.
# Expects EXE, PREFIX, ENV (a list), WEIGHT (relative cost of one case),
# TIMEOUT, XML_DIR and BATCH_COST.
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
# Suites of few or cheap cases share a process, in listing order, until their
# cost reaches BATCH_COST: under the sanitizers a process start of a test
# program (loading and relocating the project's libraries, the Qt
# application) costs more CPU than most such suites themselves. A suite that
# costs BATCH_COST or more runs alone under its own name; a batch is named
# after its suites, joined by ",", so `ctest -R TextInputer` still finds it.
if(NOT BATCH_COST)
  set(BATCH_COST 0)
endif()
set(batch "")
set(batch_cost 0)
function(brim_add_batch)
  if(NOT batch)
    return()
  endif()
  list(JOIN batch "," joined)
  list(JOIN batch ".*:" filter)
  list(GET batch 0 first)
  string(REPLACE "/" "-" file_name "${first}")
  set(name "${PREFIX}.${joined}")
  add_test("${name}" "${EXE}" "--gtest_filter=${filter}.*"
           "--gtest_output=xml:${XML_DIR}/${PREFIX}.${file_name}.xml")
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${ENV}" COST ${batch_cost} TIMEOUT ${TIMEOUT})
endfunction()
foreach(suite IN LISTS suites)
  math(EXPR cost "${count_${suite}} * ${WEIGHT}")
  math(EXPR together "${batch_cost} + ${cost}")
  if(batch AND together GREATER BATCH_COST)
    brim_add_batch()
    set(batch "")
    set(batch_cost 0)
  endif()
  list(APPEND batch "${suite}")
  math(EXPR batch_cost "${batch_cost} + ${cost}")
endforeach()
brim_add_batch()
