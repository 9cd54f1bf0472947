# The mesh reader under libFuzzer, included from
# tests/Runtime/Filters/Mesh/CMakeLists.txt. As with the serialized-file
# fuzzer (README.md), the mesh library's sources are compiled with clang,
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer through the
# launcher; the rest of the engine comes from the main build's libraries.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Mesh read fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzedSources.cmake)
orrex_fuzzed_sources(fuzzed_sources orrex_Mesh)

add_executable(MeshReadFuzzer ${CMAKE_SOURCE_DIR}/tests/fuzz/MeshReadFuzzer.cpp ${fuzzed_sources})
target_include_directories(MeshReadFuzzer PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(MeshReadFuzzer PRIVATE ${ORREX_WARNINGS})
# The mesh's own symbols resolve to the instrumented objects above, so no
# member of orrex_Mesh is linked.
target_link_libraries(MeshReadFuzzer PRIVATE orrex_ClassRegistry)
set_target_properties(MeshReadFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

add_executable(MakeMeshReadSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeMeshReadSeeds.cpp)
target_include_directories(MakeMeshReadSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MakeMeshReadSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeMeshReadSeeds PRIVATE orrex_ClassRegistry orrex_Mesh)
set_target_properties(MakeMeshReadSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(mesh_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/mesh-seeds)
set(mesh_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/mesh-corpus)
add_test(NAME MeshReadFuzzSeeds COMMAND MakeMeshReadSeeds ${mesh_seeds} ${mesh_corpus})
# A constant packed vector (bit width 0) may legally claim millions of
# items; expanding one takes seconds under the sanitizers on a busy
# machine, so the per-input limit leaves room for it.
add_test(NAME MeshReadFuzz
  COMMAND MeshReadFuzzer -max_total_time=20 -timeout=60 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/mesh- ${mesh_corpus} ${mesh_seeds})
set_tests_properties(MeshReadFuzzSeeds PROPERTIES LABELS Mesh FIXTURES_SETUP MeshReadFuzzCorpus)
set_tests_properties(MeshReadFuzz PROPERTIES LABELS Mesh FIXTURES_REQUIRED MeshReadFuzzCorpus TIMEOUT 120)
