#pragma once
// A kit peer on 127.0.0.1 that sends whatever bytes a test forges, and the
// waiting helpers the network tests share. Every wait is bounded.

#include "Platform/netkit/NetKitPeer.h"
#include "Platform/netkit/NetKitTime.h"

#include <arpa/inet.h>
#include <functional>
#include <initializer_list>
#include <unistd.h>
#include <vector>

inline NetKitPeerSettings LoopbackKitSettings(uint32_t linkTimeoutMS = 0)
{
    NetKitPeerSettings settings;
    settings.bindLoopbackOnly = true;
    settings.linkTimeoutMS = linkTimeoutMS;
    return settings;
}

inline NetKitAddress LoopbackAddress(uint16_t port)
{
    NetKitAddress address;
    address.ip = htonl(0x7F000001);
    address.port = port;
    return address;
}

// Runs step (a frame, say) until done answers true or timeoutMS pass.
inline bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done, uint32_t timeoutMS = 3000)
{
    uint64_t end = NetKitGetTimeMS() + timeoutMS;
    for (;;)
    {
        step();
        if (done())
            return true;
        if (NetKitGetTimeMS() >= end)
            return false;
        usleep(1000);
    }
}

// A packet's identifier: the first byte, or the one after a timestamp.
inline uint8_t PacketIdentifier(const std::vector<uint8_t>& data)
{
    if (data.empty())
        return 0;
    return data[0] == kNetKitTimestamp && data.size() > 9 ? data[9] : data[0];
}

// The next packet of peer whose identifier is id, within timeoutMS; other
// packets are dropped. step runs between polls (the other side's frames).
inline bool WaitForPacket(NetKitPeer& peer, uint8_t id, NetKitPacket* out, uint32_t timeoutMS,
    const std::function<void()>& step)
{
    return PumpUntil(step, [&] {
        NetKitPacket packet;
        while (peer.Receive(packet))
        {
            if (!packet.data.empty() && PacketIdentifier(packet.data) == id)
            {
                if (out)
                    *out = packet;
                return true;
            }
        }
        return false;
    }, timeoutMS);
}

class RawPeer
{
public:
    explicit RawPeer(const NetKitPeerSettings& settings = LoopbackKitSettings()) : m_Peer(settings) { m_Peer.Startup(4, 0); }

    // Links to a server on 127.0.0.1; false when it does not accept in time.
    bool ConnectTo(uint16_t port)
    {
        m_Peer.Connect("127.0.0.1", port, "", 4, 250);
        NetKitPacket accepted;
        if (!WaitFor(kNetKitConnectionRequestAccepted, &accepted))
            return false;
        m_Server = accepted.sender;
        return true;
    }

    bool Send(const std::vector<uint8_t>& bytes, NetKitReliability reliability = kNetKitReliableOrdered)
    {
        NetKitBitStream stream;
        stream.WriteBytes(bytes.data(), bytes.size());
        return m_Peer.Send(stream, kNetKitHighPriority, reliability, 0, m_Server, false);
    }
    bool Call(const std::string& name, const NetKitBitStream& parameters)
    {
        return m_Peer.SendRemoteCall(name, parameters, kNetKitHighPriority, kNetKitReliableOrdered, 0, m_Server, false);
    }
    bool Send(const NetKitBitStream& stream) { return m_Peer.Send(stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, m_Server, false); }

    bool WaitFor(uint8_t id, NetKitPacket* out = nullptr, uint32_t timeoutMS = 3000,
        const std::function<void()>& step = [] {})
    {
        return WaitForPacket(m_Peer, id, out, timeoutMS, step);
    }

    NetKitPeer& Kit() { return m_Peer; }
    uint16_t Port() const { return m_Peer.GetInternalAddress().port; }

private:
    NetKitPeer m_Peer;
    NetKitAddress m_Server;
};

// An identifier followed by 32-bit big-endian words.
inline NetKitBitStream MessageWords(uint8_t id, std::initializer_list<uint32_t> words)
{
    NetKitBitStream stream;
    stream.WriteUInt8(id);
    for (uint32_t word : words)
        stream.WriteUInt32(word);
    return stream;
}
