# The movie decoder and screen under libFuzzer; included from
# tests/Platform/mediaplayer/CMakeLists.txt. Built by orrex_add_fuzzer
# (README.md), with their sources compiled in; FFmpeg itself is Debian's.
# Seeds are small movies made by orrex-make-movie before the run, one with
# a sound track.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

set(movie_seeds ${CMAKE_BINARY_DIR}/tests/fuzz/movie-seeds)
set(movie_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/movie-corpus)
add_test(NAME MovieFileFuzzSeeds
  COMMAND sh -c "rm -rf '${movie_corpus}' '${movie_seeds}' && mkdir -p '${movie_corpus}' '${movie_seeds}' && \
'$<TARGET_FILE:orrex-make-movie>' '${movie_seeds}/flat.mp4' 16 16 5 3 FF0000 && \
'$<TARGET_FILE:orrex-make-movie>' '${movie_seeds}/runs.mp4' 32 16 10 4 00FF00 0000FF && \
'$<TARGET_FILE:orrex-make-movie>' --tone 440 '${movie_seeds}/sound.mp4' 16 16 5 3 FFFF00")
orrex_add_fuzzer(MovieFileFuzz LABEL PlatformMediaPlayer
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/MovieFileFuzzer.cpp ${CMAKE_SOURCE_DIR}/Platform/mediaplayer/MovieDecoder.cpp
    ${CMAKE_SOURCE_DIR}/Platform/mediaplayer/MovieInput.cpp ${CMAKE_SOURCE_DIR}/Platform/mediaplayer/MovieScreen.cpp
    ${CMAKE_SOURCE_DIR}/Platform/mediaplayer/MovieSoundTrack.cpp ${CMAKE_SOURCE_DIR}/Platform/mediaplayer/FFmpegCalls.cpp
  LIBS PkgConfig::ORREX_FFMPEG orrex_PlatformSoundKit
  OPTIONS -rss_limit_mb=2048
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/movie- INPUTS ${movie_corpus} ${movie_seeds}
  FIXTURE MovieFileFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(MovieFileFuzzSeeds PROPERTIES LABELS PlatformMediaPlayer FIXTURES_SETUP MovieFileFuzzCorpus)
