# cmake -DPROGRAM=<path> -P CheckSmoke.cmake
# Runs a benchmark program once as CI does (TESSALY_BENCH_SMOKE=1: a round or two, the shortest
# waits; every benchmark one iteration) and fails when it exits non-zero, measures nothing, or
# reports an error: Google Benchmark prints "ERROR OCCURRED" for a benchmark that skipped with an
# error and still exits 0, which is how a broken benchmark went unnoticed.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TESSALY_BENCH_SMOKE=1 ${PROGRAM} --benchmark_min_time=0
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 900)
get_filename_component(name ${PROGRAM} NAME)
set(seen "${name} (smoke run): exit ${code}\n--- stdout ---\n${out}--- stderr ---\n${err}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "expected exit 0\n${seen}")
endif()
if("${out}${err}" MATCHES "ERROR OCCURRED")
  message(FATAL_ERROR "a benchmark reported an error\n${seen}")
endif()
if(NOT out MATCHES "Iterations")
  message(FATAL_ERROR "measured nothing\n${seen}")
endif()
message("${out}")
