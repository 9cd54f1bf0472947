# Arriving packets through the network manager's dispatch (as a server with
# players and views, and as a client) and the kit's hello and call-frame
# decoders; included from tests/Runtime/Network/CMakeLists.txt. Built by
# orrex_add_fuzzer (README.md). The manager's log lines go to standard output,
# which the run closes.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

# The corpus starts empty each configure; the seeds are inputs that once
# found a fault.
set(network_message_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/network-message-corpus)
file(MAKE_DIRECTORY ${network_message_corpus})
orrex_add_fuzzer(NetworkMessageFuzz LABEL Network
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/NetworkMessageFuzzer.cpp
  INSTRUMENT orrex_Network orrex_PlatformNetKit
  LIBS orrex_EngineStartup
  INCLUDES ${CMAKE_SOURCE_DIR}/tests
  OPTIONS -close_fd_mask=1
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/network-message-
  INPUTS ${network_message_corpus} ${CMAKE_SOURCE_DIR}/tests/fuzz/network-message-seeds
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
