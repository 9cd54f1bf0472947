# Camera frames into a playing camera texture under libFuzzer; included from
# tests/PlatformDependent/iPhonePlayer/CMakeLists.txt. Built like the
# serialized-file fuzzer (README.md): the camera texture's and the capture
# layer's sources compiled with clang, coverage and the sanitizers through
# the launcher. The corpus starts empty each run.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Camera frame fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

add_executable(CameraFrameFuzzer
  ${CMAKE_SOURCE_DIR}/tests/fuzz/CameraFrameFuzzer.cpp
  ${CMAKE_SOURCE_DIR}/PlatformDependent/iPhonePlayer/VideoTexture.cpp
  ${CMAKE_SOURCE_DIR}/Platform/capture/AVCapture.cpp
)
target_include_directories(CameraFrameFuzzer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(CameraFrameFuzzer PRIVATE ${ORREX_WARNINGS})
target_link_libraries(CameraFrameFuzzer PRIVATE orrex_ClassRegistry orrex_Texture orrex_PlatformUIKit PNG::PNG)
set_target_properties(CameraFrameFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

set(camera_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/camera-corpus)
add_test(NAME CameraFrameFuzzCorpus COMMAND sh -c "rm -rf '${camera_corpus}' && mkdir -p '${camera_corpus}'")
add_test(NAME CameraFrameFuzz
  COMMAND CameraFrameFuzzer -max_total_time=20 -timeout=10 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/camera- ${camera_corpus})
set_tests_properties(CameraFrameFuzzCorpus PROPERTIES LABELS iPhonePlayer FIXTURES_SETUP CameraFrameFuzzCorpus)
set_tests_properties(CameraFrameFuzz PROPERTIES LABELS iPhonePlayer FIXTURES_REQUIRED CameraFrameFuzzCorpus TIMEOUT 120)
