# Starts the application headless with a private data folder and checks that
# it exits cleanly and has logged "application start." in today's log file.
set(data "${WORK_DIR}/app-start-data")
file(REMOVE_RECURSE "${data}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${data} QT_QPA_PLATFORM=offscreen ${APP}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "brimlake exited with ${rc}: ${err}")
endif()
string(TIMESTAMP today "%Y-%m-%d")
set(log "${data}/Brimlake2/logs/${today}.log")
if(NOT EXISTS "${log}")
  message(FATAL_ERROR "no log file ${log}")
endif()
file(READ "${log}" text)
file(READ "${log}" hex HEX)
if(NOT text MATCHES "^[0-9]+ ${today} [0-9][0-9]:[0-9][0-9]:[0-9][0-9] Info: application start\\."
   OR NOT hex MATCHES "2e0d0a$")
  message(FATAL_ERROR "unexpected log text: ${text}")
endif()
