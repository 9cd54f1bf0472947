#pragma once
// Our loopback NAT facilitator. Servers stay linked to it; a peer that asks
// for a path to a GUID (72) hears 69 when no linked peer has it, and
// otherwise both sides are told where the other is (70), so that each opens
// its translator toward the other. The punch-failure switch answers 73 to
// both sides instead (the bit set for the side that asked); the target-lost
// switch answers the asker 71 with the target's GUID.

#include "tools/orrex-netservices/NetService.h"

struct FacilitatorSettings
{
    bool punchFailure = false;
    bool targetLost = false;
    NetServiceReport report = nullptr;
};

class Facilitator : public NetService
{
public:
    explicit Facilitator(const FacilitatorSettings& settings = FacilitatorSettings());

protected:
    void HandlePacket(const NetKitPacket& packet) override;

private:
    void HandleRequest(const NetKitPacket& packet);

    FacilitatorSettings m_Settings;
};
