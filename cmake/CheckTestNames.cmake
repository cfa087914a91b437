# Lists the tests of a build (ctest -N) and fails on a name that is not
# readable and stable: gtest's dump of a parameter's bytes ("24-byte object
# <60-65 ...>"), which differs between builds, or a parameterised case named
# only by its index ("Suite/Test.Case/3"), which says nothing of what it checks.
# cmake -DCTEST=ctest -DBUILD_DIR=build/asan -P CheckTestNames.cmake
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD_DIR}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(bad "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *Test +#[0-9]+: (.*)$")
    set(test_name "${CMAKE_MATCH_1}")
    if(test_name MATCHES "-byte object <" OR test_name MATCHES "/[0-9]+$"
       OR test_name MATCHES "[^ -~]")
      string(APPEND bad "  ${test_name}\n")
    endif()
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "Tests without a readable name (give the parameterised suite a name generator):\n${bad}")
endif()
message(STATUS "All test names are readable.")
