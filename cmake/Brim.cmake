# Shared build settings. Every library and executable of the project goes through
# brim_target_defaults so warnings, sanitizers and precompiled headers stay uniform.

set(BRIM_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
  <QtCore/QObject> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QDir> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QDateTime> <QtCore/QTimer> <QtGui/QColor> <QtGui/QImage>
  <QtGui/QPainter> <QtWidgets/QWidget>
  <memory> <vector> <string> <functional> <optional> <stdexcept>)

function(brim_target_defaults tgt)
  target_compile_options(${tgt} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${tgt} PRIVATE QT_NO_KEYWORDS_DISABLED QT_USE_QSTRINGBUILDER)
  if(BRIM_SANITIZE)
    target_compile_options(${tgt} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${tgt} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# One library per subsystem. Sources are taken from the listed folders (not
# recursively: a folder such as talvik/serial is listed on its own).
#   brim_subsystem(NAME brim_foundation DIRS talvik talvik/serial DEPS Qt6::Core ...)
function(brim_subsystem)
  cmake_parse_arguments(S "" "NAME" "DIRS;DEPS;RESOURCES" ${ARGN})
  set(srcs)
  foreach(d IN LISTS S_DIRS)
    file(GLOB part CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.qrc)
    list(APPEND srcs ${part})
  endforeach()
  if(NOT srcs)
    # Nothing built here yet: keep the name linkable for the layers above.
    add_library(${S_NAME} INTERFACE)
    target_include_directories(${S_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${S_NAME} INTERFACE ${S_DEPS})
    return()
  endif()
  add_library(${S_NAME} STATIC ${srcs} ${S_RESOURCES})
  target_include_directories(${S_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${S_NAME} PUBLIC ${S_DEPS})
  brim_target_defaults(${S_NAME})
  if(TARGET brim_platform AND NOT S_NAME STREQUAL "brim_platform")
    target_precompile_headers(${S_NAME} REUSE_FROM brim_platform)
  else()
    target_precompile_headers(${S_NAME} PRIVATE ${BRIM_PCH_HEADERS})
  endif()
endfunction()

# One test executable per subsystem, every gtest case registered with CTest.
#   brim_test(NAME test_foundation DIRS foundation DEPS brim_foundation)
function(brim_test)
  cmake_parse_arguments(T "" "NAME" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS T_DIRS)
    file(GLOB part CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.qrc)
    list(APPEND srcs ${part})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${T_NAME} ${srcs})
  target_link_libraries(${T_NAME} PRIVATE brim_testsupport ${T_DEPS})
  brim_target_defaults(${T_NAME})
  target_precompile_headers(${T_NAME} REUSE_FROM brim_testsupport)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    DISCOVERY_TIMEOUT 60)
endfunction()
