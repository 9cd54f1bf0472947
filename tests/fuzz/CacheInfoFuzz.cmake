# The download cache's info readers and the address splitter under
# libFuzzer; included from tests/Runtime/Misc/CMakeLists.txt. Built like the
# serialized-file fuzzer (README.md): the two sources under test compiled with
# clang, coverage and the sanitizers through the launcher.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Cache info fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

add_executable(CacheInfoFuzzer
  ${CMAKE_SOURCE_DIR}/tests/fuzz/CacheInfoFuzzer.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Misc/DownloadCacheInfo.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Misc/URLCredentials.cpp
)
target_include_directories(CacheInfoFuzzer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(CacheInfoFuzzer PRIVATE ${ORREX_WARNINGS})
target_link_libraries(CacheInfoFuzzer PRIVATE orrex_PlatformCommonCrypto orrex_Utilities orrex_Threads orrex_Allocator)
set_target_properties(CacheInfoFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# Seeds: the text files beside this script; the corpus starts empty each run.
set(cache_info_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/cache-info-corpus)
add_test(NAME CacheInfoFuzzCorpus
  COMMAND sh -c "rm -rf '${cache_info_corpus}' && mkdir -p '${cache_info_corpus}'")
add_test(NAME CacheInfoFuzz
  COMMAND CacheInfoFuzzer -max_total_time=20 -timeout=10 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/cache-info- ${cache_info_corpus}
          ${CMAKE_SOURCE_DIR}/tests/fuzz/cache-info-seeds)
set_tests_properties(CacheInfoFuzzCorpus PROPERTIES LABELS Misc FIXTURES_SETUP CacheInfoFuzzCorpus)
set_tests_properties(CacheInfoFuzz PROPERTIES LABELS Misc FIXTURES_REQUIRED CacheInfoFuzzCorpus TIMEOUT 120)
