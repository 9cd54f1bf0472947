/*
 * Runs one loopback peer for a derived server: Start opens the peer and then calls OnStart, Poll
 * drains the waiting packets into HandlePacket, and Stop shuts the peer down before OnStop runs.
 */
#include "tools/orrex-netservices/NetService.h"

namespace
{
NetKitPeerSettings LoopbackOnly()
{
    NetKitPeerSettings settings;
    settings.bindLoopbackOnly = true;
    return settings;
}

const int kMaximumLinks = 64;
} // namespace

NetService::NetService(NetServiceReport report) : m_Peer(LoopbackOnly()), m_Report(report) {}

bool NetService::Start(uint16_t port)
{
    if (!m_Peer.Startup(kMaximumLinks, port))
        return false;
    m_Peer.SetMaximumIncomingConnections(kMaximumLinks);
    OnStart();
    return true;
}

void NetService::Stop()
{
    m_Peer.Shutdown(100);
    OnStop();
}

uint16_t NetService::GetPort() const
{
    return m_Peer.GetInternalAddress().port;
}

void NetService::Poll()
{
    NetKitPacket packet;
    while (m_Peer.Receive(packet))
    {
        // Servers pick their handler by data[0] without checking the size, so empty packets must
        // end here.
        if (!packet.data.empty())
            HandlePacket(packet);
    }
}

void NetService::Send(const NetKitBitStream& stream, const NetKitAddress& to)
{
    // A single reliable, ordered channel keeps packets to one address in the order they were sent.
    m_Peer.Send(stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, to, false);
}

void NetService::Send(const uint8_t* data, size_t size, const NetKitAddress& to)
{
    NetKitBitStream stream;
    stream.WriteBytes(data, size);
    Send(stream, to);
}

void NetService::Report(const std::string& line) const
{
    if (m_Report)
        m_Report(line);
}
