# Camera frames into a playing camera texture under libFuzzer; included from
# tests/PlatformDependent/iPhoneVideoTexture/CMakeLists.txt. Built by
# orrex_add_fuzzer (README.md), with the camera texture's and the capture
# layer's sources compiled in. The corpus starts empty each run.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

set(camera_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/camera-corpus)
add_test(NAME CameraFrameFuzzCorpus COMMAND sh -c "rm -rf '${camera_corpus}' && mkdir -p '${camera_corpus}'")
orrex_add_fuzzer(CameraFrameFuzz LABEL iPhonePlayer
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/CameraFrameFuzzer.cpp ${CMAKE_SOURCE_DIR}/PlatformDependent/iPhoneVideoTexture/VideoTexture.cpp
          ${CMAKE_SOURCE_DIR}/Platform/capture/AVCapture.cpp
  LIBS orrex_ClassRegistry orrex_Texture orrex_PlatformUIKit PNG::PNG
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/camera- INPUTS ${camera_corpus}
  FIXTURE CameraFrameFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(CameraFrameFuzzCorpus PROPERTIES LABELS iPhonePlayer FIXTURES_SETUP CameraFrameFuzzCorpus)
