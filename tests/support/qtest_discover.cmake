# Run after a Qt Test executable is built: lists its test functions and writes the CTest file
# that registers each one as a test of its own, NAME.FUNCTION, run through the runner.
# -D EXE=the executable  -D NAME=its test name  -D RUNNER=run_qtest
# -D PROPERTIES=a file setting `properties` to the tests' properties, each one bracket-quoted
# -D OUT=the file to write
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${EXE}" -functions
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} -functions failed (${status}):\n${listing}${errors}")
endif()
include("${PROPERTIES}")

string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z_0-9]*)\\(\\)$")
    set(test "${NAME}.${CMAKE_MATCH_1}")
    string(APPEND script "add_test([==[${test}]==] bash [==[${RUNNER}]==] [==[${EXE}]==] [==[${CMAKE_MATCH_1}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES${properties})\n")
    math(EXPR count "${count} + 1")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${EXE} -functions listed a line that is no test function: ${line}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${EXE} -functions listed no test function")
endif()
file(WRITE "${OUT}" "${script}")
