# cmake -DPROGRAMS=<path|path...> -P CheckTestNames.cmake
# CTest names a parameterised case after its printed parameter. A parameter gtest cannot print
# shows as raw object bytes (pointers among them), so the name changes from run to run; such a
# suite needs a name generator or a PrintTo for its parameter type.
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
set(unstable "")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${program} --gtest_list_tests
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  get_filename_component(name ${program} NAME)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${name} --gtest_list_tests: exit ${code}\n${err}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(line MATCHES "GetParam\\(\\) = .*([0-9]+-byte object <|0x[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F])")
      string(STRIP "${line}" line)
      string(APPEND unstable "  ${name}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(NOT unstable STREQUAL "")
  message(FATAL_ERROR "parameterised cases named by raw bytes or addresses:\n${unstable}")
endif()
