#pragma once
// The kit's NAT punch-through client plug-in. A peer linked to a facilitator
// asks it (72, the target's GUID) to open a path to the peer with that GUID;
// the facilitator tells both sides where the other is (70: whether this side
// asked, the other's GUID and address), each side sends a datagram toward the
// other to open its translator, and the plug-in hands the caller 74 from the
// other side's address (byte 1 set on the side that asked, then the other's
// GUID). The facilitator's failures (69 and 71 with the target's GUID, 73
// with a bit: set on the side that asked) pass through as they are.
//
// Checks: 69-74 count only from a facilitator this plug-in was given; a 74
// never comes from the wire (the plug-in makes it), so one that does is
// dropped, as is anything of its own protocol that is malformed.

#include "Platform/netkit/NetKitPeer.h"

#include <vector>

class NatPunchthroughClient : public NetKitPlugin
{
public:
    // A facilitator whose messages count (a server's, which never asks).
    void AddFacilitator(const NetKitAddress& facilitator);
    // Asks the facilitator (linked through peer) for a path to target.
    bool OpenNAT(NetKitPeer& peer, uint64_t target, const NetKitAddress& facilitator);
    bool OnReceive(NetKitPeer& peer, NetKitPacket& packet) override;
    // Messages of its protocol dropped as forged or malformed (tests).
    int GetDroppedCount() const { return m_Dropped; }

private:
    bool IsFacilitator(const NetKitAddress& address) const;

    std::vector<NetKitAddress> m_Facilitators;
    int m_Dropped = 0;
};
