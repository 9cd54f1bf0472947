# The particle system and its renderer under libFuzzer, included from
# tests/Runtime/ParticleSystem/CMakeLists.txt. Built by
# orrex_add_fuzzer (README.md): the particle library is instrumented; the
# rest of the engine comes from the main build's libraries.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

add_executable(MakeParticleSystemSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeParticleSystemSeeds.cpp)
target_include_directories(MakeParticleSystemSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MakeParticleSystemSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeParticleSystemSeeds PRIVATE orrex_EngineStartup orrex_ClassRegistry orrex_ParticleSystem)
set_target_properties(MakeParticleSystemSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(particle_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/particle-seeds)
set(particle_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/particle-corpus)
add_test(NAME ParticleSystemReadFuzzSeeds COMMAND MakeParticleSystemSeeds ${particle_seeds} ${particle_corpus})
orrex_add_fuzzer(ParticleSystemReadFuzz LABEL ParticleSystem
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/ParticleSystemReadFuzzer.cpp
  INSTRUMENT orrex_ParticleSystem
  LIBS orrex_EngineStartup orrex_ClassRegistry
  INCLUDES ${CMAKE_SOURCE_DIR}/tests
  INPUT_TIMEOUT 60
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/particle- INPUTS ${particle_corpus} ${particle_seeds}
  FIXTURE ParticleSystemReadFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(ParticleSystemReadFuzzSeeds PROPERTIES LABELS ParticleSystem
                     FIXTURES_SETUP ParticleSystemReadFuzzCorpus)
