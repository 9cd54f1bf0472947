# The particle system and its renderer under libFuzzer, included from
# tests/Runtime/Graphics/ParticleSystem/CMakeLists.txt. As with the
# serialized-file fuzzer (README.md), the particle library's sources are
# compiled with clang, coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer through the launcher; the rest of the engine
# comes from the main build's libraries.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Particle system fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzedSources.cmake)
orrex_fuzzed_sources(particle_fuzzed_sources orrex_ParticleSystem)

add_executable(ParticleSystemReadFuzzer ${CMAKE_SOURCE_DIR}/tests/fuzz/ParticleSystemReadFuzzer.cpp
                                        ${particle_fuzzed_sources})
target_include_directories(ParticleSystemReadFuzzer PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(ParticleSystemReadFuzzer PRIVATE ${ORREX_WARNINGS})
# The particle library's own symbols resolve to the instrumented objects
# above, so no member of orrex_ParticleSystem is linked.
target_link_libraries(ParticleSystemReadFuzzer PRIVATE orrex_EngineStartup orrex_ClassRegistry)
set_target_properties(ParticleSystemReadFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

add_executable(MakeParticleSystemSeeds ${CMAKE_SOURCE_DIR}/tests/fuzz/MakeParticleSystemSeeds.cpp)
target_include_directories(MakeParticleSystemSeeds PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MakeParticleSystemSeeds PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MakeParticleSystemSeeds PRIVATE orrex_EngineStartup orrex_ClassRegistry orrex_ParticleSystem)
set_target_properties(MakeParticleSystemSeeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds written by the engine's writer; the fuzzing corpus starts empty each run.
set(particle_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/particle-seeds)
set(particle_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/particle-corpus)
add_test(NAME ParticleSystemReadFuzzSeeds COMMAND MakeParticleSystemSeeds ${particle_seeds} ${particle_corpus})
add_test(NAME ParticleSystemReadFuzz
  COMMAND ParticleSystemReadFuzzer -max_total_time=20 -timeout=60 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/particle- ${particle_corpus} ${particle_seeds})
set_tests_properties(ParticleSystemReadFuzzSeeds PROPERTIES LABELS ParticleSystem
                     FIXTURES_SETUP ParticleSystemReadFuzzCorpus)
set_tests_properties(ParticleSystemReadFuzz PROPERTIES LABELS ParticleSystem
                     FIXTURES_REQUIRED ParticleSystemReadFuzzCorpus TIMEOUT 120)
