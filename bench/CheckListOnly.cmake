# cmake -DPROGRAM=<path> -P CheckListOnly.cmake
# Asked only to list (--benchmark_list_tests), a benchmark program prints its benchmark names and
# nothing else: no table, no summary, no ratio (each of those would mean it measured something).
execute_process(COMMAND ${PROGRAM} --benchmark_list_tests
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
get_filename_component(name ${PROGRAM} NAME)
set(seen "${name} --benchmark_list_tests: exit ${code}\n--- stdout ---\n${out}--- stderr ---\n${err}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "expected exit 0\n${seen}")
endif()
string(STRIP "${out}" names)
if(names STREQUAL "")
  message(FATAL_ERROR "listed no benchmark\n${seen}")
endif()
string(REPLACE "\n" ";" lines "${names}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[A-Za-z0-9_/:.<>,-]+$")
    message(FATAL_ERROR "\"${line}\" is not a benchmark name\n${seen}")
  endif()
endforeach()
