# The navigation tile-data loader and the queries over what it loads, under
# libFuzzer; included from tests/External/Recast/Detour/CMakeLists.txt. As
# with the serialized-file fuzzer (README.md), the navigation sources are
# compiled with clang, coverage, AddressSanitizer and UndefinedBehaviorSanitizer
# through the launcher; the rest of the engine comes from the main build.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Navigation tile-data fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzedSources.cmake)
orrex_fuzzed_sources(navmesh_fuzzed_sources orrex_Detour)

add_executable(NavMeshTileDataFuzzer
  ${CMAKE_SOURCE_DIR}/tests/fuzz/NavMeshTileDataFuzzer.cpp
  ${navmesh_fuzzed_sources}
)
target_include_directories(NavMeshTileDataFuzzer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(NavMeshTileDataFuzzer PRIVATE ${ORREX_WARNINGS})
target_link_libraries(NavMeshTileDataFuzzer PRIVATE orrex_Allocator orrex_Utilities)
set_target_properties(NavMeshTileDataFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

add_executable(MakeNavMeshTileDataFuzzSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeNavMeshTileDataFuzzSeeds.cpp)
target_include_directories(MakeNavMeshTileDataFuzzSeeds PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools/orrex-data)
target_compile_options(MakeNavMeshTileDataFuzzSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeNavMeshTileDataFuzzSeeds PRIVATE orrex_NavMeshSoupBuilder)
set_target_properties(MakeNavMeshTileDataFuzzSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds: the navigation tests' soups, built into blobs; the corpus starts
# empty each run.
set(navmesh_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/navmesh-seeds)
set(navmesh_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/navmesh-corpus)
add_test(NAME NavMeshTileDataFuzzSeeds
  COMMAND MakeNavMeshTileDataFuzzSeeds ${CMAKE_SOURCE_DIR}/tests/External/Recast/Detour/soups ${navmesh_seeds} ${navmesh_corpus})
add_test(NAME NavMeshTileDataFuzz
  COMMAND NavMeshTileDataFuzzer -max_total_time=20 -timeout=10 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/navmesh- ${navmesh_corpus} ${navmesh_seeds})
set_tests_properties(NavMeshTileDataFuzzSeeds PROPERTIES LABELS NavMesh FIXTURES_SETUP NavMeshTileDataFuzzCorpus)
set_tests_properties(NavMeshTileDataFuzz PROPERTIES LABELS NavMesh FIXTURES_REQUIRED NavMeshTileDataFuzzCorpus TIMEOUT 120)
