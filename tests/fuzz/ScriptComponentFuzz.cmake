# The script component records under libFuzzer, included from
# tests/Runtime/Mono/CMakeLists.txt. Built by orrex_add_fuzzer (README.md):
# the scripting host's and the reader's libraries are instrumented; the rest
# of the engine comes from the main build's libraries.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

orrex_test_path_value(managed_build_dir "${ORREX_MANAGED_OUTPUT_DIR}")
orrex_test_path_value(script_fixtures_dir "${CMAKE_CURRENT_BINARY_DIR}")
set(script_fuzz_definitions
  ORREX_MANAGED_BUILD_DIR="${managed_build_dir}"
  ORREX_SCRIPT_FIXTURES_DIR="${script_fixtures_dir}"
  ORREX_MONO_CLASS_LIBRARY_DIR="${ORREX_MONO_LIBDIR}/mono/4.5")

add_executable(MakeScriptComponentSeeds
  ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeScriptComponentSeeds.cpp
  ${CMAKE_SOURCE_DIR}/tests/fuzz/ScriptComponentFuzzContext.cpp)
target_include_directories(MakeScriptComponentSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(MakeScriptComponentSeeds PRIVATE ${script_fuzz_definitions})
target_compile_options(MakeScriptComponentSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeScriptComponentSeeds PRIVATE orrex_Player orrex_Scripting orrex_Export orrex_ClassRegistry
  orrex_TestPaths)
set_target_properties(MakeScriptComponentSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
add_dependencies(MakeScriptComponentSeeds managed_OrrexScriptFixtures managed_OrrexEngine)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(script_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/script-seeds)
set(script_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/script-corpus)
add_test(NAME ScriptComponentFuzzSeeds COMMAND MakeScriptComponentSeeds ${script_seeds} ${script_corpus})
orrex_add_fuzzer(ScriptComponentFuzz LABEL Mono
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/ScriptComponentFuzzer.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/ScriptComponentFuzzContext.cpp
          ${CMAKE_SOURCE_DIR}/tests/Support/TestPaths.cpp
  INSTRUMENT orrex_Mono orrex_Serialize orrex_SerializeTransfer
  INCLUDES ${CMAKE_SOURCE_DIR}/tests
  LIBS orrex_Player orrex_Scripting orrex_Export orrex_ClassRegistry
  DEFINITIONS ${script_fuzz_definitions}
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/script- INPUTS ${script_corpus} ${script_seeds}
  FIXTURE ScriptComponentFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
add_dependencies(ScriptComponentFuzzer managed_OrrexScriptFixtures managed_OrrexEngine)
set_tests_properties(ScriptComponentFuzzSeeds PROPERTIES LABELS Mono FIXTURES_SETUP ScriptComponentFuzzCorpus)
orrex_set_test_environment(ScriptComponentFuzzSeeds)
orrex_set_test_environment(ScriptComponentFuzz)
