#pragma once
// The master server's replies read into plain values, with no engine state:
// the host list (78), the row identifier (200), the redirect (201) and the
// text message (202). Each reader takes the whole packet, identifier byte
// first, and stays within it. Fuzzed on its own (MasterServerReplyFuzz).

#include "Platform/netkit/NetKitBitStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum MasterServerMessageID : uint8_t
{
    kMasterServerRowIdentifier = 200,
    kMasterServerRedirect = 201,
    kMasterServerText = 202,
};

// One row of a query reply, in the order scripts receive host data.
struct MasterServerHostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> ip;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    // The master server's text for the host: its kit GUID.
    std::string guid;
};

struct MasterServerReplyRow
{
    // Name, addresses, port and GUID present.
    bool valid = false;
    // The address cell's size when it is not a multiple of 16 (the host
    // then has no addresses); 0 otherwise.
    size_t malformedAddressBytes = 0;
    MasterServerHostData host;
};

// False when the table cannot be read; rows are then empty.
bool ReadHostListReply(const uint8_t* data, size_t size, const std::string& gameType,
    std::vector<MasterServerReplyRow>& rows);
// False when the packet is short. The identifier is unsigned on the wire.
bool ReadRowIdentifier(const uint8_t* data, size_t size, uint32_t& identifier);
bool ReadRedirect(const uint8_t* data, size_t size, NetKitAddress& master, NetKitAddress& facilitator);
// False when the length is missing. A length of 0 or below gives an empty
// text; one past the packet is cut to what arrived.
bool ReadServerText(const uint8_t* data, size_t size, std::string& text);
