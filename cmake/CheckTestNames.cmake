# Lists the cases of every GoogleTest executable of a build (--gtest_list_tests)
# and fails on a name that is not readable and stable: gtest's dump of a
# parameter's bytes ("24-byte object <60-65 ...>"), which differs between
# builds, or a parameterised case named only by its index
# ("Suite/Test.Case/3"), which says nothing of what it checks. The names are
# the ctest names where every case is its own ctest test, and what
# --gtest_filter selects where an executable runs whole.
# cmake -DPROGRAMS=build/asan/gtest-programs.txt -P CheckTestNames.cmake
#   PROGRAMS: a file naming one executable a line
# cmake -DLOG=build/asan/Testing/Temporary/LastTest.log -P CheckTestNames.cmake
#   LOG: the log of a ctest run in which every case ran; the names are read
#   from the "[ RUN      ] Suite.Case" lines gtest printed as it ran each
#   one (the same names the listing gives), without starting each
#   executable again (scripts/test, after the sanitizer builds' runs).
set(bad "")
set(count 0)
# Checks one "Suite.Case" name, adding to bad and count.
macro(check_name test_name where)
  math(EXPR count "${count} + 1")
  if("${test_name}" MATCHES "-byte object <" OR "${test_name}" MATCHES "/[0-9]+$"
     OR "${test_name}" MATCHES "[^ -~]")
    string(APPEND bad "  ${test_name} (${where})\n")
  endif()
endmacro()
if(DEFINED LOG)
  file(STRINGS ${LOG} runs REGEX "^\\[ RUN      \\] ")
  list(REMOVE_DUPLICATES runs)
  foreach(line IN LISTS runs)
    string(REGEX REPLACE "^\\[ RUN      \\] " "" test_name "${line}")
    check_name("${test_name}" "${LOG}")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${LOG} names no case that ran")
  endif()
endif()
if(DEFINED PROGRAMS)
file(STRINGS ${PROGRAMS} programs)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${program} --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${rc}):\n${errors}")
  endif()
  # The comments after a name show parameters, in any characters: dropped
  # before the text is split into lines.
  string(REGEX REPLACE "  # [^\n]*" "" listing "${listing}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  (.+)$")
      check_name("${suite}.${CMAKE_MATCH_1}" "${program}")
    elseif(line MATCHES "^(.+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
endif()
if(bad)
  message(FATAL_ERROR "Tests without a readable name (give the parameterised suite a name generator):\n${bad}")
endif()
message(STATUS "All ${count} test names are readable.")
