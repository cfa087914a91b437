# Shared build helpers: warnings, sanitizers, and the functions that declare
# libraries, tests, fuzz targets and benchmarks the same way in every folder.

add_compile_options(-Wall -Wextra)
if(ORV_WERROR)
  add_compile_options(-Werror)
endif()

if(ORV_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ORV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ORV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORV_SANITIZE must be empty, address or thread")
endif()

# In the fuzz build every library is instrumented for coverage, so a fuzzer
# explores the code it calls, not only its own source.
if(ORV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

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

# orv_add_library(NAME [STATIC|SHARED|INTERFACE] SOURCES ... DEPS ...)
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
  if(A_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# orv_add_test(NAME SOURCES ... LIBS ... LABELS ... [ENV VAR=value ...] [TSAN])
# One GoogleTest executable; every test case becomes its own ctest test, run in
# its own process. LABELS name the subsystem; ENV is the tests' environment;
# TSAN also runs the suite in the ThreadSanitizer build.
function(orv_add_test name)
  cmake_parse_arguments(A "TSAN" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels ${A_LABELS})
  if(A_TSAN)
    list(APPEND labels tsan)
    set_property(GLOBAL APPEND PROPERTY ORV_TSAN_TESTS ${name})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES TIMEOUT ${A_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests splits a list of labels into separate properties, so
  # the labels are set by a file that ctest includes after the discovered tests.
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  set(env_property "")
  if(A_ENV)
    set(env_property " ENVIRONMENT \"${A_ENV}\"")
  endif()
  file(WRITE ${label_file}
    "if(DEFINED ${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\"${env_property})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# orv_add_gl_test(NAME SOURCES ... LIBS ... [LABELS ...] [TSAN])
# A test that draws with OpenGL offscreen: label render, Mesa's software
# rasteriser, no display. Under ThreadSanitizer the rasteriser stays on the
# calling thread; under AddressSanitizer the leak checker skips Mesa's and
# EGL's own libraries (and nothing else).
function(orv_add_gl_test name)
  cmake_parse_arguments(A "TSAN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(env LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe)
  if(ORV_SANITIZE STREQUAL "thread")
    list(APPEND env LP_NUM_THREADS=0)
  elseif(ORV_SANITIZE STREQUAL "address")
    list(APPEND env LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/gl/mesa-leaks.supp)
  endif()
  set(tsan "")
  if(A_TSAN)
    set(tsan TSAN)
  endif()
  set(timeout "")
  if(A_TIMEOUT)
    set(timeout TIMEOUT ${A_TIMEOUT})
  endif()
  orv_add_test(${name} SOURCES ${A_SOURCES} LIBS ${A_LIBS} orv_test_gl
    LABELS render ${A_LABELS} ENV ${env} ${tsan} ${timeout})
endfunction()

# orv_add_fuzz(NAME SOURCES ... LIBS ... LABELS ...)
# The source defines LLVMFuzzerTestOneInput. A replay executable runs every file
# of the corpus folder beside its CMakeLists.txt through it and is a ctest test in every build; with
# ORV_FUZZ a libFuzzer executable fuzz_NAME is built as well.
function(orv_add_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  add_executable(fuzz_${name}_replay ${A_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
  target_link_libraries(fuzz_${name}_replay PRIVATE ${A_LIBS})
  add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name}_replay ${corpus})
  set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "${A_LABELS};fuzz" TIMEOUT 300)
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

# Called once at the end of the top-level file: the target that builds only
# the suites run under ThreadSanitizer.
function(orv_finish_targets)
  get_property(tsan_tests GLOBAL PROPERTY ORV_TSAN_TESTS)
  add_custom_target(tsan_tests)
  if(tsan_tests)
    add_dependencies(tsan_tests ${tsan_tests})
  endif()
endfunction()
