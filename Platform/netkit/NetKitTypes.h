#pragma once
// The kit's message identifiers (the first byte of every packet it hands
// over), priorities and reliabilities.

#include <cstdint>

enum NetKitMessageID : uint8_t
{
    kNetKitRemoteCall = 11,
    kNetKitConnectionRequestAccepted = 14,
    kNetKitConnectionAttemptFailed = 15,
    kNetKitAlreadyConnected = 16,
    kNetKitNewIncomingConnection = 17,
    kNetKitNoFreeIncomingConnections = 18,
    kNetKitDisconnectionNotification = 19,
    kNetKitConnectionLost = 20,
    kNetKitPublicKeyMismatch = 21,
    kNetKitConnectionBanned = 22,
    kNetKitInvalidPassword = 23,
    kNetKitModifiedPacket = 26,
    kNetKitTimestamp = 27,
    kNetKitPong = 28,
    // NAT punch-through (NetKitNatPunchthrough.h): 70 and 72 are the
    // plug-in's own, between it and the facilitator.
    kNetKitNatTargetNotConnected = 69,
    kNetKitNatConnectAt = 70,
    kNetKitNatTargetConnectionLost = 71,
    kNetKitNatPunchthroughRequest = 72,
    kNetKitNatPunchthroughFailed = 73,
    kNetKitNatPunchthroughSucceeded = 74,
    // NAT-type detection (NetKitNatTypeDetection.h): 107 is the request.
    kNetKitNatTypeDetectionRequest = 107,
    kNetKitNatTypeDetectionResult = 108,
};

// Priorities only order the caller's intent; the transport has none.
enum NetKitPriority
{
    kNetKitSystemPriority = 0,
    kNetKitHighPriority = 1,
    kNetKitMediumPriority = 2,
    kNetKitLowPriority = 3,
};

enum NetKitReliability
{
    kNetKitUnreliable = 0,
    // Travels on channel 0 with the reliable-ordered packets, never ahead of
    // one sent before it.
    kNetKitUnreliableSequenced = 1,
    // Reliable, on a channel of its own: not held back by channel 0.
    kNetKitReliable = 2,
    kNetKitReliableOrdered = 3,
};
