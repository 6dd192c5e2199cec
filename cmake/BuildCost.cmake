# What a build costs, kept down in three ways, each with its switch in the top CMakeLists.txt.
# (A fourth is the compiler: the presets choose clang, which compiles this code in about half of
# GCC's time, the test files at -O0 most of all. GCC builds it too; its warnings are handled below.)
#
# Unity builds: every target compiles its sources in batches of TESSALY_UNITY_BATCH_SIZE, one
# compiler run per batch, so the headers a batch shares are read once. Sources stay separate files;
# a file that cannot share a batch with its neighbours (two file-local helpers of one name) sets
# SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt, though renaming the helper is better.
# -DTESSALY_UNITY_BUILD=OFF compiles file by file, which also shows an include a file forgot.
#
# Precompiled headers: the game's libraries share one (tessaly_library_pch, below), the test
# programs another (tessaly_test_pch). A precompiled header is used only by
# compilations with the same flags as the one that made it: libraries are position independent
# code, executables position independent executables, so each kind has its own.
#
# Linker: mold, else lld, when the compiler driver takes it; a test program links most of the game.
# Its debug information is written compressed.
#
# Every file compiles with -pthread (as the cairo, pango and SDL2 libraries ask of their users), so
# _REENTRANT is defined alike everywhere and one precompiled header serves them all.
add_compile_options(-pthread)

if(TESSALY_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TESSALY_UNITY_BATCH_SIZE})
  # In a batch every source is an included file, and GCC then warns about a test fixture of the
  # anonymous namespace under a TEST_F outside it, as it would in a header.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

include(CheckLinkerFlag)
if(TESSALY_LINKER STREQUAL "auto")
  set(linker_candidates mold lld)
elseif(TESSALY_LINKER STREQUAL "default")
  set(linker_candidates "")
else()
  set(linker_candidates ${TESSALY_LINKER})
endif()
set(TESSALY_LINKER_USED "default")
foreach(linker ${linker_candidates})
  check_linker_flag(CXX -fuse-ld=${linker} TESSALY_HAVE_LINKER_${linker})
  if(TESSALY_HAVE_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    set(TESSALY_LINKER_USED ${linker})
    break()
  elseif(NOT TESSALY_LINKER STREQUAL "auto")
    message(FATAL_ERROR "TESSALY_LINKER=${TESSALY_LINKER}, but the compiler cannot link with it")
  endif()
endforeach()
# Debug information is kept, compressed: a test program links most of the game, and some 140 of
# them with full debug information fill 11 GB of a build tree uncompressed (about half compressed).
# The debugger and the sanitizers' symbolizer read compressed sections as they are.
check_linker_flag(CXX -Wl,--compress-debug-sections=zlib TESSALY_HAVE_COMPRESSED_DEBUG)
if(TESSALY_HAVE_COMPRESSED_DEBUG)
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()
message(STATUS "Tessaly: linker ${TESSALY_LINKER_USED}, unity builds ${TESSALY_UNITY_BUILD}, "
  "precompiled headers ${TESSALY_PCH}")

# The headers most sources read: Value.h (through nearly every model) and the standard library
# around it; with the view toolkit's most included headers for the targets that use the toolkit.
# A target whose sources bring another View into the tessaly namespace (the engine's iso::View)
# sets TESSALY_PCH_VIEWS to OFF and gets the first set only.
set(TESSALY_PCH_HEADERS
  <algorithm> <filesystem> <functional> <map> <memory> <optional> <string> <string_view> <vector>
  [["foundation/Value.h"]] [["foundation/Result.h"]])
set(TESSALY_PCH_VIEW_HEADERS
  [["ui/View.h"]] [["ui/Button.h"]] [["ui/ViewController.h"]] [["ui/Window.h"]])
define_property(TARGET PROPERTY TESSALY_PCH_VIEWS
  BRIEF_DOCS "OFF: the target's precompiled header leaves out the view toolkit"
  FULL_DOCS "See cmake/BuildCost.cmake.")

# tessaly_pch_hosts(PREFIX <name> KIND <library|executable> HEADERS <headers...> [LIBS <targets...>])
# Two targets whose only work is a precompiled header: <name> with HEADERS and the view toolkit's,
# <name>_noviews with HEADERS alone. tessaly_assign_pch hands them out.
function(tessaly_pch_hosts)
  cmake_parse_arguments(P "" "PREFIX;KIND" "HEADERS;LIBS" ${ARGN})
  foreach(variant views noviews)
    if(variant STREQUAL "views")
      set(name ${P_PREFIX})
      set(headers ${P_HEADERS} ${TESSALY_PCH_VIEW_HEADERS})
    else()
      set(name ${P_PREFIX}_noviews)
      set(headers ${P_HEADERS})
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    if(P_KIND STREQUAL "executable")
      file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
      add_executable(${name} ${source})
    else()
      file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header is this target's only work.\n")
      add_library(${name} OBJECT ${source})
    endif()
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform)
    target_link_libraries(${name} PRIVATE ${P_LIBS})
    target_precompile_headers(${name} PRIVATE ${headers})
  endforeach()
