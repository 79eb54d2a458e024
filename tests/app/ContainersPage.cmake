# The containers fixture (a stack panel, an image slider and a composite combo
# box on one page): brimtool's round trip writes every entry back byte for
# byte, and the application opens it under a virtual X display and saves a
# picture of its main window (screenshots/containers.png).
include(${CMAKE_CURRENT_LIST_DIR}/AppRun.cmake)
set(data "${WORK_DIR}/app-containers-data")
set(shot "${WORK_DIR}/screenshots/containers.png")
set(project "${data}/projects/containers.bl")
file(REMOVE "${shot}")
file(REMOVE_RECURSE "${data}")
file(MAKE_DIRECTORY "${data}/projects" "${data}/original" "${data}/copy" "${WORK_DIR}/screenshots")
file(COPY_FILE "${FIXTURE}" "${project}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${data} QT_QPA_PLATFORM=offscreen
                        ${TOOL} roundtrip "${project}" "${data}/roundtrip.bl"
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "brimtool roundtrip failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${project}" WORKING_DIRECTORY "${data}/original"
                RESULT_VARIABLE rc_a)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${data}/roundtrip.bl" WORKING_DIRECTORY "${data}/copy"
                RESULT_VARIABLE rc_b)
if(NOT rc_a EQUAL 0 OR NOT rc_b EQUAL 0)
  message(FATAL_ERROR "the projects could not be unpacked")
endif()
file(GLOB_RECURSE entries RELATIVE "${data}/original" "${data}/original/*")
file(GLOB_RECURSE copied RELATIVE "${data}/copy" "${data}/copy/*")
list(SORT entries)
list(SORT copied)
if(NOT entries STREQUAL copied)
  message(FATAL_ERROR "the round trip changed the entries: ${entries} -> ${copied}")
endif()
foreach(entry IN LISTS entries)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${data}/original/${entry}" "${data}/copy/${entry}"
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "the round trip changed ${entry}")
  endif()
endforeach()

brim_run_app("${data}" containers "${project}" "${shot}")
if(NOT EXISTS "${shot}")
  message(FATAL_ERROR "no picture of the main window at ${shot}")
endif()
file(SIZE "${shot}" size)
if(size LESS 2000)
  message(FATAL_ERROR "the picture of the main window is empty (${size} bytes)")
endif()
message(STATUS "containers picture: ${shot}")
