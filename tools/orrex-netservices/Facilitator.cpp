/*
 * Introduces two linked peers so that each can open a path toward the other. A request carries a
 * target GUID, which the kit resolves to a linked address; the outcomes are then tried in order:
 * target not connected, target lost, punch failure, and last the introduction itself. A malformed
 * request is only reported and gets no answer.
 */
#include "tools/orrex-netservices/Facilitator.h"

#include "Platform/netkit/NetKitTypes.h"

Facilitator::Facilitator(const FacilitatorSettings& settings) : NetService(settings.report), m_Settings(settings) {}

void Facilitator::HandlePacket(const NetKitPacket& packet)
{
    if (packet.data[0] == kNetKitNatPunchthroughRequest)
        HandleRequest(packet);
}

void Facilitator::HandleRequest(const NetKitPacket& packet)
{
    NetKitBitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    uint64_t target = 0;
    std::string from = NetKitAddressToString(packet.sender);
    if (!in.ReadGUID(target))
    {
        Report("refused a malformed punch-through request from " + from);
        return;
    }
    // The linked peer with the target GUID; the kit knows each link's GUID.
    NetKitAddress targetAddress;
    bool found = m_Peer.FindLinkByGUID(target, targetAddress);
    // A peer that asks for its own GUID is treated as if the target were not connected.
    if (!found || targetAddress == packet.sender)
    {
        NetKitBitStream answer;
        answer.WriteUInt8(kNetKitNatTargetNotConnected);
        answer.WriteGUID(target);
        Send(answer, packet.sender);
        Report("punch-through target " + NetKitGUIDToString(target) + " not connected, asked by " + from);
        return;
    }
    // The switches count only once the target is found, and this one wins when both are set.
    if (m_Settings.targetLost)
    {
        NetKitBitStream lost;
        lost.WriteUInt8(kNetKitNatTargetConnectionLost);
        lost.WriteGUID(target);
        Send(lost, packet.sender);
        Report("punch-through from " + from + ": target lost by switch");
        return;
    }
    if (m_Settings.punchFailure)
    {
        for (bool asker : { true, false })
        {
            NetKitBitStream failed;
            failed.WriteUInt8(kNetKitNatPunchthroughFailed);
            failed.WriteBit(asker);
            Send(failed, asker ? packet.sender : targetAddress);
        }
        Report("punch-through from " + from + " failed by switch");
        return;
    }
    // The two messages mirror each other. If A asks for B, A gets a set bit with B's GUID and
    // address, and B gets a clear bit with A's GUID and the address its request came from.
    NetKitBitStream toAsker;
    toAsker.WriteUInt8(kNetKitNatConnectAt);
    toAsker.WriteBit(true);
    toAsker.WriteGUID(target);
    toAsker.WriteAddress(targetAddress);
    Send(toAsker, packet.sender);
    NetKitBitStream toTarget;
    toTarget.WriteUInt8(kNetKitNatConnectAt);
    toTarget.WriteBit(false);
    toTarget.WriteGUID(packet.senderGUID);
    toTarget.WriteAddress(packet.sender);
    Send(toTarget, targetAddress);
    Report("punch-through from " + from + " to " + NetKitAddressToString(targetAddress));
}
