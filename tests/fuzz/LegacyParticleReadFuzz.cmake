# The legacy particle components and the lens-flare asset under libFuzzer, included from
# tests/Runtime/Particles/CMakeLists.txt. Built by orrex_add_fuzzer
# (README.md): the legacy particle library and the camera library (with the
# flares) are instrumented; the rest of the engine comes from the main
# build's libraries.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

add_executable(MakeLegacyParticleSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeLegacyParticleSeeds.cpp)
target_include_directories(MakeLegacyParticleSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MakeLegacyParticleSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeLegacyParticleSeeds PRIVATE orrex_EngineStartup orrex_ClassRegistry orrex_Particles
                      orrex_Camera)
set_target_properties(MakeLegacyParticleSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(legacy_particle_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/legacy-particle-seeds)
set(legacy_particle_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/legacy-particle-corpus)
add_test(NAME LegacyParticleReadFuzzSeeds
  COMMAND MakeLegacyParticleSeeds ${legacy_particle_seeds} ${legacy_particle_corpus})
orrex_add_fuzzer(LegacyParticleReadFuzz LABEL Particles
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/LegacyParticleReadFuzzer.cpp
  INSTRUMENT orrex_Particles orrex_Camera
  LIBS orrex_EngineStartup orrex_ClassRegistry
  INCLUDES ${CMAKE_SOURCE_DIR}/tests
  INPUT_TIMEOUT 60
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/legacy-particle- INPUTS ${legacy_particle_corpus} ${legacy_particle_seeds}
  FIXTURE LegacyParticleReadFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(LegacyParticleReadFuzzSeeds PROPERTIES LABELS Particles
                     FIXTURES_SETUP LegacyParticleReadFuzzCorpus)
