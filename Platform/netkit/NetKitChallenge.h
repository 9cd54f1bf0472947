#pragma once
// The stateless challenge a loaded server answers a connection request with,
// so that requests from addresses that cannot receive (forged, or never
// listening) cost it no slot: a digest of the requester's address, port and
// a coarse time slot under a key this process draws once from the system's
// random source. The server keeps nothing for a challenge; a requester that
// can receive at its address echoes it in front of its connection request,
// and the server takes the request behind a good echo as it takes any
// request when it is not loaded.
//
//   challenge  "ORXC", slot (32 bits, big-endian), digest (16 bytes)
//   echo       "ORXE", the challenge's slot and digest, then the ENet
//              connection request as ENet sends it (header, CONNECT)
//
// Both tags read as a peer ID beyond any ENet host's peers, so a kit built
// before the challenge drops one unread (as it does the unconnected ping's).
// The challenge is shorter than the request it answers: a forged request
// gets no more bytes sent to its victim than it cost.

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <vector>

const size_t kNetKitChallengeBytes = 24;
// What an echo puts in front of the connection request.
const size_t kNetKitEchoPrefixBytes = kNetKitChallengeBytes;

bool IsChallengeDatagram(const uint8_t* data, size_t length);
// An echo with at least an ENet header's first field behind it.
bool IsEchoDatagram(const uint8_t* data, size_t length);
// An ENet datagram for no peer yet, whatever else its header says: the only
// kind from which ENet makes a peer (its CONNECT command).
bool IsConnectionRequest(const uint8_t* data, size_t length);

// The slot of a time in ms. [Units: ms] [Limit: slotMS > 0]
uint32_t ChallengeSlot(uint64_t timeMS, uint32_t slotMS);

// The challenge for an address (network order, as ENet keeps it) and port
// in a slot. False when this process has no key (its random source failed):
// a server then never challenges.
bool WriteChallenge(uint32_t ip, uint16_t port, uint32_t slot, uint8_t challenge[kNetKitChallengeBytes]);
// The echo's challenge is this process's for the address and port, of
// slotNow or the slot before it.
bool VerifyEcho(const uint8_t* echo, size_t length, uint32_t ip, uint16_t port, uint32_t slotNow);

// The echo of a challenge with the connection request of an ENet peer that
// is connecting (its CONNECT still waiting for an answer), stamped with the
// host's service time as ENet stamps what it sends. False when the peer has
// no such request.
bool WriteEcho(const uint8_t* challenge, const ENetPeer& connecting, uint32_t serviceTime,
    std::vector<uint8_t>& echo);
