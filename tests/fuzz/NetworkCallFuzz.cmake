# Arriving remote-call frames decoded without the scripting runtime; included
# from tests/Runtime/Network/CMakeLists.txt. Built by orrex_add_fuzzer
# (README.md), with the sources under test compiled in.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

# The corpus starts empty each configure.
set(network_call_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/network-call-corpus)
file(MAKE_DIRECTORY ${network_call_corpus})
orrex_add_fuzzer(NetworkCallFuzz LABEL Network
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/NetworkCallFuzzer.cpp ${CMAKE_SOURCE_DIR}/Platform/netkit/NetKitBitStream.cpp
          ${CMAKE_SOURCE_DIR}/Runtime/Network/NetworkBitStream.cpp ${CMAKE_SOURCE_DIR}/Runtime/Network/NetworkViewID.cpp
          ${CMAKE_SOURCE_DIR}/Runtime/Network/RemoteCallArguments.cpp
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/network-call- INPUTS ${network_call_corpus}
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
