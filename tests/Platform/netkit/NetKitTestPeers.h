#pragma once
// What the kit's peer tests share: peers bound to 127.0.0.1, bounded waits
// for a packet, payloads with a text, and a search of raw bytes.

#include "Platform/netkit/NetKitPeer.h"
#include "Platform/netkit/NetKitTime.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

inline NetKitPeerSettings Loopback()
{
    NetKitPeerSettings settings;
    settings.bindLoopbackOnly = true;
    return settings;
}

// Waits (at most timeoutMS) for a packet whose first byte is id; seen, when
// given, gets the first byte of every packet taken, the match included.
inline bool WaitFor(NetKitPeer& peer, uint8_t id, NetKitPacket* out = nullptr, uint32_t timeoutMS = 3000,
    std::vector<uint8_t>* seen = nullptr)
{
    uint64_t end = NetKitGetTimeMS() + timeoutMS;
    while (NetKitGetTimeMS() < end)
    {
        NetKitPacket packet;
        while (peer.Receive(packet))
        {
            if (seen && !packet.data.empty())
                seen->push_back(packet.data[0]);
            if (!packet.data.empty() && packet.data[0] == id)
            {
                if (out)
                    *out = packet;
                return true;
            }
        }
        usleep(1000);
    }
    return false;
}

// Polls done every millisecond for at most timeoutMS.
template<class Done>
bool WaitUntil(Done done, uint32_t timeoutMS)
{
    uint64_t end = NetKitGetTimeMS() + timeoutMS;
    while (!done())
    {
        if (NetKitGetTimeMS() >= end)
            return false;
        usleep(1000);
    }
    return true;
}

// Every identifier that arrives within timeoutMS.
inline std::vector<uint8_t> Drain(NetKitPeer& peer, uint32_t timeoutMS)
{
    std::vector<uint8_t> ids;
    WaitFor(peer, 0, nullptr, timeoutMS, &ids);
    return ids;
}

inline NetKitBitStream Payload(uint8_t id, const std::string& text)
{
    NetKitBitStream stream;
    stream.WriteUInt8(id);
    stream.WriteBytes(text.data(), text.size());
    return stream;
}

inline std::string TextOf(const NetKitPacket& packet)
{
    return std::string(packet.data.begin() + 1, packet.data.end());
}

inline bool Contains(const uint8_t* data, size_t length, const std::vector<uint8_t>& marker)
{
    for (size_t i = 0; i + marker.size() <= length; ++i)
    {
        if (std::memcmp(data + i, marker.data(), marker.size()) == 0)
            return true;
    }
    return false;
}

inline bool Contains(const uint8_t* data, size_t length, const char* marker)
{
    return Contains(data, length, std::vector<uint8_t>(marker, marker + std::strlen(marker)));
}
