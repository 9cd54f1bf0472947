#pragma once
// The kit's NAT-type detection client plug-in: asks a connection tester
// (107) what kind of translator stands between them; the tester answers 108
// with the type in byte 1 (0 none or full cone ... 4 symmetric). Only the
// answer of the tester it asked passes; others are dropped.

#include "Platform/netkit/NetKitPeer.h"

class NatTypeDetectionClient : public NetKitPlugin
{
public:
    bool DetectNATType(NetKitPeer& peer, const NetKitAddress& tester);
    bool OnReceive(NetKitPeer& peer, NetKitPacket& packet) override;
    int GetDroppedCount() const { return m_Dropped; }

private:
    NetKitAddress m_Tester;
    bool m_Asked = false;
    int m_Dropped = 0;
};
