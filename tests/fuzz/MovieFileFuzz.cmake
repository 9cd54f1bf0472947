# The movie decoder under libFuzzer; included from
# tests/Platform/mediaplayer/CMakeLists.txt. Built like the serialized-file
# fuzzer (README.md): the decoder's source compiled with clang, coverage and
# the sanitizers through the launcher; FFmpeg itself is Debian's. Seeds are
# two small movies made by orrex-make-movie before the run.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Movie file fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

add_executable(MovieFileFuzzer
  ${CMAKE_SOURCE_DIR}/tests/fuzz/MovieFileFuzzer.cpp
  ${CMAKE_SOURCE_DIR}/Platform/mediaplayer/MovieDecoder.cpp
)
target_include_directories(MovieFileFuzzer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(MovieFileFuzzer PRIVATE ${ORREX_WARNINGS})
target_link_libraries(MovieFileFuzzer PRIVATE PkgConfig::ORREX_FFMPEG)
set_target_properties(MovieFileFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

set(movie_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/movie-seeds)
set(movie_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/movie-corpus)
add_test(NAME MovieFileFuzzSeeds
  COMMAND sh -c "rm -rf '${movie_corpus}' '${movie_seeds}' && mkdir -p '${movie_corpus}' '${movie_seeds}' && \
'$<TARGET_FILE:orrex-make-movie>' '${movie_seeds}/flat.mp4' 16 16 5 3 FF0000 && \
'$<TARGET_FILE:orrex-make-movie>' '${movie_seeds}/runs.mp4' 32 16 10 4 00FF00 0000FF")
add_test(NAME MovieFileFuzz
  COMMAND MovieFileFuzzer -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/movie- ${movie_corpus} ${movie_seeds})
set_tests_properties(MovieFileFuzzSeeds PROPERTIES LABELS PlatformMediaPlayer FIXTURES_SETUP MovieFileFuzzCorpus)
set_tests_properties(MovieFileFuzz PROPERTIES LABELS PlatformMediaPlayer FIXTURES_REQUIRED MovieFileFuzzCorpus
  TIMEOUT 120)
