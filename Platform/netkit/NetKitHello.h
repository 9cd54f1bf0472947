#pragma once
// The frames of the kit's hello on the layer's channel, one type byte each:
// the connecting side's hello (GUID, the address it dialled, its public key),
// the accepting side's welcome (sealed or not, and then its key), the
// connecting side's credentials (password, clock) and the accepting side's
// accept (GUID, the address it sees, clock) or refusal (a kit identifier).
// Reading answers false for a frame that is cut short.

#include "Platform/netkit/NetKitBitStream.h"
#include "Platform/netkit/NetKitTypes.h"

#include <cstdint>
#include <string>

enum NetKitHelloFrameType : uint8_t
{
    kNetKitFrameHello = 1,
    kNetKitFrameAccept = 2,
    kNetKitFrameRefuse = 3,
    kNetKitFrameWelcome = 4,
    kNetKitFrameCredentials = 5,
};

const size_t kNetKitHelloKeyBytes = 32;

struct NetKitHelloFrame
{
    uint64_t guid = 0;
    NetKitAddress dialled;
    uint8_t publicKey[kNetKitHelloKeyBytes] = {};
};

struct NetKitWelcomeFrame
{
    bool sealed = false;
    uint8_t publicKey[kNetKitHelloKeyBytes] = {};
};

struct NetKitCredentialsFrame
{
    std::string password;
    uint64_t time = 0;
};

struct NetKitAcceptFrame
{
    uint64_t guid = 0;
    NetKitAddress seenAt;
    uint64_t time = 0;
};

// Each writes its type byte first; each reader starts after it.
void WriteHelloFrame(NetKitBitStream& stream, const NetKitHelloFrame& frame);
bool ReadHelloFrame(NetKitBitStream& stream, NetKitHelloFrame& frame);
void WriteWelcomeFrame(NetKitBitStream& stream, const NetKitWelcomeFrame& frame);
bool ReadWelcomeFrame(NetKitBitStream& stream, NetKitWelcomeFrame& frame);
void WriteCredentialsFrame(NetKitBitStream& stream, const NetKitCredentialsFrame& frame);
bool ReadCredentialsFrame(NetKitBitStream& stream, NetKitCredentialsFrame& frame);
void WriteAcceptFrame(NetKitBitStream& stream, const NetKitAcceptFrame& frame);
bool ReadAcceptFrame(NetKitBitStream& stream, NetKitAcceptFrame& frame);
void WriteRefuseFrame(NetKitBitStream& stream, uint8_t code);
// Only the refusals the kit sends: 15, 16, 18, 22 and 23.
bool ReadRefuseFrame(NetKitBitStream& stream, uint8_t& code);
