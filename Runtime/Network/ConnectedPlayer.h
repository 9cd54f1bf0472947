#pragma once
// One connected system as the network manager knows it.

#include "Platform/netkit/NetKitBitStream.h"

#include <cstdint>
#include <string>

// Player numbers: the server is 0, clients count up from 1.
const int kNoPlayer = -1;
// This server as seen through the proxy.
const int kProxiedServerPlayer = -2;

struct ConnectedPlayer
{
    int playerNumber = kNoPlayer;
    // Index into each view's scope bits; 0 for the server entry on a client.
    int scopeIndex = 0;
    NetKitAddress address;
    // Bit g: packets of group g from this player are accepted.
    uint32_t receivingGroups = ~0u;
    // Bit g: packets of group g go to this player.
    uint32_t sendingGroups = ~0u;
    bool leaving = false;
    bool proxied = false;
    std::string guid;
};
