# The shader-language parser under libFuzzer, included from
# tests/External/shaderlang/CMakeLists.txt. Built by orrex_add_fuzzer
# (README.md): the parser's library (the generated scanner and grammar among
# its sources) is instrumented and the JSON printer compiled in; the rest of
# the engine comes from the main build's libraries.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()
find_package(nlohmann_json 3 REQUIRED)

# Seeds: the parser's golden corpus, copied fresh; the fuzzing corpus
# starts empty each run.
set(shader_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/shader-seeds)
set(shader_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/shader-corpus)
add_test(NAME ShaderParserFuzzSeeds
  COMMAND sh -c "rm -rf '${shader_seeds}' '${shader_corpus}' && mkdir -p '${shader_seeds}' '${shader_corpus}' && cp '${CMAKE_SOURCE_DIR}'/tests/External/shaderlang/corpus/*.shader '${shader_seeds}'")
orrex_add_fuzzer(ShaderParserFuzz LABEL Shaders
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/ShaderParserFuzzer.cpp ${CMAKE_SOURCE_DIR}/tools/data-builder/ShaderParseJSON.cpp
  INSTRUMENT orrex_ShaderLang
  LIBS orrex_Shaders orrex_GfxDevice orrex_Math orrex_Core nlohmann_json::nlohmann_json
  INCLUDES ${CMAKE_BINARY_DIR}/External/shaderlang
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/shader- INPUTS ${shader_corpus} ${shader_seeds}
  FIXTURE ShaderParserFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
# The harness includes the generated grammar's header.
add_dependencies(ShaderParserFuzzer orrex_ShaderLang)
set_tests_properties(ShaderParserFuzzSeeds PROPERTIES LABELS Shaders FIXTURES_SETUP ShaderParserFuzzCorpus)
