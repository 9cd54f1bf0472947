# The download cache's info readers and the address splitter under
# libFuzzer; included from tests/Runtime/Settings/CMakeLists.txt. Built by
# orrex_add_fuzzer (README.md), with the two sources under test compiled in.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

# Seeds: the text files beside this script; the corpus starts empty each run.
set(cache_info_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/cache-info-corpus)
add_test(NAME CacheInfoFuzzCorpus
  COMMAND sh -c "rm -rf '${cache_info_corpus}' && mkdir -p '${cache_info_corpus}'")
orrex_add_fuzzer(CacheInfoFuzz LABEL Misc
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/CacheInfoFuzzer.cpp ${CMAKE_SOURCE_DIR}/Runtime/Settings/DownloadCacheInfo.cpp
          ${CMAKE_SOURCE_DIR}/Runtime/Settings/URLCredentials.cpp
  LIBS orrex_PlatformCommonCrypto orrex_Core
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/cache-info-
  INPUTS ${cache_info_corpus} ${CMAKE_SOURCE_DIR}/tests/fuzz/cache-info-seeds
  FIXTURE CacheInfoFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(CacheInfoFuzzCorpus PROPERTIES LABELS Misc FIXTURES_SETUP CacheInfoFuzzCorpus)
