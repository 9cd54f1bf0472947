#include "Runtime/Network/ProxyMessages.h"

namespace
{
// Identifier and client address: where a relayed message starts.
const size_t kEnvelopeBytes = 7;
// The timestamp marker and its time before a stamped message's identifier.
const size_t kStampBytes = 9;
const uint8_t kTimestampMarker = 27;
} // namespace

bool ReadRelayAnswer(const uint8_t* data, size_t size, uint32_t& version, uint16_t& relayPort)
{
    NetKitBitStream in(data, size);
    in.IgnoreBits(8);
    return in.ReadUInt32(version) && in.ReadUInt16(relayPort);
}

bool ReadRelayedMessage(const uint8_t* data, size_t size, NetKitAddress& client, size_t& messageOffset)
{
    NetKitBitStream in(data, size);
    in.IgnoreBits(8);
    if (!in.ReadAddress(client) || size <= kEnvelopeBytes)
        return false;
    if (data[kEnvelopeBytes] == kTimestampMarker && size <= kEnvelopeBytes + kStampBytes)
        return false;
    messageOffset = kEnvelopeBytes;
    return true;
}
