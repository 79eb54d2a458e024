# Configures the project afresh in a folder of its own and writes its library
# graph (cmake --graphviz) to OUT, for the checks of LibraryGraph.py. The
# build's own folder is left alone, so that tests running beside this one
# never see it regenerate.
#   cmake -DSOURCE=DIR -DWORK=DIR -DOUT=FILE -DGENERATOR=NAME "-DOPTIONS=-DA=1;-DB=2" -P LibraryGraph.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}" ${OPTIONS}
          "--graphviz=${OUT}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${OUT}")
  message(FATAL_ERROR "configuring for the library graph failed (${result}):\n${output}")
endif()
message(STATUS "library graph written to ${OUT}")
