# cmake -DPROGRAM=<path> -P CheckCaseNames.cmake
# The program's run fails and names the two cases whose parameters print as raw bytes or an address;
# the case whose parameter prints as itself is not named.
execute_process(COMMAND ${PROGRAM} --gtest_brief=1
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
set(seen "exit ${code}\n--- stdout ---\n${out}--- stderr ---\n${err}")
if(code EQUAL 0)
  message(FATAL_ERROR "expected the run to fail\n${seen}")
endif()
foreach(expected "Named/RawBytes\\.Runs/0  GetParam\\(\\) = [0-9]+-byte object <"
    "Named/Address\\.Runs/0  GetParam\\(\\) = 0x[0-9a-fA-F]+")
  if(NOT "${out}${err}" MATCHES "${expected}")
    message(FATAL_ERROR "expected a line matching \"${expected}\"\n${seen}")
  endif()
endforeach()
if("${out}${err}" MATCHES "Named/Printable")
  message(FATAL_ERROR "the printable parameter's case is named\n${seen}")
endif()
