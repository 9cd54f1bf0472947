/*
 * Asks a facilitator for a path to another peer and turns its answer into a success packet for the
 * caller. OnReceive filters the peer's packets: it passes foreign ones, drops those it does not
 * accept, and rewrites a connect-at message in place.
 */
#include "Platform/netkit/NetKitNatPunchthrough.h"

void NatPunchthroughClient::AddFacilitator(const NetKitAddress& facilitator)
{
    if (!IsFacilitator(facilitator))
        m_Facilitators.push_back(facilitator);
}

bool NatPunchthroughClient::IsFacilitator(const NetKitAddress& address) const
{
    for (const NetKitAddress& facilitator : m_Facilitators)
    {
        if (facilitator == address)
            return true;
    }
    return false;
}

bool NatPunchthroughClient::OpenNAT(NetKitPeer& peer, uint64_t target, const NetKitAddress& facilitator)
{
    // Registered before the request goes out, so that the reply is accepted; it stays registered
    // even if the send fails.
    AddFacilitator(facilitator);
    NetKitBitStream request;
    request.WriteUInt8(kNetKitNatPunchthroughRequest);
    request.WriteGUID(target);
    return peer.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, facilitator, false);
}

bool NatPunchthroughClient::OnReceive(NetKitPeer& peer, NetKitPacket& packet)
{
    if (packet.data.empty())
        return true;
    uint8_t id = packet.data[0];
    if (id < kNetKitNatTargetNotConnected || id > kNetKitNatPunchthroughSucceeded)
        return true;
    // The request identifier is also dropped here, since this side sends it and does not answer
    // it.
    if (id == kNetKitNatPunchthroughSucceeded || id == kNetKitNatPunchthroughRequest || !IsFacilitator(packet.sender))
    {
        ++m_Dropped;
        return false;
    }
    if (id != kNetKitNatConnectAt)
        return true;

    NetKitBitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    bool asked = false;
    uint64_t otherGUID = 0;
    NetKitAddress other;
    if (!in.ReadBit(asked) || !in.ReadGUID(otherGUID) || !in.ReadAddress(other) || other.ip == 0 || other.port == 0)
    {
        ++m_Dropped;
        return false;
    }
    // The datagram that opens this side's translator toward the other.
    std::string host = NetKitAddressToString(other, false);
    peer.Ping(host.c_str(), other.port);

    NetKitBitStream succeeded;
    succeeded.WriteUInt8(kNetKitNatPunchthroughSucceeded);
    succeeded.WriteUInt8(asked ? 1 : 0);
    succeeded.WriteGUID(otherGUID);
    // The rewritten packet seems to come from the other peer, so the caller can take the address
    // to connect to from packet.sender.
    packet.sender = other;
    packet.senderGUID = otherGUID;
    packet.data.assign(succeeded.GetData(), succeeded.GetData() + succeeded.GetNumberOfBytesUsed());
    return true;
}
