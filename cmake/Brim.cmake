# Shared build settings. Every library and executable of the project goes through
# brim_target_defaults so warnings, sanitizers and precompiled headers stay uniform.

set(BRIM_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
  <QtCore/QObject> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QDir> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QDateTime> <QtCore/QTimer> <QtGui/QColor> <QtGui/QImage>
  <QtGui/QPainter> <QtWidgets/QWidget>
  <memory> <vector> <string> <functional> <optional> <stdexcept>)

# Build speed, none of it required: ccache when installed (its cache stays in
# the user's cache folder, outside the checkout) and mold or lld as linker.
find_program(BRIM_CCACHE ccache)
if(BRIM_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Precompiled headers need the relaxed checks; the base folder lets
  # checkouts in different places share hits.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${BRIM_CCACHE})
endif()
find_program(BRIM_MOLD mold)
find_program(BRIM_LLD ld.lld)
if(BRIM_MOLD)
  set(BRIM_LINKER_FLAG -fuse-ld=mold)
elseif(BRIM_LLD)
  set(BRIM_LINKER_FLAG -fuse-ld=lld)
endif()
if(BRIM_FAST_BUILD)
  # Batches of a few files share the parsing of Qt's headers; line tables
  # keep file and line in sanitizer reports and debugger backtraces. The run
  # command builds the same batches as the tests, so that the test build
  # proves every batch of the program compiles.
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  foreach(config DEBUG RELWITHDEBINFO)
    string(REGEX REPLACE "(^| )-g[0-9]?( |$)" " " CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
    string(APPEND CMAKE_CXX_FLAGS_${config} " -g1")
  endforeach()
endif()

# With sanitizers every program linked from static libraries carries its own
# copy of the whole product and its check tables (about 500 MB each); shared
# libraries hold them once.
if(BRIM_SHARED_LIBS)
  set(BRIM_LIB_TYPE SHARED)
else()
  set(BRIM_LIB_TYPE STATIC)
endif()

# Undefined-behaviour checks trap in place where the compiler can (Clang): the
# same checks, without the report data whose relocations every test start
# pays for and which doubles the compile. A trap stops the test with a stack
# that names file and line (handle_sigill below); to read the check's own
# message, configure with -DBRIM_SANITIZE_TRAP=OFF. The dynamic-type check
# (vptr) needs its runtime and keeps reporting.
option(BRIM_SANITIZE_TRAP "Trap on undefined behaviour instead of reporting (Clang)" ON)
set(BRIM_SANITIZE_TRAP_FLAGS)
if(BRIM_SANITIZE AND BRIM_SANITIZE_TRAP AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(BRIM_SANITIZE_TRAP_FLAGS -fsanitize-trap=all -fno-sanitize-trap=vptr)
endif()

function(brim_target_defaults tgt)
  # No <target>_EXPORTS define: the libraries share one precompiled header,
  # which is only used where the definitions match.
  get_target_property(type ${tgt} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${tgt} PROPERTIES DEFINE_SYMBOL "")
  endif()
  target_compile_options(${tgt} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${tgt} PRIVATE QT_NO_KEYWORDS_DISABLED QT_USE_QSTRINGBUILDER)
  if(BRIM_LINKER_FLAG)
    target_link_options(${tgt} PRIVATE ${BRIM_LINKER_FLAG})
  endif()
  if(BRIM_SANITIZE)
    target_compile_options(${tgt} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined ${BRIM_SANITIZE_TRAP_FLAGS})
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
  add_library(${S_NAME} ${BRIM_LIB_TYPE} ${srcs} ${S_RESOURCES})
  target_include_directories(${S_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${S_NAME} PUBLIC ${S_DEPS})
  brim_target_defaults(${S_NAME})
  if(TARGET brim_platform AND NOT S_NAME STREQUAL "brim_platform")
    target_precompile_headers(${S_NAME} REUSE_FROM brim_platform)
  else()
    target_precompile_headers(${S_NAME} PRIVATE ${BRIM_PCH_HEADERS})
  endif()
endfunction()

# One test executable per subsystem; CTest runs each of its suites as one test,
# suites of little cost (cases times WEIGHT up to BATCH, 40 unless given,
# together) sharing one (see BrimTestShards.cmake). WEIGHT is the rough cost of
# one case relative to the others, so that the heavy suites start first.
#   brim_test(NAME test_foundation DIRS foundation DEPS brim_foundation [WEIGHT 10] [BATCH 40])
# Allocation and free stacks keep two frames: with full stacks AddressSanitizer's
# stack depot fills with millions of distinct event-loop call chains and its
# look-ups cost more than the tests. Detection is unchanged; to see whole
# allocation stacks while chasing a report, run the test binary with
# ASAN_OPTIONS=malloc_context_size=30.
# A quarantine of 64 MB instead of 256: freed memory is still held back from
# reuse for the next 64 MB of frees, far beyond any use after free a test can
# reach, while the window cases, which free many large images, no longer map
# fresh memory for every allocation (half of a window case's CPU went into it).
# intercept_tls_get_addr=0: with this glibc, the leak check at exit can read a
# bogus dynamic-TLS range left by a loaded plug-in (an image format) and crash
# its own tracer ("Tracer caught signal 11"), failing a passing test.
# No session bus: without one, the D-Bus library starts one by forking from
# the bus thread, and the child allocates before it runs anything; under
# AddressSanitizer that child hangs for good when another thread held the
# allocator's lock at the fork, and the program with it (a window test that
# never ends). With a session bus missing on purpose nothing forks.
set(BRIM_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:malloc_context_size=2:quarantine_size_mb=64:intercept_tls_get_addr=0:handle_sigill=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "DBUS_SESSION_BUS_ADDRESS=disabled:")
set(BRIM_TEST_ENV "QT_QPA_PLATFORM=offscreen" ${BRIM_SANITIZER_ENV})
function(brim_test)
  cmake_parse_arguments(T "" "NAME;WEIGHT;BATCH" "DIRS;DEPS" ${ARGN})
  if(NOT T_WEIGHT)
    set(T_WEIGHT 1)
  endif()
  if(NOT T_BATCH)
    set(T_BATCH 40)
  endif()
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
  string(REGEX REPLACE "^test_" "" prefix "${T_NAME}")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT "set(EXE \"$<TARGET_FILE:${T_NAME}>\")
set(PREFIX \"${prefix}\")
set(ENV \"${BRIM_TEST_ENV}\")
set(WEIGHT ${T_WEIGHT})
set(TIMEOUT 1500)
set(BATCH_COST ${T_BATCH})
set(XML_DIR \"${CMAKE_BINARY_DIR}/test-results\")
include(\"${PROJECT_SOURCE_DIR}/cmake/BrimTestShards.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
