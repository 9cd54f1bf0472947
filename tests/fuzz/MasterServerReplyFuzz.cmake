# The master server's replies and the proxy's messages read without the
# engine; included from
# tests/Runtime/Network/CMakeLists.txt. Built by orrex_add_fuzzer (README.md),
# with the sources under test compiled in.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

# The corpus starts empty each configure.
set(master_server_reply_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/master-server-reply-corpus)
file(MAKE_DIRECTORY ${master_server_reply_corpus})
orrex_add_fuzzer(MasterServerReplyFuzz LABEL Network
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/MasterServerReplyFuzzer.cpp
          ${CMAKE_SOURCE_DIR}/Platform/netkit/NetKitBitStream.cpp ${CMAKE_SOURCE_DIR}/Platform/netkit/NetKitDatabase.cpp
          ${CMAKE_SOURCE_DIR}/Runtime/Network/MasterServerReplies.cpp ${CMAKE_SOURCE_DIR}/Runtime/Network/ProxyMessages.cpp
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/master-server-reply- INPUTS ${master_server_reply_corpus}
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
