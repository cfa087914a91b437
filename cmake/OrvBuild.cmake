# Shared build helpers: warnings, sanitizers, and the functions that declare
# libraries, tests, fuzz targets and benchmarks the same way in every folder.

add_compile_options(-Wall -Wextra)
if(ORV_WERROR)
  add_compile_options(-Werror)
endif()

# The sanitizer builds keep only line tables as debug information (-g1): their
# reports name file and line, and their objects are smaller and link faster.
# GCC's "undefined" group leaves out float-cast-overflow (a double such as
# 1e300 or NaN converted to an integer), so it is named on its own, and, like
# the rest of the group, a report from it ends the test.
if(ORV_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow -g1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # Clang prepares every function for the check of returned stack frames,
  # which the runtime does only when ASAN_OPTIONS asks for it (off by
  # default, and no run here asks): without that dead code the build takes
  # about a twelfth less time.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize-address-use-after-return=never)
  endif()
elseif(ORV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=thread)
elseif(NOT ORV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORV_SANITIZE must be empty, address or thread")
endif()

# Options for the code of the tests and fuzz replays only (the top-level
# CMakeLists.txt adds them to tests/ and fuzz/). The ThreadSanitizer build
# (RelWithDebInfo, -O2 by its build type) is where every product compiles
# with GCC's optimisation and the warnings that brings; there the test
# programs compile unoptimised (-O0), as in the AddressSanitizer build: a
# fifth less compile time than -O1, and the threaded suites spend their time
# in the product code, so they ran no slower (measured on the whole set).
#
# In both sanitizer builds the test code carries no debug information (-g0):
# it is a sixth of the test code's compile time, and a report still names
# each test function in its stack, the product code's frames by file and
# line; a failed check names its file and line as it always does.
set(ORV_TEST_CODE_OPTIONS "")
if(ORV_SANITIZE STREQUAL "thread")
  set(ORV_TEST_CODE_OPTIONS -O0 -g0)
elseif(ORV_SANITIZE STREQUAL "address" AND NOT ORV_FUZZ)
  set(ORV_TEST_CODE_OPTIONS -g0)
endif()

# Options for the product code only (platform/ to host/). The AddressSanitizer
# build compiles it at -O1: the tests spend most of their time in it (the
# tools they run, the decoders and drawing code they drive), and checked code
# at -O0 runs several times slower; the sanitizers check optimised code as
# well. The test code stays at -O0, where a failing case's report reads best.
# The ThreadSanitizer build compiles the products at -O1 too: about 0.8 of
# the CPU time of -O2, with the same flow-based warnings (uninitialised use,
# null dereference) that need optimisation; -O2's array-bounds analysis is
# kept (-ftree-vrp), as it finds out-of-range indexing at compile time.
set(ORV_PRODUCT_CODE_OPTIONS "")
if(ORV_SANITIZE STREQUAL "address")
  set(ORV_PRODUCT_CODE_OPTIONS -O1)
elseif(ORV_SANITIZE STREQUAL "thread")
  set(ORV_PRODUCT_CODE_OPTIONS -O1 -ftree-vrp)
endif()

# lld links the many test executables faster than the default linker;
# without it the default linker is used.
find_program(ORV_LLD ld.lld)
if(ORV_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# In the fuzz build every library is instrumented for coverage, so a fuzzer
# explores the code it calls, not only its own source.
if(ORV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Unity builds (CMAKE_UNITY_BUILD, on in every preset) compile a target's
# sources in batches, one translation unit each, which roughly halves the
# time spent parsing the same headers again. orv_no_unity(FILE ...) keeps
# files out of the batches: files whose file-local names another source of
# the same target also defines.
function(orv_no_unity)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# orv_optimise_under_asan(TARGET ...): test targets compiled with -O2 in the
# AddressSanitizer build, where the test code is otherwise unoptimised (the
# products are compiled at -O1 there). For the compute-heavy test code
# whose randomised property tests would take a large part of the test run at
# -O0; the sanitizers check optimised code as well. -O2, not -O1: clang's -O1
# inlines nothing, and the patchworks' loops call accessors and std::clamp
# millions of times (test_render_terrain_mesh: 16.8 s of processor time at
# -O1, 10.7 s at -O2, for some 4 s more to compile).
function(orv_optimise_under_asan)
  if(ORV_SANITIZE STREQUAL "address")
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -O2)
      # A header precompiled without optimisation does not fit an optimised
      # compile.
      set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    endforeach()
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(orv_add_present_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# ORV_SHARED_LIBS builds the libraries that orv_add_library declares without a
# kind as shared libraries (the asan preset sets it). Linked statically,
# every one of the many test executables carries a copy of every library it
# reaches, with its sanitizer instrumentation: most of those builds' link time
# and disk. Linked shared, each library is linked once and an executable holds
# only its own code.
option(ORV_SHARED_LIBS "Build the libraries as shared libraries" OFF)

# orv_add_library(NAME [STATIC|SHARED|INTERFACE] SOURCES ... DEPS ...)
# Without a kind: static, or shared with ORV_SHARED_LIBS, but always static in
# tests/, fuzz/ and bench/: their libraries link static helpers (GoogleTest,
# tests/support) that the executable links too, and a shared library would
# carry a second copy of those helpers' globals, each destroyed at exit.
function(orv_add_library name)
  cmake_parse_arguments(A "STATIC;SHARED;INTERFACE" "" "SOURCES;DEPS" ${ARGN})
  if(A_INTERFACE)
    add_library(${name} INTERFACE)
    if(A_DEPS)
      target_link_libraries(${name} INTERFACE ${A_DEPS})
    endif()
    return()
  endif()
  set(kind STATIC)
  string(REGEX MATCH "^${PROJECT_SOURCE_DIR}/(tests|fuzz|bench)(/|$)" outside_product
         "${CMAKE_CURRENT_SOURCE_DIR}")
  if(A_SHARED OR (ORV_SHARED_LIBS AND NOT A_STATIC AND NOT outside_product))
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# Which tests a build registers: "all", or "threaded" (only the suites marked
# TSAN, for the ThreadSanitizer build). A test the build does not run is still
# defined as a target (so folders may add definitions and dependencies to it),
# but is left out of "all" and never registered, so ctest lists only what the
# build has built.
set(ORV_TEST_SET "all" CACHE STRING "Tests this build registers: all, or threaded")
set_property(CACHE ORV_TEST_SET PROPERTY STRINGS all threaded)
if(NOT ORV_TEST_SET MATCHES "^(all|threaded)$")
  message(FATAL_ERROR "ORV_TEST_SET must be all or threaded")
endif()

# Records an executable that the build's tests run; the target orv_tests builds
# them all (and, through their dependencies, whatever else they need).
# Files that many tests need alike (databases from the builder) are made once
# per ctest run (tests/support/BuildOnce.h) in this folder: every test gets
# its path in ORV_TEST_BUILD_CACHE and needs the fixture whose setup empties
# it, so a run never uses files made by an older build.
set(ORV_TEST_BUILD_CACHE ${PROJECT_BINARY_DIR}/test-build-cache)

function(orv_register_test_target target)
  set_property(GLOBAL APPEND PROPERTY ORV_TEST_TARGETS ${target})
endfunction()

# ORV_TEST_PCH (set by the asan preset): every test executable reuses one
# precompiled header of GoogleTest, GoogleMock and the standard headers the
# tests use most, parsed once per build instead of once per test target. The
# plain build leaves it off, so there a test that does not include what it
# uses still fails to compile.
option(ORV_TEST_PCH "Test executables share a precompiled header" OFF)
# The compiler takes the header only when the macros it depends on are set as
# they were when it was made: the toolkit's flags set _FILE_OFFSET_BITS=64 (no
# change on a 64-bit system) and -pthread, so every test executable sets them
# alike. A test whose settings still differ parses the headers itself.
if(ORV_TEST_PCH)
  set(CMAKE_CXX_COMPILE_OPTIONS_INVALID_PCH "")
endif()

function(orv_use_test_pch target)
  if(NOT ORV_TEST_PCH)
    return()
  endif()
  if(NOT TARGET orv_test_pch)
    set(source ${PROJECT_BINARY_DIR}/orv_test_pch.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// The object that carries the tests' precompiled header.\n")
    endif()
    # Compiled as the executables are (-fPIE, not a library's -fPIC): the
    # compiler takes a precompiled header only with the settings it was made
    # with.
    add_library(orv_test_pch OBJECT ${source})
    set_target_properties(orv_test_pch PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(orv_test_pch PRIVATE -fPIE)
    target_link_libraries(orv_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_compile_definitions(orv_test_pch PRIVATE _FILE_OFFSET_BITS=64)
    target_compile_options(orv_test_pch PRIVATE -pthread)
    target_precompile_headers(orv_test_pch PRIVATE
      <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
      <functional> <memory> <random> <string> <thread> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM orv_test_pch)
  target_compile_definitions(${target} PRIVATE _FILE_OFFSET_BITS=64)
  target_compile_options(${target} PRIVATE -pthread)
endfunction()

# How a build hands a GoogleTest executable to ctest. ORV_TEST_PER_CASE on (the
# plain build, where a developer runs one case by name): every case is its own
# ctest test, run in its own process, found by running the executable after it
# is linked. Off (the sanitizer presets, which CI runs): the executable is one
# ctest test that runs all its cases in one process. Under the sanitizers a
# process costs 80 to 200 ms of CPU to start and to leak-check at exit, more
# than most cases take: one process per case was most of those test runs.
# There a case is run alone with the executable's --gtest_filter.
option(ORV_TEST_PER_CASE "Every test case is its own ctest test (else one per executable)" ON)

# orv_add_test(NAME SOURCES ... LIBS ... LABELS ... [ENV VAR=value ...] [TSAN] [TOOLKIT]
#              [SERIAL] [OWN_PROCESS] [OWN_PROGRAM] [TIMEOUT seconds])
# OWN_PROCESS keeps each case in a process of its own in every build, for
# cases that start and stop what a process starts once (the GUI toolkit,
# through the plug-in file). OWN_PROGRAM keeps the test out of its folder's
# merged program (orv_merge_folder_tests), for suites whose cases need a
# process in which no other suite ran before them; TOOLKIT suites (which
# start and stop the GUI toolkit) are never merged either.
# One GoogleTest executable, registered with ctest as ORV_TEST_PER_CASE says.
# TIMEOUT bounds one case (default 120 s); an executable run whole gets five
# times as long for all its cases. LABELS name the subsystem; ENV is the tests' environment;
# TSAN marks a threaded suite, which is also run in the ThreadSanitizer build
# (label tsan). TOOLKIT marks suites that start the GUI toolkit: the leak
# checker then ignores what the toolkit's own libraries keep. SERIAL runs each
# case alone: for suites that load the machine themselves and bound how soon
# a peer is answered, which other tests running beside them would upset.
function(orv_add_test name)
  cmake_parse_arguments(A "TSAN;TOOLKIT;SERIAL;OWN_PROCESS;OWN_PROGRAM" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  # A keyword these functions do not know would be dropped without a word.
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${name}: unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT A_TSAN AND ORV_TEST_SET STREQUAL "threaded")
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    orv_use_test_pch(${name})
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  orv_use_test_pch(${name})
  # Every test process has a home folder of its own (tests/support/
  # PrivateUserFolders.cpp), outside the unity batches, whose file-local
  # names it would otherwise share.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/PrivateUserFolders.cpp PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/PrivateUserFolders.cpp)
  # The resources ctest gives the tests are the program's own default, so
  # that it runs as well when started by hand from any folder.
  foreach(entry IN LISTS A_ENV)
    if(entry MATCHES "^ORVANDEL_RESOURCES=(.*)$")
      # Outside the unity batches, which it would otherwise change for every
      # such test.
      set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/TestResources.cpp PROPERTIES
        SKIP_UNITY_BUILD_INCLUSION ON)
      target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestResources.cpp)
      target_link_libraries(${name} PRIVATE orv_wximpl_resource)
      target_compile_definitions(${name} PRIVATE ORV_TEST_RESOURCES="${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(labels ${A_LABELS})
  if(A_TSAN)
    list(APPEND labels tsan)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(A_TOOLKIT)
    list(APPEND A_ENV LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan/toolkit.supp:print_suppressions=0)
  endif()
  if(ORV_SANITIZE STREQUAL "address")
    # The sanitizer runtime takes a dynamic thread-local block
    # whose start lies 16 bytes past a page boundary for the header glibc
    # gave such blocks before 2.25, and reads a bogus range from the two
    # words before it. The leak checker's tracer then crashes scanning that
    # range at exit (signal 11), by chance, in a program that passed. Not
    # intercepting __tls_get_addr avoids it; the leak check stays on.
    list(APPEND A_ENV ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0)
  endif()
  list(APPEND A_ENV ORV_TEST_BUILD_CACHE=${ORV_TEST_BUILD_CACHE})
  if(NOT ORV_TEST_PER_CASE AND NOT A_OWN_PROCESS)
    # Run whole: merged with the folder's other tests run whole at the end of
    # the folder (orv_merge_folder_tests), when every definition and
    # dependency the folder gives its tests is set.
    math(EXPR timeout "${A_TIMEOUT} * 5")
    set_target_properties(${name} PROPERTIES ORV_TEST_ENV "${A_ENV}" ORV_TEST_LABELS "${labels}"
      ORV_TEST_TIMEOUT ${timeout} ORV_TEST_SERIAL "${A_SERIAL}")
    if(A_OWN_PROGRAM OR A_TOOLKIT OR A_ENV MATCHES "toolkit")
      orv_register_whole_test(${name} ${name})
      return()
    endif()
    get_property(pending DIRECTORY PROPERTY ORV_FOLDER_TESTS)
    if(NOT pending)
      cmake_language(DEFER CALL orv_merge_folder_tests)
    endif()
    set_property(DIRECTORY APPEND PROPERTY ORV_FOLDER_TESTS ${name})
    return()
  endif()
  orv_register_test_target(${name})
  set_property(GLOBAL APPEND PROPERTY ORV_GTEST_TARGETS ${name})
  # NO_PRETTY_VALUES: a parameterised case keeps the name its suite's name
  # generator gives it; without, ctest would name it by the printed parameter
  # (the bytes of a struct, different in each build).
  gtest_discover_tests(${name}
    PROPERTIES TIMEOUT ${A_TIMEOUT}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
  # gtest_discover_tests splits a list of labels into separate properties, so
  # the labels are set by a file that ctest includes after the discovered tests.
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  set(serial "")
  if(A_SERIAL)
    set(serial " RUN_SERIAL TRUE")
  endif()
  file(WRITE ${label_file}
    "if(DEFINED ${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"${A_ENV}\"\n"
    "    FIXTURES_REQUIRED build_cache${serial})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# orv_register_whole_test(TARGET NAME): the GoogleTest executable TARGET is
# the ctest test NAME, all its cases in one process, with the environment,
# labels, timeout and seriality orv_add_test recorded on it.
function(orv_register_whole_test target name)
  get_target_property(env ${target} ORV_TEST_ENV)
  get_target_property(labels ${target} ORV_TEST_LABELS)
  get_target_property(timeout ${target} ORV_TEST_TIMEOUT)
  get_target_property(serial ${target} ORV_TEST_SERIAL)
  orv_register_test_target(${target})
  set_property(GLOBAL APPEND PROPERTY ORV_GTEST_TARGETS ${target})
  # The disabled cases run too, as they do when each case is its own test.
  add_test(NAME ${name} COMMAND ${target} --gtest_also_run_disabled_tests)
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}"
    FIXTURES_REQUIRED build_cache TIMEOUT ${timeout})
  if(serial)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Where each test executable runs whole (the sanitizer builds), the tests of
# one folder that run alike (same environment, seriality, compile options and
# precompiled header, no macro defined two ways) are linked into one
# executable, test_<folder> (with _gl, _serial or a number when a
# folder has several such groups): one link and one process instead of one
# per test, and their sources share unity batches, so the headers and the
# inline functions they all use are compiled once per batch, not once per
# test. So that they can, a test file keeps its file-local names (the
# anonymous namespace) inside a namespace named after the file.
# The tests it merges stay defined, outside "all"; OWN_PROCESS, OWN_PROGRAM
# and TOOLKIT tests are never merged.
function(orv_merge_folder_tests)
  get_property(tests DIRECTORY PROPERTY ORV_FOLDER_TESTS)
  set(groups "")
  set(count 0)
  foreach(test IN LISTS tests)
    get_target_property(env ${test} ORV_TEST_ENV)
    get_target_property(serial ${test} ORV_TEST_SERIAL)
    get_target_property(options ${test} COMPILE_OPTIONS)
    get_target_property(nopch ${test} DISABLE_PRECOMPILE_HEADERS)
    get_target_property(definitions ${test} COMPILE_DEFINITIONS)
    if(NOT definitions)
      set(definitions "")
    endif()
    string(MD5 kind "${env}|${serial}|${options}|${nopch}")
    # The first group of this kind whose macros agree with the test's.
    set(chosen "")
    foreach(group IN LISTS groups)
      if(NOT ${group}_kind STREQUAL kind)
        continue()
      endif()
      set(clash FALSE)
      foreach(definition IN LISTS definitions)
        string(REGEX REPLACE "=.*" "" macro "${definition}")
        foreach(other IN LISTS ${group}_definitions)
          string(REGEX REPLACE "=.*" "" other_macro "${other}")
          if(macro STREQUAL other_macro AND NOT definition STREQUAL other)
            set(clash TRUE)
          endif()
        endforeach()
      endforeach()
      if(NOT clash)
        set(chosen ${group})
        break()
      endif()
    endforeach()
    if(NOT chosen)
      math(EXPR count "${count} + 1")
      set(chosen group${count})
      list(APPEND groups ${chosen})
      set(${chosen}_kind ${kind})
      set(${chosen}_env "${env}")
      set(${chosen}_serial "${serial}")
      set(${chosen}_definitions "")
      set(${chosen}_members "")
    endif()
    list(APPEND ${chosen}_definitions ${definitions})
    list(APPEND ${chosen}_members ${test})
  endforeach()

  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" folder "${folder}")
  foreach(group IN LISTS groups)
    set(members ${${group}_members})
    list(LENGTH members size)
    if(size EQUAL 1)
      orv_register_whole_test(${members} ${members})
      continue()
    endif()
    set(merged test_${folder})
    if(${group}_env MATCHES "LIBGL_ALWAYS_SOFTWARE")
      string(APPEND merged _gl)
    endif()
    if(${group}_serial)
      string(APPEND merged _serial)
    endif()
    set(name ${merged})
    set(number 1)
    while(TARGET ${name})
      math(EXPR number "${number} + 1")
      set(name ${merged}_${number})
    endwhile()

    set(sources "")
    set(labels "")
    set(timeout 0)
    foreach(member IN LISTS members)
      get_target_property(member_sources ${member} SOURCES)
      foreach(source IN LISTS member_sources)
        list(APPEND sources ${source})
      endforeach()
      get_target_property(member_labels ${member} ORV_TEST_LABELS)
      list(APPEND labels ${member_labels})
      get_target_property(member_timeout ${member} ORV_TEST_TIMEOUT)
      math(EXPR timeout "${timeout} + ${member_timeout}")
    endforeach()
    list(REMOVE_DUPLICATES sources)
    list(REMOVE_DUPLICATES labels)
    add_executable(${name} ${sources})
    set_target_properties(${name} PROPERTIES
      ORV_TEST_ENV "${${group}_env}" ORV_TEST_LABELS "${labels}" ORV_TEST_TIMEOUT ${timeout}
      ORV_TEST_SERIAL "${${group}_serial}")
    list(GET members 0 first)
    foreach(property COMPILE_OPTIONS DISABLE_PRECOMPILE_HEADERS PRECOMPILE_HEADERS_REUSE_FROM)
      get_target_property(value ${first} ${property})
      if(value)
        set_property(TARGET ${name} PROPERTY ${property} "${value}")
      endif()
    endforeach()
    foreach(member IN LISTS members)
      foreach(property COMPILE_DEFINITIONS INCLUDE_DIRECTORIES LINK_LIBRARIES LINK_OPTIONS)
        get_target_property(value ${member} ${property})
        if(value)
          set_property(TARGET ${name} APPEND PROPERTY ${property} "${value}")
        endif()
      endforeach()
      get_target_property(depends ${member} MANUALLY_ADDED_DEPENDENCIES)
      if(depends)
        add_dependencies(${name} ${depends})
      endif()
      set_target_properties(${member} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endforeach()
    foreach(property COMPILE_DEFINITIONS INCLUDE_DIRECTORIES LINK_LIBRARIES LINK_OPTIONS)
      get_target_property(value ${name} ${property})
      if(value)
        list(REMOVE_DUPLICATES value)
        set_property(TARGET ${name} PROPERTY ${property} "${value}")
      endif()
    endforeach()
    orv_register_whole_test(${name} ${name})
  endforeach()
endfunction()

# orv_add_gl_test(NAME SOURCES ... LIBS ... [LABELS ...] [TSAN] [TOOLKIT] [SERIAL] [OWN_PROCESS]
#                 [OWN_PROGRAM] [TIMEOUT seconds])
# A test that draws with OpenGL offscreen: label render, Mesa's software
# rasteriser, no display. Under both sanitizers the rasteriser stays on the
# calling thread: ThreadSanitizer does not see into its threads, and under
# AddressSanitizer a rasteriser thread still ending at exit now and then
# crashes the leak checker's tracer. Under AddressSanitizer the leak checker
# also skips Mesa's and EGL's own libraries (and nothing else), and Mesa's
# shader cache lives in the folder of files made once per run (emptied at
# the start of each run): the programs draw with the same few shaders, which
# one program compiles and the others then load. TOOLKIT marks tests that
# also start the GUI toolkit: the leak checker then skips the toolkit's
# libraries as well. The checker prints no list of the suppressions it
# used: tests read the standard error of the tools they run, line by line.
function(orv_add_gl_test name)
  cmake_parse_arguments(A "TSAN;TOOLKIT;SERIAL;OWN_PROCESS;OWN_PROGRAM" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  # A keyword these functions do not know would be dropped without a word.
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${name}: unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  set(env LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe)
  if(ORV_SANITIZE STREQUAL "thread")
    list(APPEND env LP_NUM_THREADS=0)
  elseif(ORV_SANITIZE STREQUAL "address")
    set(leaks ${PROJECT_SOURCE_DIR}/tests/support/gl/mesa-leaks.supp)
    if(A_TOOLKIT)
      # The leak checker reads one suppressions file: both lists in one.
      file(READ ${leaks} mesa)
      file(READ ${PROJECT_SOURCE_DIR}/tests/support/lsan/toolkit.supp toolkit)
      set(leaks ${CMAKE_BINARY_DIR}/mesa-toolkit-leaks.supp)
      file(WRITE ${leaks} "${mesa}${toolkit}")
    endif()
    list(APPEND env LP_NUM_THREADS=0
         LSAN_OPTIONS=suppressions=${leaks}:print_suppressions=0
         MESA_SHADER_CACHE_DIR=${ORV_TEST_BUILD_CACHE})
  endif()
  set(tsan "")
  if(A_TSAN)
    set(tsan TSAN)
  endif()
  set(timeout "")
  if(A_TIMEOUT)
    set(timeout TIMEOUT ${A_TIMEOUT})
  endif()
  set(own "")
  if(A_OWN_PROCESS)
    list(APPEND own OWN_PROCESS)
  endif()
  if(A_OWN_PROGRAM)
    list(APPEND own OWN_PROGRAM)
  endif()
  if(A_SERIAL)
    list(APPEND own SERIAL)
  endif()
  orv_add_test(${name} SOURCES ${A_SOURCES} LIBS ${A_LIBS} orv_test_gl
    LABELS render ${A_LABELS} ENV ${env} ${tsan} ${timeout} ${own})
endfunction()

# orv_add_fuzz(NAME SOURCES ... LIBS ... LABELS ... [TOOLKIT])
# The source defines LLVMFuzzerTestOneInput. A replay executable runs every file
# of the corpus folder beside its CMakeLists.txt through it and is a ctest test
# in every build that registers all tests; with ORV_FUZZ a libFuzzer executable
# fuzz_NAME is built as well. TOOLKIT: the inputs reach the GUI toolkit's
# libraries (font matching), whose own process-long allocations the leak
# checker is told of, as for tests.
function(orv_add_fuzz name)
  cmake_parse_arguments(A "TOOLKIT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  # The replay's main is compiled once for every replay executable: with the
  # sanitizers, compiling it again beside each target cost about as much as
  # the target's own source.
  if(NOT TARGET orv_fuzz_replay_main)
    add_library(orv_fuzz_replay_main OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
  endif()
  if(ORV_TEST_SET STREQUAL "all")
    add_executable(fuzz_${name}_replay ${A_SOURCES} $<TARGET_OBJECTS:orv_fuzz_replay_main>)
    orv_register_test_target(fuzz_${name}_replay)
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name}_replay ${corpus})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "${A_LABELS};fuzz" TIMEOUT 300)
    if(A_TOOLKIT)
      set_tests_properties(fuzz_replay.${name} PROPERTIES ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan/toolkit.supp:print_suppressions=0")
    endif()
  else()
    add_executable(fuzz_${name}_replay EXCLUDE_FROM_ALL ${A_SOURCES} $<TARGET_OBJECTS:orv_fuzz_replay_main>)
  endif()
  target_link_libraries(fuzz_${name}_replay PRIVATE ${A_LIBS})
  if(ORV_FUZZ)
    add_executable(fuzz_${name} ${A_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
  endif()
endfunction()

# orv_add_bench(NAME SOURCES ... LIBS ...): a Google Benchmark executable bench_NAME.
function(orv_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_LIBS} benchmark::benchmark bench_support)
endfunction()

# Every target defined in dir and the folders below it.
function(orv_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orv_collect_targets(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Sets OUT to the targets the given ones need to build and run: those they
# link (directly or through an interface library) and those they depend on
# by name, by add_dependencies or as $<TARGET_FILE:...> in a compile
# definition (the tools a test runs), and so on recursively; imported
# targets left out.
function(orv_dependency_closure out)
  set(todo ${ARGN})
  set(seen "")
  while(todo)
    list(POP_FRONT todo target)
    if(NOT TARGET ${target} OR target IN_LIST seen)
      continue()
    endif()
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
      continue()
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND seen ${target})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES
                     COMPILE_DEFINITIONS)
      get_target_property(items ${target} ${property})
      if(NOT items)
        continue()
      endif()
      foreach(item IN LISTS items)
        string(REGEX MATCHALL "TARGET_FILE:[^>]+" files "${item}")
        foreach(file IN LISTS files)
          string(REPLACE "TARGET_FILE:" "" named "${file}")
          list(APPEND todo ${named})
        endforeach()
        if(NOT item MATCHES "[$<>:@=]")
          list(APPEND todo ${item})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# In the ThreadSanitizer build, the products its threaded tests neither link
# nor run (most tools, the benchmarks, the libraries only they use) are
# built there only so that every product compiles once with GCC's
# optimisation and its warnings: they are compiled without the sanitizer's
# instrumentation, with the product code's options (the benchmarks' own -O2
# included), which takes about two thirds of the processor time. They still
# link the sanitizer's runtime, as everything in that build does.
function(orv_lighten_untested_products products tests)
  orv_dependency_closure(needed ${tests})
  foreach(target IN LISTS products)
    if(target IN_LIST needed)
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    list(REMOVE_ITEM options -fsanitize=thread)
    list(APPEND options ${ORV_PRODUCT_CODE_OPTIONS})
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
  endforeach()
endfunction()

# Called once at the end of the top-level file.
# - orv_tests builds every test the build registers and what they need, and
#   nothing else (the sanitizer builds build only this).
# - orv_products builds everything else that "all" builds: the libraries, the
#   tools, the benchmarks, the demo's programs; not the tests, their support
#   libraries or the fuzz replays.
# - The test build_cache_empty empties the folder of files made once per run
#   before any test that may use it.
# - The test names_are_readable fails when a test case's name is not readable
#   and stable: gtest's dump of a parameter's bytes, or a parameterised case named
#   by its bare index, which means the suite has no name generator.
function(orv_finish_targets)
  get_property(test_targets GLOBAL PROPERTY ORV_TEST_TARGETS)
  add_custom_target(orv_tests)
  if(test_targets)
    add_dependencies(orv_tests ${test_targets})
  endif()

  orv_collect_targets(${PROJECT_SOURCE_DIR} all_targets)
  set(products "")
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR excluded OR target IN_LIST test_targets)
      continue()
    endif()
    string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
    if(in_tests EQUAL 0)
      continue()
    endif()
    list(APPEND products ${target})
  endforeach()
  add_custom_target(orv_products)
  if(products)
    add_dependencies(orv_products ${products})
  endif()
  if(ORV_SANITIZE STREQUAL "thread")
    orv_lighten_untested_products("${products}" "${test_targets}")
  endif()

  if(ORV_BUILD_TESTS)
    add_test(NAME build_cache_empty
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORV_TEST_BUILD_CACHE})
    set_tests_properties(build_cache_empty PROPERTIES LABELS build FIXTURES_SETUP build_cache)
    # The GoogleTest executables whose case names it checks, one a line.
    get_property(gtest_targets GLOBAL PROPERTY ORV_GTEST_TARGETS)
    set(programs "")
    foreach(target IN LISTS gtest_targets)
      string(APPEND programs "$<TARGET_FILE:${target}>\n")
    endforeach()
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/gtest-programs.txt CONTENT "${programs}")
    add_test(NAME names_are_readable
      COMMAND ${CMAKE_COMMAND} -DPROGRAMS=${PROJECT_BINARY_DIR}/gtest-programs.txt
              -P ${PROJECT_SOURCE_DIR}/cmake/CheckTestNames.cmake)
    # Listing the cases needs no leak check.
    set_tests_properties(names_are_readable PROPERTIES LABELS build TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0")
  endif()
endfunction()
