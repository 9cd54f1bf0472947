# The mesh reader under libFuzzer, included from
# tests/Runtime/Mesh/CMakeLists.txt. Built by orrex_add_fuzzer
# (README.md): the mesh library is instrumented; the rest of the engine comes
# from the main build's libraries.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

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
orrex_add_fuzzer(MeshReadFuzz LABEL Mesh
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/MeshReadFuzzer.cpp
  INSTRUMENT orrex_Mesh
  LIBS orrex_ClassRegistry
  INCLUDES ${CMAKE_SOURCE_DIR}/tests
  INPUT_TIMEOUT 60
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/mesh- INPUTS ${mesh_corpus} ${mesh_seeds}
  FIXTURE MeshReadFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(MeshReadFuzzSeeds PROPERTIES LABELS Mesh FIXTURES_SETUP MeshReadFuzzCorpus)
