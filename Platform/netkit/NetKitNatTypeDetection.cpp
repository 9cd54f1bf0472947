/*
 * Sends a detection request to a tester and lets one matching result through for it. The request
 * arms the filter and the first accepted result disarms it, so a repeated answer is dropped and
 * counted.
 */
#include "Platform/netkit/NetKitNatTypeDetection.h"

bool NatTypeDetectionClient::DetectNATType(NetKitPeer& peer, const NetKitAddress& tester)
{
    NetKitBitStream request;
    request.WriteUInt8(kNetKitNatTypeDetectionRequest);
    if (!peer.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, tester, false))
        return false;
    m_Tester = tester;
    m_Asked = true;
    return true;
}

bool NatTypeDetectionClient::OnReceive(NetKitPeer&, NetKitPacket& packet)
{
    if (packet.data.empty() || packet.data[0] != kNetKitNatTypeDetectionResult)
        return true;
    if (!m_Asked || packet.sender != m_Tester || packet.data.size() < 2)
    {
        ++m_Dropped;
        return false;
    }
    m_Asked = false;
    return true;
}
