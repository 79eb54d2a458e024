# Shared by the whole-program checks: a private data folder with a new project
# made by brimtool, and one run of the application on it under a virtual X
# display (offscreen when xvfb-run is missing) that must exit with 0. The run
# finds a user signed in to a brimservice of its own (SIGNED_IN_RUN), as a
# restart after a login would.
# Every run ends on its own; the 600 s limits on the processes only stop a
# hang (a loaded machine with the sanitizers can take minutes to start).
# Expects APP, TOOL, SIGNED_IN_RUN, WORK_DIR, XVFB_RUN and LSAN_SUPP from the command line.

# Empties DATA and makes the project PROJECT (a path inside DATA) there.
function(brim_new_project_in DATA PROJECT)
  file(REMOVE_RECURSE "${DATA}")
  get_filename_component(folder "${PROJECT}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}" "${WORK_DIR}/screenshots")
  execute_process(COMMAND ${TOOL} new "${PROJECT}" RESULT_VARIABLE tool_rc ERROR_VARIABLE tool_err)
  if(NOT tool_rc EQUAL 0)
    message(FATAL_ERROR "brimtool new failed: ${tool_err}")
  endif()
endfunction()

# Runs the application with DATA as its data folder, opening PROJECT and
# saving a picture of the main window to SHOT; SCOPE keeps the instance apart
# from other runs. A suffix of its own per run keeps apart two runs of the
# suite side by side as one user: an instance of the other run would count as
# still running (the temp clean-up waits for the last instance).
function(brim_run_app DATA SCOPE PROJECT SHOT)
  string(RANDOM LENGTH 10 ALPHABET 0123456789abcdef run)
  if(XVFB_RUN)
    set(launcher ${XVFB_RUN} -a -s "-screen 0 1600x1000x24")
    set(platform "QT_QPA_PLATFORM=xcb")
  else()
    set(launcher "")
    set(platform "QT_QPA_PLATFORM=offscreen")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${DATA} XDG_CONFIG_HOME=${DATA}/config ${platform}
            BRIMLAKE_INSTANCE_SCOPE=${SCOPE}${run} LSAN_OPTIONS=suppressions=${LSAN_SUPP} ${launcher} ${SIGNED_IN_RUN}
            ${DATA} -- ${APP} "${PROJECT}" --screenshot "${SHOT}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "brimlake exited with ${rc}: ${err}")
  endif()
endfunction()
