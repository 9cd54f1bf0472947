# The terrain data under libFuzzer, included from
# tests/Runtime/Terrain/CMakeLists.txt. As with the serialized-file fuzzer
# (README.md), the terrain and heightmap libraries' sources are compiled with
# clang, coverage, AddressSanitizer and UndefinedBehaviorSanitizer through
# the launcher; the rest of the engine comes from the main build's libraries.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Terrain data fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzedSources.cmake)
orrex_fuzzed_sources(terrain_fuzzed_sources orrex_Terrain orrex_Heightmap)

add_executable(TerrainDataReadFuzzer ${CMAKE_SOURCE_DIR}/tests/fuzz/TerrainDataReadFuzzer.cpp
                                     ${terrain_fuzzed_sources})
target_include_directories(TerrainDataReadFuzzer PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(TerrainDataReadFuzzer PRIVATE ${ORREX_WARNINGS})
# The terrain libraries' own symbols resolve to the instrumented objects
# above, so no member of orrex_Terrain or orrex_Heightmap is linked.
target_link_libraries(TerrainDataReadFuzzer PRIVATE orrex_EngineStartup orrex_ClassRegistry)
set_target_properties(TerrainDataReadFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

add_executable(MakeTerrainDataSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeTerrainDataSeeds.cpp)
target_include_directories(MakeTerrainDataSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MakeTerrainDataSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeTerrainDataSeeds PRIVATE orrex_EngineStartup orrex_ClassRegistry orrex_Terrain)
set_target_properties(MakeTerrainDataSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(terrain_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/terrain-seeds)
set(terrain_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/terrain-corpus)
add_test(NAME TerrainDataReadFuzzSeeds COMMAND MakeTerrainDataSeeds ${terrain_seeds} ${terrain_corpus})
add_test(NAME TerrainDataReadFuzz
  COMMAND TerrainDataReadFuzzer -max_total_time=20 -timeout=60 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/terrain- ${terrain_corpus} ${terrain_seeds})
set_tests_properties(TerrainDataReadFuzzSeeds PROPERTIES LABELS Terrain FIXTURES_SETUP TerrainDataReadFuzzCorpus)
set_tests_properties(TerrainDataReadFuzz PROPERTIES LABELS Terrain
                     FIXTURES_REQUIRED TerrainDataReadFuzzCorpus TIMEOUT 120)
