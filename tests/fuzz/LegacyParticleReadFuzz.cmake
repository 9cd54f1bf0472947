# The legacy particle components under libFuzzer, included from
# tests/Runtime/Filters/Particles/CMakeLists.txt. As with the particle
# system fuzzer, the library's sources are compiled with clang, coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer through the launcher; the
# rest of the engine comes from the main build's libraries.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Legacy particle fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzedSources.cmake)
orrex_fuzzed_sources(legacy_particle_fuzzed_sources orrex_Particles)

add_executable(LegacyParticleReadFuzzer ${CMAKE_SOURCE_DIR}/tests/fuzz/LegacyParticleReadFuzzer.cpp
                                        ${legacy_particle_fuzzed_sources})
target_include_directories(LegacyParticleReadFuzzer PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(LegacyParticleReadFuzzer PRIVATE ${ORREX_WARNINGS})
target_link_libraries(LegacyParticleReadFuzzer PRIVATE orrex_EngineStartup orrex_ClassRegistry)
set_target_properties(LegacyParticleReadFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

add_executable(MakeLegacyParticleSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeLegacyParticleSeeds.cpp)
target_include_directories(MakeLegacyParticleSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MakeLegacyParticleSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeLegacyParticleSeeds PRIVATE orrex_EngineStartup orrex_ClassRegistry orrex_Particles)
set_target_properties(MakeLegacyParticleSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(legacy_particle_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/legacy-particle-seeds)
set(legacy_particle_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/legacy-particle-corpus)
add_test(NAME LegacyParticleReadFuzzSeeds
  COMMAND MakeLegacyParticleSeeds ${legacy_particle_seeds} ${legacy_particle_corpus})
add_test(NAME LegacyParticleReadFuzz
  COMMAND LegacyParticleReadFuzzer -max_total_time=20 -timeout=60 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/legacy-particle- ${legacy_particle_corpus}
          ${legacy_particle_seeds})
set_tests_properties(LegacyParticleReadFuzzSeeds PROPERTIES LABELS Particles
                     FIXTURES_SETUP LegacyParticleReadFuzzCorpus)
set_tests_properties(LegacyParticleReadFuzz PROPERTIES LABELS Particles
                     FIXTURES_REQUIRED LegacyParticleReadFuzzCorpus TIMEOUT 120)
