#pragma once
// Settings for a kit peer that never sees a server's challenge, as a kit
// built before the challenge: its datagram filter drops each one (and
// counts it) before the peer could echo it. Bound to 127.0.0.1.

#include "Platform/netkit/NetKitChallenge.h"
#include "Platform/netkit/NetKitPeer.h"

#include <atomic>

class ChallengeBlindness
{
public:
    NetKitPeerSettings Settings()
    {
        NetKitPeerSettings settings;
        settings.bindLoopbackOnly = true;
        settings.datagramFilter = &ChallengeBlindness::Filter;
        settings.datagramFilterUserData = this;
        return settings;
    }

    // Challenges the peer was sent (and never saw).
    int Challenges() const { return m_Challenges; }

private:
    static bool Filter(uint8_t* data, size_t length, void* userData)
    {
        if (!IsChallengeDatagram(data, length))
            return false;
        ++static_cast<ChallengeBlindness*>(userData)->m_Challenges;
        return true;
    }

    std::atomic<int> m_Challenges { 0 };
};
