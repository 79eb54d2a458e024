# brimtool upgrade on an old project: the copy opens in the current format,
# the damaged page is named in a warning and kept, the old file is untouched;
# the copy takes its own file name as title.
set(dir "${WORK_DIR}/brimtool-upgrade")
file(REMOVE_RECURSE "${dir}")
file(MAKE_DIRECTORY "${dir}")
file(COPY "${SOURCE_DIR}/old-project.bl" DESTINATION "${dir}")
set(env ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${dir}/data)
file(MD5 "${dir}/old-project.bl" before)

execute_process(COMMAND ${env} ${TOOL} upgrade ${dir}/old-project.bl ${dir}/new.bl
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0 OR NOT out MATCHES "upgraded from index 1.2, pages 3.9")
  message(FATAL_ERROR "brimtool upgrade failed (${rc}): ${out} ${err}")
endif()
if(NOT err MATCHES "warning: BBX/P2.bbx is damaged and was left as it was")
  message(FATAL_ERROR "the damaged page was not reported: ${err}")
endif()
file(MD5 "${dir}/old-project.bl" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the old project was changed")
endif()

execute_process(COMMAND ${env} ${TOOL} info ${dir}/new.bl
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the upgraded copy does not open (${rc}): ${err}")
endif()
foreach(expected "title: new" "index version: 2.9, page version: 5.3" "platform: MtWeb, page size: \\(1024,800\\)"
        "folder Folder \\[F1\\]" "page Home \\[P1\\]" "page Broken \\[P2\\]\n *\\(unreadable: ")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "expected '${expected}' in: ${out}")
  endif()
endforeach()

execute_process(COMMAND ${env} ${TOOL} upgrade ${dir}/missing.bl ${dir}/x.bl
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(rc EQUAL 0 OR EXISTS "${dir}/x.bl")
  message(FATAL_ERROR "a missing project was not refused")
endif()

# A library icon of an old page becomes a picture inside the upgraded copy.
file(COPY "${SOURCE_DIR}/old-icon-project.bl" DESTINATION "${dir}")
execute_process(COMMAND ${env} ${TOOL} upgrade ${dir}/old-icon-project.bl ${dir}/icons.bl
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0 OR NOT out MATCHES "upgraded from index 1.2, pages 4.1" OR NOT err STREQUAL "")
  message(FATAL_ERROR "brimtool upgrade of the icon project failed (${rc}): ${out} ${err}")
endif()
file(ARCHIVE_EXTRACT INPUT "${dir}/icons.bl" DESTINATION "${dir}/icons")
file(GLOB_RECURSE pictures "${dir}/icons/*.png")
list(LENGTH pictures count)
file(READ "${dir}/icons/BBX/P1.bbx" page)
if(NOT count EQUAL 1 OR NOT page MATCHES "<URL>[0-9A-F]+\\.png</URL>" OR NOT page MATCHES "<ID>glass.png</ID>")
  message(FATAL_ERROR "the library icon was not drawn into a picture (${count} pictures): ${page}")
endif()
