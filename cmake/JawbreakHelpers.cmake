# Shared build settings for every Jawbreak target.

add_library(jb_options INTERFACE)
target_compile_options(jb_options INTERFACE -Wall -Wextra -Wpedantic
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>
  -Wno-missing-field-initializers)
# Locals shadowing locals; clang spells the closest check differently (it has no =local form).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(jb_options INTERFACE -Wshadow=local)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(jb_options INTERFACE -Wshadow-uncaptured-local)
endif()
# g++ 12 reports false -Wrestrict overlaps inside std::string concatenation (a known compiler
# bug fixed in later releases); the warning is off for that compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(jb_options INTERFACE -Wno-restrict)
endif()
target_include_directories(jb_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(jb_options INTERFACE GLM_FORCE_XYZW_ONLY
  JB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The web build (Emscripten): JB_PLATFORM_WEB is the one switch the sources test (CMake files
# test EMSCRIPTEN). A module with a browser variant keeps it next to the native one, behind that
# switch (e.g. an HTTP layer over the browser's fetch instead of libcurl). C++ exceptions are off
# by default there; the game relies on them being caught.
if(EMSCRIPTEN)
  target_compile_definitions(jb_options INTERFACE JB_PLATFORM_WEB=1)
  # EM_ASM blocks name their arguments $0, $1, ...
  target_compile_options(jb_options INTERFACE -fexceptions -Wno-dollar-in-identifier-extension)
  target_link_options(jb_options INTERFACE -fexceptions -sALLOW_MEMORY_GROWTH=1
    "-sEXPORTED_FUNCTIONS=_main,_htons,_ntohs")
endif()
# jb_node_program(TARGET): a web-build program run under Node (tests, the headless runner) with
# the host's file system as its own.
function(jb_node_program target)
  if(EMSCRIPTEN)
    target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  endif()
endfunction()
if(JB_SANITIZE)
  target_compile_options(jb_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(jb_options INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14's function-type check cannot compile coroutines ("Cannot represent a difference
    # across sections"); the other undefined-behaviour checks stay.
    target_compile_options(jb_options INTERFACE -fno-sanitize=function)
  endif()
endif()

# jb_module(NAME SOURCES... DEPS ...): a static library for one module.
function(jb_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_link_libraries(${name} PUBLIC jb_options ${M_DEPS})
endfunction()

# jb_test(NAME SOURCES... DEPS ...): a GoogleTest executable registered with CTest.
function(jb_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE jb_options ${T_DEPS} GTest::gtest GTest::gtest_main
    GTest::gmock)
  jb_node_program(${name})
  if(EMSCRIPTEN)
    # Test programs are linked without Binaryen's whole-program optimisation (the code itself is
    # compiled as optimised as the site's): it took most of the web build's time, for programs
    # that each run for seconds.
    target_link_options(${name} PRIVATE -O0)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "JB_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# jb_bench(NAME SOURCES... DEPS ...): a Google Benchmark executable (not run by CTest).
function(jb_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE jb_options ${B_DEPS} benchmark::benchmark)
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, in the given
# order first, then the rest alphabetically.
# JB_SKIP_DIRS: folder names to leave out (a developer's partial build while a module is being
# written); empty in normal builds.
set(JB_SKIP_DIRS "" CACHE STRING "Module folders to leave out of this build tree")

function(jb_add_subdirs)
  set(seen ${JB_SKIP_DIRS})
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
      list(APPEND seen ${d})
    endif()
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(d ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${d} AND EXISTS
       ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      list(FIND seen ${d} idx)
      if(idx EQUAL -1)
        add_subdirectory(${d})
      endif()
    endif()
  endforeach()
endfunction()
