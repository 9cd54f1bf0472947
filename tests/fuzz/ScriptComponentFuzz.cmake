# The script component records under libFuzzer, included from
# tests/Runtime/Mono/CMakeLists.txt. As with the serialized-file fuzzer
# (README.md), the scripting host's and the reader's sources are compiled with
# clang, coverage, AddressSanitizer and UndefinedBehaviorSanitizer through the
# launcher; the rest of the engine comes from the main build's libraries.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Script component fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

set(script_fuzzed_sources)
foreach(library orrex_Mono orrex_Serialize orrex_SerializeTransfer)
  get_target_property(sources ${library} SOURCES)
  get_target_property(folder ${library} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE ${source})
      list(APPEND script_fuzzed_sources ${source})
    else()
      list(APPEND script_fuzzed_sources ${folder}/${source})
    endif()
  endforeach()
endforeach()

set(script_fuzz_definitions
  ORREX_MANAGED_BUILD_DIR="${ORREX_MANAGED_OUTPUT_DIR}"
  ORREX_SCRIPT_FIXTURES_DIR="${CMAKE_CURRENT_BINARY_DIR}"
  ORREX_MONO_CLASS_LIBRARY_DIR="${ORREX_MONO_LIBDIR}/mono/4.5")

add_executable(ScriptComponentFuzzer
  ${CMAKE_SOURCE_DIR}/tests/fuzz/ScriptComponentFuzzer.cpp
  ${CMAKE_SOURCE_DIR}/tests/fuzz/ScriptComponentFuzzContext.cpp
  ${script_fuzzed_sources})
target_include_directories(ScriptComponentFuzzer PRIVATE ${CMAKE_SOURCE_DIR}
  $<TARGET_PROPERTY:orrex_Mono,INCLUDE_DIRECTORIES>)
target_compile_definitions(ScriptComponentFuzzer PRIVATE ${script_fuzz_definitions}
  $<TARGET_PROPERTY:orrex_Mono,COMPILE_DEFINITIONS>)
target_compile_options(ScriptComponentFuzzer PRIVATE ${ORREX_WARNINGS})
# The host's and reader's own symbols resolve to the instrumented objects
# above, so no member of their libraries is linked.
target_link_libraries(ScriptComponentFuzzer PRIVATE orrex_Player orrex_Scripting)
set_target_properties(ScriptComponentFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
add_dependencies(ScriptComponentFuzzer managed_OrrexScriptFixtures managed_OrrexEngine)

add_executable(MakeScriptComponentSeeds
  ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeScriptComponentSeeds.cpp
  ${CMAKE_SOURCE_DIR}/tests/fuzz/ScriptComponentFuzzContext.cpp)
target_include_directories(MakeScriptComponentSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(MakeScriptComponentSeeds PRIVATE ${script_fuzz_definitions})
target_compile_options(MakeScriptComponentSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeScriptComponentSeeds PRIVATE orrex_Player orrex_Scripting)
set_target_properties(MakeScriptComponentSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
add_dependencies(MakeScriptComponentSeeds managed_OrrexScriptFixtures managed_OrrexEngine)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(script_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/script-seeds)
set(script_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/script-corpus)
add_test(NAME ScriptComponentFuzzSeeds COMMAND MakeScriptComponentSeeds ${script_seeds} ${script_corpus})
add_test(NAME ScriptComponentFuzz
  COMMAND ScriptComponentFuzzer -max_total_time=20 -timeout=10 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/script- ${script_corpus} ${script_seeds})
set_tests_properties(ScriptComponentFuzzSeeds PROPERTIES LABELS Mono FIXTURES_SETUP ScriptComponentFuzzCorpus)
set_tests_properties(ScriptComponentFuzz PROPERTIES LABELS Mono FIXTURES_REQUIRED ScriptComponentFuzzCorpus TIMEOUT 120)
orrex_set_test_environment(ScriptComponentFuzzSeeds)
orrex_set_test_environment(ScriptComponentFuzz)
