# Pushed payloads under libFuzzer; included from
# tests/PlatformDependent/iPhonePlayer/CMakeLists.txt. Built by
# orrex_add_fuzzer (README.md), with the property-list reader, the push
# service and the remote-notification parser compiled in. The corpus starts
# empty each run; the seeds are the payloads in remote-payload-seeds/.

include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
if(NOT ORREX_FUZZING)
  return()
endif()

set(payload_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/remote-payload-corpus)
add_test(NAME RemotePayloadFuzzCorpus COMMAND sh -c "rm -rf '${payload_corpus}' && mkdir -p '${payload_corpus}'")
orrex_add_fuzzer(RemotePayloadFuzz LABEL iPhonePlayer
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/RemotePayloadFuzzer.cpp
          ${CMAKE_SOURCE_DIR}/Platform/uikit/PropertyList.cpp
          ${CMAKE_SOURCE_DIR}/Platform/uikit/ApplicationNotifications.cpp
          ${CMAKE_SOURCE_DIR}/PlatformDependent/iPhonePlayer/iPhoneNotificationsRemote.cpp
          ${CMAKE_SOURCE_DIR}/PlatformDependent/iPhonePlayer/ReceivedNotifications.cpp
  LIBS orrex_PlatformUIKit orrex_Core orrex_Mono
  ARTIFACTS ${CMAKE_BINARY_DIR}/tests/fuzz/remote-payload-
  INPUTS ${payload_corpus} ${CMAKE_SOURCE_DIR}/tests/fuzz/remote-payload-seeds
  FIXTURE RemotePayloadFuzzCorpus OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
set_tests_properties(RemotePayloadFuzzCorpus PROPERTIES LABELS iPhonePlayer FIXTURES_SETUP RemotePayloadFuzzCorpus)
