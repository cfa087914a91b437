# Lists the cases of every GoogleTest executable of a build (--gtest_list_tests)
# and fails on a name that is not readable and stable: gtest's dump of a
# parameter's bytes ("24-byte object <60-65 ...>"), which differs between
# builds, or a parameterised case named only by its index
# ("Suite/Test.Case/3"), which says nothing of what it checks. The names are
# the ctest names where every case is its own ctest test, and what
# --gtest_filter selects where an executable runs whole.
# cmake -DPROGRAMS=build/asan/gtest-programs.txt -P CheckTestNames.cmake
#   PROGRAMS: a file naming one executable a line
file(STRINGS ${PROGRAMS} programs)
set(bad "")
set(count 0)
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
      set(test_name "${suite}.${CMAKE_MATCH_1}")
      math(EXPR count "${count} + 1")
      if(test_name MATCHES "-byte object <" OR test_name MATCHES "/[0-9]+$"
         OR test_name MATCHES "[^ -~]")
        string(APPEND bad "  ${test_name} (${program})\n")
      endif()
    elseif(line MATCHES "^(.+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Tests without a readable name (give the parameterised suite a name generator):\n${bad}")
endif()
message(STATUS "All ${count} test names are readable.")
