# The navigation tile-data loader and the queries over what it loads, under
# libFuzzer; included from tests/External/Detour/CMakeLists.txt. Built
# by orrex_add_fuzzer (README.md): the navigation library is instrumented; the
# rest of the engine comes from the main build.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

add_executable(MakeNavMeshTileDataFuzzSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeNavMeshTileDataFuzzSeeds.cpp)
target_include_directories(MakeNavMeshTileDataFuzzSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MakeNavMeshTileDataFuzzSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeNavMeshTileDataFuzzSeeds PRIVATE orrex_NavMeshSoupBuilder)
set_target_properties(MakeNavMeshTileDataFuzzSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds: the navigation tests' soups, built into blobs; the corpus starts
# empty each run.
set(navmesh_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/navmesh-seeds)
set(navmesh_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/navmesh-corpus)
add_test(NAME NavMeshTileDataFuzzSeeds
  COMMAND MakeNavMeshTileDataFuzzSeeds ${CMAKE_SOURCE_DIR}/tests/External/Detour/soups ${navmesh_seeds} ${navmesh_corpus})
orrex_add_fuzzer(NavMeshTileDataFuzz LABEL NavMesh
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/NavMeshTileDataFuzzer.cpp
  INSTRUMENT orrex_Detour
  LIBS orrex_Core
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/navmesh- INPUTS ${navmesh_corpus} ${navmesh_seeds}
  FIXTURE NavMeshTileDataFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(NavMeshTileDataFuzzSeeds PROPERTIES LABELS NavMesh FIXTURES_SETUP NavMeshTileDataFuzzCorpus)