endfunction()

# Every target defined in `dir` (a path) and the folders below it.
function(tessaly_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    tessaly_targets_below(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every library target defined in `dir` and the folders below it.
function(tessaly_library_targets dir out)
  tessaly_targets_below(${dir} targets)
  set(libraries "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$" AND NOT target MATCHES "_pch(_noviews)?$")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# Sets `out` to TRUE when `target`, or a library it links, brings a compile flag that changes the
# C library's feature macros (SDL2_mixer's -D_XOPEN_SOURCE=600 -D_DEFAULT_SOURCE): the standard
# headers of a precompiled header made without them would not be used.
function(tessaly_changes_feature_macros target out)
  set(pending ${target})
  set(seen "")
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    set(flags "")
    set(links "")
    get_target_property(type ${item} TYPE)
    set(properties INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_LIBRARIES)
    # A library's own flags and private links reach its own sources only; what it links reaches
    # its users through the INTERFACE_ properties alone.
    if(item STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND properties COMPILE_OPTIONS COMPILE_DEFINITIONS LINK_LIBRARIES)
    endif()
    foreach(property ${properties})
      get_target_property(value ${item} ${property})
      if(NOT value)
        continue()
      endif()
      if(property MATCHES "LINK_LIBRARIES")
        foreach(link ${value})
          if(NOT link MATCHES "[$<>]")
            list(APPEND pending ${link})
          endif()
        endforeach()
      elseif(value MATCHES "_(XOPEN|DEFAULT|POSIX|BSD)_SOURCE")
        set(found TRUE)
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tessaly_use_pch(<target> <host prefix>): <target> compiles with the host's precompiled header,
# the one without the view toolkit when the target says so.
function(tessaly_use_pch target prefix)
  get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  tessaly_changes_feature_macros(${target} changes)
  if(reuse OR own OR changes)
    return()
  endif()
  get_target_property(views ${target} TESSALY_PCH_VIEWS)
  if(views STREQUAL "views-NOTFOUND" OR views)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${prefix})
  else()
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${prefix}_noviews)
  endif()
endfunction()

# Called once every target exists: the libraries of platform/ and src/ (the subsystems as they
# come and go, picked up by the folder globs) and every test program get their precompiled header.
function(tessaly_assign_pch)
  if(NOT TESSALY_PCH)
    return()
  endif()
  tessaly_pch_hosts(PREFIX tessaly_library_pch KIND library HEADERS ${TESSALY_PCH_HEADERS})
  foreach(top platform src)
    file(GLOB children LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${top}/*)
    foreach(child ${children})
      if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
        tessaly_library_targets(${child} libraries)
        foreach(library ${libraries})
          tessaly_use_pch(${library} tessaly_library_pch)
        endforeach()
      endif()
    endforeach()
  endforeach()
  get_property(test_programs GLOBAL PROPERTY TESSALY_TEST_PROGRAMS)
  # Test programs linking another tree's objects compile nothing of their own. Their header holds
  # the JSON library too: half the test batches read it through the local server's fixtures, and it
  # was a third of the time of such a batch.
  if(test_programs AND NOT TESSALY_TEST_OBJECTS_FROM)
    tessaly_pch_hosts(PREFIX tessaly_test_pch KIND executable
      HEADERS <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> ${TESSALY_PCH_HEADERS}
      LIBS GTest::gtest GTest::gmock)
    tessaly_test_flags(tessaly_test_pch)
    tessaly_test_flags(tessaly_test_pch_noviews)
    foreach(program ${test_programs})
      tessaly_use_pch(${program} tessaly_test_pch)
    endforeach()
  endif()
endfunction()
