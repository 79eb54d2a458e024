# The stand-alone preview package as a user gets it: brimtool packs a project
# named Shop with the program into "Shop-Linux.zip"; the program unpacked from
# it starts under a virtual X display straight into preview of that project,
# saves a picture and quits, and removes the folder it restored into (and no
# other).
# Expects APP, TOOL, WORK_DIR, XVFB_RUN and LSAN_SUPP from the command line.
set(base "${WORK_DIR}/preview-package")
file(REMOVE_RECURSE "${base}")
file(MAKE_DIRECTORY "${base}/unpacked" "${WORK_DIR}/screenshots")
execute_process(COMMAND ${TOOL} new "${base}/Shop.bl" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "brimtool new failed: ${err}")
endif()
execute_process(COMMAND ${TOOL} export app "${base}/Shop.bl" --out "${base}/out" --runtime "${APP}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${base}/out/Shop-Linux.zip")
  message(FATAL_ERROR "brimtool export app failed (${rc}): ${out} ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${base}/out/Shop-Linux.zip"
                WORKING_DIRECTORY "${base}/unpacked" RESULT_VARIABLE rc)
set(program "${base}/unpacked/Shop")
if(NOT rc EQUAL 0 OR NOT EXISTS "${program}")
  message(FATAL_ERROR "the package holds no program Shop")
endif()
# The archive keeps the program's execute bit.
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE notexec)
if(NOT notexec EQUAL 0)
  message(FATAL_ERROR "the unpacked program is not executable")
endif()
set(data "${base}/data")
# Another package's folder that is running beside this one must stay.
file(WRITE "${data}/Brimlake2/preview/OtherRun12/keep.txt" "another run")
set(shot "${WORK_DIR}/screenshots/preview-package.png")
file(REMOVE "${shot}")
if(XVFB_RUN)
  set(launcher ${XVFB_RUN} -a -s "-screen 0 1600x1000x24")
  set(platform "QT_QPA_PLATFORM=xcb")
else()
  set(launcher "")
  set(platform "QT_QPA_PLATFORM=offscreen")
endif()
# A scope of its own per run, as brim_run_app gives.
string(RANDOM LENGTH 10 ALPHABET 0123456789abcdef run)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${data} XDG_CONFIG_HOME=${data}/config ${platform}
          BRIMLAKE_INSTANCE_SCOPE=previewpackage${run} LSAN_OPTIONS=suppressions=${LSAN_SUPP} ${launcher}
          "${program}" --screenshot "${shot}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
# The unpacked copy is large: it goes whatever the result.
file(REMOVE_RECURSE "${base}/unpacked" "${base}/out")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the package exited with ${rc}: ${err}")
endif()
string(TIMESTAMP today "%Y-%m-%d")
file(READ "${data}/Brimlake2/logs/${today}.log" text)
if(NOT text MATCHES "Stand-alone preview of [^\r\n]*/Brimlake2/preview/[A-Za-z0-9]+/Shop\\.bl")
  message(FATAL_ERROR "the package did not restore its project: ${text}")
endif()
if(NOT text MATCHES "Project opened in the main window: [^\r\n]*Shop\\.bl" OR NOT text MATCHES "Screenshot saved: ")
  message(FATAL_ERROR "the restored project was not shown: ${text}")
endif()
file(GLOB left "${data}/Brimlake2/preview/*")
if(NOT left STREQUAL "${data}/Brimlake2/preview/OtherRun12")
  message(FATAL_ERROR "the run's own preview folder should go and only it: ${left}")
endif()
message(STATUS "stand-alone preview picture: ${shot}")
