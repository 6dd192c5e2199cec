# Adds every immediate child folder of `top` that has a CMakeLists.txt.
function(tessaly_add_children top)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${top}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The test files themselves are built for debugging (-Og), a third cheaper to compile than -O2.
# Under the sanitizers they are not optimised (-O0) and carry AddressSanitizer alone: the
# undefined-behaviour checks doubled the cost of compiling a test's long bodies, and the optimiser
# then worked through every check; together that was two thirds of a test file's compile. The
# code under test keeps the preset's optimisation and both sanitizers either way.
# Test programs are linked as fixed-address executables: each case runs in a process of its own,
# and relocating a position-independent sanitizer build was a quarter of the 0.65 s such a
# process needed to start. The game's own programs stay position independent.
function(tessaly_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
  if(TESSALY_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=undefined)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# tessaly_test(NAME <target> LABELS <label...> SOURCES <files...> LIBS <targets...>
#              [ADDRESS_LIMIT_KB <kilobytes>])
# One GoogleTest executable whose cases CTest discovers at test time, labelled by area. With
# ADDRESS_LIMIT_KB each case runs under that address-space limit (`ulimit -v`), children included;
# not under the sanitizers, whose shadow memory reserves far more address space than it uses.
function(tessaly_test)
  cmake_parse_arguments(T "" "NAME;ADDRESS_LIMIT_KB" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tessaly_test_support GTest::gtest_main GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY TESSALY_TEST_PROGRAMS ${T_NAME})
  tessaly_test_flags(${T_NAME})
  if(T_ADDRESS_LIMIT_KB AND NOT TESSALY_SANITIZE)
    # gtest_discover_tests runs the cases (and their listing) through the target's emulator.
    set_target_properties(${T_NAME} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/support/address-limit;${T_ADDRESS_LIMIT_KB}")
  endif()
  # NO_PRETTY_VALUES: a case is named by its name generator or its index, never by its printed
  # parameter, so names stay short and the same from run to run.
  set(sanitizer_environment "")
  if(TESSALY_SANITIZE)
    set(sanitizer_environment ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  endif()
  gtest_discover_tests(${T_NAME}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${sanitizer_environment}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # The labels are set by a file CTest reads after the discovered tests: a list passed through
  # PROPERTIES loses all but its first element (the rest become property names).
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# tessaly_fuzzer(NAME <target> SOURCES <files...> LIBS <targets...>)
function(tessaly_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()

# tessaly_benchmark(NAME <target> SOURCES <files...> LIBS <targets...>)
function(tessaly_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY TESSALY_BENCHMARKS ${B_NAME})
endfunction()
