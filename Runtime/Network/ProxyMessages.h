#pragma once
// The proxy's messages to a server read into plain values, with no engine
// state: the relay answer (136) and a relayed client message (135). Each
// reader takes the whole packet, identifier byte first, and stays within it.
// Fuzzed on its own (MasterServerReplyFuzz).

#include "Platform/netkit/NetKitBitStream.h"

#include <cstddef>
#include <cstdint>

// False when the version or the port is missing.
bool ReadRelayAnswer(const uint8_t* data, size_t size, uint32_t& version, uint16_t& relayPort);
// The client's address and where its message starts (byte 7). False when
// the packet cannot hold the message's identifier: byte 7, or byte 16 after
// a timestamp marker (27) there.
bool ReadRelayedMessage(const uint8_t* data, size_t size, NetKitAddress& client, size_t& messageOffset);
