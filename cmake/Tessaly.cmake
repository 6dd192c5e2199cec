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

# The test files themselves are not optimised (-O0): a test's long bodies of expectations cost a
# fifth more to compile at -Og, and what runs long in a test is the code under test, which keeps the
# preset's optimisation. Under the sanitizers they are not instrumented either: what the checks
# would watch is the test's own code, while the code under test keeps both sanitizers and its
# allocations and leaks are checked wherever they come from. An inline function of a header the
# test also compiles may run from the test's copy.
# Test programs are linked as fixed-address executables: relocating a position-independent
# sanitizer build was a quarter of the time a process needed to start. The game's own programs
# stay position independent.
function(tessaly_test_flags target)
  target_compile_options(${target} PRIVATE -O0)
  if(TESSALY_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=address,undefined)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# tessaly_shared_objects(<target>): objects compiled once for two build trees. Without
# TESSALY_TEST_OBJECTS_FROM, this tree compiles the target and lists its objects in
# test-objects/<target>.txt. With it, the target's sources become the objects that tree's list
# names, brought up to date there before this tree links them (tessaly_shared_test_objects); a
# target the other tree has not configured yet compiles here.
function(tessaly_shared_objects target)
  if(NOT TESSALY_TEST_OBJECTS_FROM)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-objects/${target}.txt CONTENT "$<TARGET_OBJECTS:${target}>")
    return()
  endif()
  set(manifest ${TESSALY_TEST_OBJECTS_FROM}/test-objects/${target}.txt)
  if(NOT EXISTS ${manifest})
    message(STATUS "Tessaly: ${target} compiles its own objects (${manifest} is missing)")
    return()
  endif()
  # The other tree rewrites the list when its objects change names: this tree configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  file(READ ${manifest} objects)
  set_property(TARGET ${target} PROPERTY SOURCES ${objects})
  set_property(TARGET ${target} PROPERTY LINKER_LANGUAGE CXX)
  set_source_files_properties(${objects} TARGET_DIRECTORY ${target}
    PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  add_dependencies(${target} tessaly_shared_test_objects)
  set_property(GLOBAL APPEND PROPERTY TESSALY_SHARED_TEST_OBJECTS ${objects})
endfunction()

# tessaly_test(NAME <target> LABELS <label...> SOURCES <files...> LIBS <targets...>
#              [ADDRESS_LIMIT_KB <kilobytes>])
# One GoogleTest executable, labelled by area. With ADDRESS_LIMIT_KB each case runs under that
# address-space limit (`ulimit -v`), children included; not under the sanitizers, whose shadow
# memory reserves far more address space than it uses. The program's tests are registered at the
# end of the folder's CMakeLists.txt (tessaly_register_test), so the properties below may be set
# after this call:
#   TESSALY_TEST_TIMEOUT  seconds one case may take (300)
#   TESSALY_TEST_BATCHES  with -DTESSALY_TEST_BATCHES=ON, the number of processes the program's
#                         cases are shared out to (1)
#   TESSALY_TEST_ALONE    gtest filter patterns ("Suite.*", "Group/Suite.Case/*") of the cases that
#                         run one process each even then; "*" for every case of the program
# A program named in TESSALY_TESTS_UNBATCHED (tests/CMakeLists.txt) runs as with "*".
#
# Test objects shared between build trees: a test's own sources compile to the same objects in every
# tree (the build kind is asked of the game's libraries at run time, foundation/BuildInfo.h, and the
# programs a test runs are found beside it), so with TESSALY_TEST_OBJECTS_FROM=<tree> a tree links
# the objects that tree compiled (its test-objects/<program>.txt lists them) instead of compiling
# them again. scripts/test gives the sanitizer build the plain build's; before linking, the other
# tree's test programs are brought up to date (tessaly_test_programs there).
function(tessaly_test)
  cmake_parse_arguments(T "" "NAME;ADDRESS_LIMIT_KB" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  tessaly_shared_objects(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tessaly_test_support tessaly_test_case_names tessaly_test_sessions GTest::gtest_main
    GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY TESSALY_TEST_PROGRAMS ${T_NAME})
  tessaly_test_flags(${T_NAME})
  if(T_ADDRESS_LIMIT_KB AND NOT TESSALY_SANITIZE)
    # The cases (and their listing) run through the target's emulator.
    set_target_properties(${T_NAME} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/support/address-limit;${T_ADDRESS_LIMIT_KB}")
  endif()
  set_target_properties(${T_NAME} PROPERTIES TESSALY_TEST_LABELS "${T_LABELS}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tessaly_register_test [[${T_NAME}]])")
endfunction()

# tessaly_share_helpers(<folder>...): the libraries and programs defined under each <folder> (the
# developer tools and the test support) are helpers, not the game: a tree that links another tree's
# test objects links that tree's helper objects too, as it does a test's own. The sanitizers watch
# the game's libraries the helpers call, which this tree compiles (as with the tests, an inline
# function of a header a helper also compiles may run from the helper's copy). In the sanitizer
# tree they were a seventh of the build. The other tree lists their objects beside its test
# programs' and brings them up to date with them. Object libraries compile in each tree.
function(tessaly_share_helpers)
  tessaly_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    set(helper FALSE)
    foreach(helper_folder ${ARGN})
      cmake_path(IS_PREFIX helper_folder "${folder}" NORMALIZE under)
      if(under)
        set(helper TRUE)
      endif()
    endforeach()
    if(NOT helper OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    tessaly_shared_objects(${target})
    if(NOT TESSALY_TEST_OBJECTS_FROM)
      set_property(GLOBAL APPEND PROPERTY TESSALY_SHARED_HELPERS ${target})
    endif()
  endforeach()
endfunction()

define_property(TARGET PROPERTY TESSALY_TEST_LABELS BRIEF_DOCS "The CTest labels of a test program's tests"
  FULL_DOCS "See tessaly_test in cmake/Tessaly.cmake.")
define_property(TARGET PROPERTY TESSALY_TEST_TIMEOUT BRIEF_DOCS "Seconds one case of a test program may take"
  FULL_DOCS "See tessaly_test in cmake/Tessaly.cmake.")
define_property(TARGET PROPERTY TESSALY_TEST_BATCHES
  BRIEF_DOCS "How many processes a test program's cases are shared out to when tests run in batches"
  FULL_DOCS "See tessaly_test in cmake/Tessaly.cmake.")
define_property(TARGET PROPERTY TESSALY_TEST_ALONE
  BRIEF_DOCS "gtest filter patterns of the cases that run one process each even when tests run in batches"
  FULL_DOCS "See tessaly_test in cmake/Tessaly.cmake.")

# The CTest tests of one test program. One process per case, each a test named after it
# ("Suite.Case", what `ctest -R` is given), discovered when CTest runs. With TESSALY_TEST_BATCHES
# (the sanitizer preset) the cases share one process per batch instead, tests named after the
# program ("<program>", or "<program>/<i>" for batch i of several, GoogleTest's sharding dealing
# the cases out): every sanitizer process pays for its start and for the leak checker's scan at
# exit, most of a trivial case's time. A batch's leak report and failures name their cases.
function(tessaly_register_test target)
  get_target_property(labels ${target} TESSALY_TEST_LABELS)
  get_target_property(timeout ${target} TESSALY_TEST_TIMEOUT)
  get_target_property(batches ${target} TESSALY_TEST_BATCHES)
  get_target_property(alone ${target} TESSALY_TEST_ALONE)
  if(NOT timeout)
    set(timeout 300)
  endif()
  if(NOT batches)
    set(batches 1)
  endif()
  if(NOT alone)
    set(alone "")
  endif()
  if(target IN_LIST TESSALY_TESTS_UNBATCHED)
    set(alone "*")
  endif()
  set(environment "")
  if(TESSALY_SANITIZE)
    # intercept_tls_get_addr=0: the leak checker learns each thread's dynamic TLS blocks through
    # __tls_get_addr, and takes a block whose address lies 16 bytes into a page for the layout of
    # a glibc older than ours, reading its start and size from the 16 bytes before it (the
    # allocator's chunk header here). It then scans from a small number and crashes at exit
    # ("Tracer caught signal 11" in ScanRangeForPointers) when an allocation happens to land
    # there: about one sanitizer run in two. With our glibc the blocks are heap chunks the
    # checker reaches through each thread's descriptor all the same, so no leak goes unseen.
    set(environment "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:intercept_tls_get_addr=0")
    # The local game server is most programs' peer, not what they test: with a plain tree beside
    # this one, they talk to its server, and the sanitizers watch the game's side. A sanitized
    # server spent a third of a session program's processor time starting, faulting in its
    # allocator's pages and scanning for leaks at every case's end. The server's own programs
    # (tests/apps/devserver: its requests, its hostile input) and its fuzz targets keep the
    # sanitized server built here.
    get_target_property(folder ${target} SOURCE_DIR)
    set(server_tests "${CMAKE_SOURCE_DIR}/tests/apps/devserver")
    cmake_path(IS_PREFIX server_tests "${folder}" NORMALIZE server_test)
    if(TESSALY_TEST_OBJECTS_FROM AND NOT server_test)
      list(APPEND environment "TESSALY_DEVSERVER=${TESSALY_TEST_OBJECTS_FROM}/bin/tessaly-devserver")
    endif()
  endif()

  set(per_case TRUE)
  set(filter "")
  if(TESSALY_TEST_BATCHES AND NOT alone STREQUAL "*")
    set(per_case FALSE)
    if(alone)
      list(JOIN alone ":" filter)
      set(per_case TRUE)
    endif()
  endif()
  if(per_case)
    set(filter_option "")
    if(filter)
      set(filter_option TEST_FILTER "${filter}")
    endif()
    # NO_PRETTY_VALUES: a case is named by its name generator or its index, never by its printed
    # parameter, so names stay short and the same from run to run.
    gtest_discover_tests(${target}
      NO_PRETTY_VALUES
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      ${filter_option}
      PROPERTIES TIMEOUT ${timeout}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # The labels and the environment are set by a file CTest reads after the discovered tests: a
    # list passed through PROPERTIES loses all but its first element (the rest become property
    # names).
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    set(environment_property "")
    if(environment)
      set(environment_property " ENVIRONMENT \"${environment}\"")
    endif()
    file(WRITE ${labels_file} "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS "
      "\"${labels}\"${environment_property})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
  if(TESSALY_TEST_BATCHES AND NOT alone STREQUAL "*")
    set(filter_argument "")
    if(filter)
      set(filter_argument "--gtest_filter=-${filter}")
    endif()
    # A batch may take as long as a few of its slowest cases.
    math(EXPR batch_timeout "${timeout} * 5")
    math(EXPR last "${batches} - 1")
    foreach(index RANGE ${last})
      if(batches EQUAL 1)
        set(name ${target})
        set(batch_environment ${environment})
      else()
        set(name ${target}/${index})
        set(batch_environment ${environment} GTEST_TOTAL_SHARDS=${batches} GTEST_SHARD_INDEX=${index})
      endif()
      # --gtest_brief: a failing batch shows its failures, not the hundreds of cases that passed.
      add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 ${filter_argument}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${batch_timeout})
      if(batch_environment)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${batch_environment}")
      endif()
    endforeach()
  endif()
endfunction()

# tessaly_fuzzer(NAME <target> SOURCES <files...> LIBS <targets...> SEEDS <folders...> [MAX_LEN <bytes>])
# Each target runs on its seeds as the test fuzz_seeds/<target> (label "fuzz"), so an input that
# once crashed it fails the build's checks. In the fuzz preset it links libFuzzer and goes on
# growing inputs from the seeds for TESSALY_FUZZ_SECONDS; in the sanitizer preset (CI) it links
# fuzz/ReplayMain.cpp instead and runs each seed once, a second or so per target. MAX_LEN: the
# longest input libFuzzer grows (its default follows the longest seed, often a few hundred bytes),
# reached from the first input on rather than after a long warm-up (-len_control=0).
set(TESSALY_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs on its seeds under ctest -L fuzz")
function(tessaly_fuzzer)
  cmake_parse_arguments(F "" "NAME;MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT F_SEEDS)
    message(FATAL_ERROR "tessaly_fuzzer(${F_NAME}): every target names its SEEDS")
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY TESSALY_FUZZ_TARGETS ${F_NAME})
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${F_NAME})
  list(TRANSFORM F_SEEDS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(TESSALY_FUZZ)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    set(limits)
    if(F_MAX_LEN)
      set(limits -max_len=${F_MAX_LEN} -len_control=0)
    endif()
    add_test(NAME fuzz_seeds/${F_NAME}
      COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/run-seeds.sh $<TARGET_FILE:${F_NAME}> ${TESSALY_FUZZ_SECONDS} ${limits}
        ${F_SEEDS})
    set_tests_properties(fuzz_seeds/${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 300)
  else()
    if(NOT TARGET tessaly_fuzz_replay)
      add_library(tessaly_fuzz_replay STATIC ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    endif()
    target_link_libraries(${F_NAME} PRIVATE tessaly_fuzz_replay)
    add_test(NAME fuzz_seeds/${F_NAME} COMMAND ${F_NAME} ${F_SEEDS})
    set_tests_properties(fuzz_seeds/${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 120)
  endif()
endfunction()

# tessaly_benchmark(NAME <target> SOURCES <files...> LIBS <targets...>)
function(tessaly_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY TESSALY_BENCHMARKS ${B_NAME})
endfunction()
