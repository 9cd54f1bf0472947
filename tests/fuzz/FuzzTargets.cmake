# The libFuzzer targets' shared build (README.md). Include this file, leave
# when ORREX_FUZZING is off, then add each fuzzer with one call:
#
#   include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
#   if(NOT ORREX_FUZZING)
#     return()
#   endif()
#   orrex_add_fuzzer(MeshReadFuzz LABEL Mesh
#     SOURCES MeshReadFuzzer.cpp            # the harness and files of its own
#     INSTRUMENT orrex_Mesh                 # engine libraries under test
#     LIBS orrex_ClassRegistry              # the rest, from the main build
#     INPUTS ${corpus} ${seeds} ARTIFACTS ${prefix} FIXTURE MeshReadFuzzCorpus)
#
# Each library named under INSTRUMENT is compiled once, with clang, coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer, into an object library
# (<library>_fuzz) that every fuzzer naming it links whole; the library
# itself comes after those objects on the link line for what they call, and
# none of its own members is taken. No second configure.
include(${CMAKE_CURRENT_LIST_DIR}/FuzzedSources.cmake)

find_program(ORREX_CLANGXX clang++)
if(ORREX_CLANGXX AND NOT ORREX_SANITIZE AND NOT ORREX_TSAN)
  set(ORREX_FUZZING ON)
else()
  set(ORREX_FUZZING OFF)
  get_property(told GLOBAL PROPERTY ORREX_FUZZING_TOLD)
  if(NOT told)
    set_property(GLOBAL PROPERTY ORREX_FUZZING_TOLD ON)
    message(STATUS "Fuzz targets left out (need clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  endif()
endif()
set(ORREX_FUZZ_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/clang-fuzz-launcher.sh)

# orrex_instrumented_library(OUT LIBRARY): the instrumented object library of
# LIBRARY, made on first use; its sources take LIBRARY's own include
# directories, definitions and options.
function(orrex_instrumented_library out library)
  set(target ${library}_fuzz)
  if(NOT TARGET ${target})
    orrex_fuzzed_sources(sources ${library})
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>)
    target_link_libraries(${target} INTERFACE ${library})
    set_target_properties(${target} PROPERTIES RULE_LAUNCH_COMPILE "sh ${ORREX_FUZZ_LAUNCHER} compile")
    # Sources the library's build generates (a scanner, a grammar) come first.
    foreach(source IN LISTS sources)
      if(source MATCHES "^${CMAKE_BINARY_DIR}/")
        set_source_files_properties(${source} PROPERTIES GENERATED TRUE)
        add_dependencies(${target} ${library})
        break()
      endif()
    endforeach()
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# orrex_add_fuzzer(Name LABEL label SOURCES file... [INSTRUMENT library...]
#                  [LIBS library...] [INCLUDES dir...] [DEFINITIONS def...]
#                  [SECONDS s] [INPUT_TIMEOUT s] [OPTIONS option...]
#                  ARTIFACTS prefix [INPUTS folder...] [FIXTURE name]
#                  [OUTPUT_DIRECTORY dir])
# The executable <Name>er, built from SOURCES under the launcher and linked
# with the instrumented INSTRUMENT libraries, then LIBS; and the CTest test
# <Name>, which fuzzes for SECONDS (20) from INPUTS with a per-input limit of
# INPUT_TIMEOUT (10) and keeps what fails under ARTIFACTS; with
# ORREX_FUZZ_TIMED off it only runs INPUTS once each.
function(orrex_add_fuzzer name)
  cmake_parse_arguments(ARG "" "LABEL;SECONDS;INPUT_TIMEOUT;ARTIFACTS;FIXTURE;OUTPUT_DIRECTORY"
                        "SOURCES;INSTRUMENT;LIBS;INCLUDES;DEFINITIONS;OPTIONS;INPUTS" ${ARGN})
  if(NOT ARG_LABEL OR NOT ARG_SOURCES OR NOT ARG_ARTIFACTS)
    message(FATAL_ERROR "orrex_add_fuzzer(${name}): LABEL, SOURCES and ARTIFACTS are required")
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  if(NOT ARG_INPUT_TIMEOUT)
    set(ARG_INPUT_TIMEOUT 10)
  endif()
  set(target ${name}er)
  set(instrumented)
  foreach(library IN LISTS ARG_INSTRUMENT)
    orrex_instrumented_library(objects ${library})
    list(APPEND instrumented ${objects})
  endforeach()

  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${ARG_INCLUDES})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${ORREX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${instrumented} ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    RULE_LAUNCH_COMPILE "sh ${ORREX_FUZZ_LAUNCHER} compile"
    RULE_LAUNCH_LINK "sh ${ORREX_FUZZ_LAUNCHER} link")
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()

  # Without the timed runs (a developer's suite), each input of the corpus
  # and the seeds is run once, so a known crash still fails the test.
  if(ORREX_FUZZ_TIMED)
    set(length -max_total_time=${ARG_SECONDS})
  else()
    set(length -runs=0)
  endif()
  add_test(NAME ${name}
    COMMAND ${target} ${length} -timeout=${ARG_INPUT_TIMEOUT} ${ARG_OPTIONS}
            -print_final_stats=1 -artifact_prefix=${ARG_ARTIFACTS} ${ARG_INPUTS})
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120)
  if(ARG_FIXTURE)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${ARG_FIXTURE})
  endif()
endfunction()
