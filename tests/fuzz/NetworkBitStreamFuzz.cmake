# The engine's bit stream and the view-ID reader under libFuzzer; included
# from tests/Runtime/Network/CMakeLists.txt. Built by orrex_add_fuzzer
# (README.md), with the sources under test compiled in.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

# The corpus starts empty each configure.
set(network_bitstream_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/network-bitstream-corpus)
file(MAKE_DIRECTORY ${network_bitstream_corpus})
orrex_add_fuzzer(NetworkBitStreamFuzz LABEL Network
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/NetworkBitStreamFuzzer.cpp ${CMAKE_SOURCE_DIR}/Platform/netkit/NetKitBitStream.cpp
          ${CMAKE_SOURCE_DIR}/Runtime/Network/NetworkBitStream.cpp ${CMAKE_SOURCE_DIR}/Runtime/Network/NetworkViewID.cpp
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/network-bitstream- INPUTS ${network_bitstream_corpus}
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
