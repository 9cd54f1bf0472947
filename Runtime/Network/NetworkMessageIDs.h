#pragma once
// The engine's message identifiers, after the kit's own (NetKitTypes.h).

#include <cstdint>

enum NetworkMessageID : uint8_t
{
    kStateUpdate = 127,
    kStateInitial = 128,
    kClientInitialization = 129,
    kRemoveBufferedCalls = 130,
    kInitializationRequest = 131,
    kProxyInitializationRequest = 132,
    kProxyEnvelopeForServer = 133,
    kProxyEnvelopeForClient = 134,
    kProxyRelayedMessage = 135,
    kProxyServiceMessage = 136,
};

// Sent in 131 and 129; read and logged, never checked.
const uint32_t kNetworkProtocolVersion = 1;

// "NetworkConnectionError" results of the start and connect operations.
enum NetworkConnectionResult
{
    kConnectionSucceeded = 0,
    kCouldNotStartPeer = -2,
    kConnectCallRefused = -3,
    kEmptyAddressList = -4,
    kNoPongFromAnyAddress = -5,
};
