# Arriving remote-call frames decoded without the scripting runtime; included
# from tests/Runtime/Network/CMakeLists.txt. As with the serialized-file
# fuzzer (README.md), the sources under test are compiled with clang,
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer through the
# launcher.

find_program(ORREX_CLANGXX clang++)
if(NOT ORREX_CLANGXX OR ORREX_SANITIZE OR ORREX_TSAN)
  message(STATUS "Network call fuzzer left out (needs clang++ and a build without ORREX_SANITIZE/ORREX_TSAN)")
  return()
endif()

add_executable(NetworkCallFuzzer
  ${CMAKE_SOURCE_DIR}/tests/fuzz/NetworkCallFuzzer.cpp
  ${CMAKE_SOURCE_DIR}/Platform/netkit/NetKitBitStream.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Network/NetworkBitStream.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Network/NetworkViewID.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Network/RemoteCallArguments.cpp
)
target_include_directories(NetworkCallFuzzer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(NetworkCallFuzzer PRIVATE ${ORREX_WARNINGS})
set_target_properties(NetworkCallFuzzer PROPERTIES
  RULE_LAUNCH_COMPILE "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh compile"
  RULE_LAUNCH_LINK "sh ${CMAKE_SOURCE_DIR}/tests/fuzz/clang-fuzz-launcher.sh link"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

# The corpus starts empty each configure.
set(network_call_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/network-call-corpus)
file(MAKE_DIRECTORY ${network_call_corpus})
add_test(NAME NetworkCallFuzz
  COMMAND NetworkCallFuzzer -max_total_time=20 -timeout=10 -print_final_stats=1
          -artifact_prefix=${CMAKE_BINARY_DIR}/tests/fuzz/network-call- ${network_call_corpus})
set_tests_properties(NetworkCallFuzz PROPERTIES LABELS Network TIMEOUT 120)
