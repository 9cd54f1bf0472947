# The terrain data under libFuzzer, included from
# tests/Runtime/Terrain/CMakeLists.txt. Built by orrex_add_fuzzer (README.md):
# the terrain and heightmap libraries are instrumented; the rest of the
# engine comes from the main build's libraries.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

add_executable(MakeTerrainDataSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeTerrainDataSeeds.cpp)
target_include_directories(MakeTerrainDataSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MakeTerrainDataSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeTerrainDataSeeds PRIVATE orrex_EngineStartup orrex_ClassRegistry orrex_Terrain)
set_target_properties(MakeTerrainDataSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(terrain_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/terrain-seeds)
set(terrain_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/terrain-corpus)
add_test(NAME TerrainDataReadFuzzSeeds COMMAND MakeTerrainDataSeeds ${terrain_seeds} ${terrain_corpus})
orrex_add_fuzzer(TerrainDataReadFuzz LABEL Terrain
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/TerrainDataReadFuzzer.cpp
  INSTRUMENT orrex_Terrain orrex_Heightmap
  LIBS orrex_EngineStartup orrex_ClassRegistry
  INCLUDES ${CMAKE_SOURCE_DIR}/tests
  INPUT_TIMEOUT 60
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/terrain- INPUTS ${terrain_corpus} ${terrain_seeds}
  FIXTURE TerrainDataReadFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(TerrainDataReadFuzzSeeds PROPERTIES LABELS Terrain FIXTURES_SETUP TerrainDataReadFuzzCorpus)
