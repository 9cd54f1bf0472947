// The master server's replies and the proxy's messages under libFuzzer, read
// as the master-server client and a relayed server read them. The first
// input byte picks the message (78, 200, 201, 202 from the master server,
// 135, 136 from the proxy); the rest follows its identifier. A host list that reads is written
// again by the kit and must read to the same rows.

#include "Platform/netkit/NetKitDatabase.h"
#include "Runtime/Network/MasterServerReplies.h"
#include "Runtime/Network/ProxyMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// Feeds each input to one of six message readers and aborts when the result breaks a rule, which
// libFuzzer reports as a crash. The first byte chooses an entry of this table and is replaced by
// it. The fixed-form messages are checked against the length at which they must read. Host lists
// go through CheckHostList, which also writes the table again and compares the rows.
const uint8_t kMessages[] = { kNetKitDatabaseQueryReply, kMasterServerRowIdentifier, kMasterServerRedirect,
    kMasterServerText, 135, 136 };

bool SameHost(const MasterServerHostData& a, const MasterServerHostData& b)
{
    return a.useNat == b.useNat && a.gameName == b.gameName && a.connectedPlayers == b.connectedPlayers
        && a.playerLimit == b.playerLimit && a.ip == b.ip && a.port == b.port
        && a.passwordProtected == b.passwordProtected && a.comment == b.comment && a.guid == b.guid;
}

void CheckHostList(const std::vector<uint8_t>& packet)
{
    std::vector<MasterServerReplyRow> rows;
    // A reply that fails to read must leave no rows behind, not even those read before the
    // failure.
    if (!ReadHostListReply(packet.data(), packet.size(), "t", rows))
    {
        if (!rows.empty())
            abort();
        return;
    }
    for (const MasterServerReplyRow& row : rows)
    {
        if (!row.valid)
            continue;
        if (row.host.gameName.empty() || row.host.guid.empty() || row.host.port == 0)
            abort();
        for (const std::string& ip : row.host.ip)
        {
            // An address in a valid row has 1 to 16 characters.
            if (ip.empty() || ip.size() > 16)
                abort();
        }
        // Leftover address bytes can't be a whole number of 16-byte entries. A count of 5 passes,
        // while 16 or 32 aborts.
        if (row.malformedAddressBytes % 16 == 0 && row.malformedAddressBytes != 0)
            abort();
    }

    NetKitBitStream in(packet.data(), packet.size());
    // Skips the 8 bits of the message identifier, as the table starts after it.
    in.IgnoreBits(8);
    NetKitDatabaseTable table;
    // The same bytes have just been accepted as a host list, so the table inside them must read
    // too.
    if (!ReadDatabaseTable(in, table))
        abort();
    NetKitBitStream again;
    again.WriteUInt8(kNetKitDatabaseQueryReply);
    WriteDatabaseTable(again, table);
    std::vector<MasterServerReplyRow> rows2;
    if (!ReadHostListReply(again.GetData(), again.GetNumberOfBytesUsed(), "t", rows2) || rows2.size() != rows.size())
        abort();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Hosts are compared only where the row is valid, but the valid flags themselves must
        // agree in each row.
        if (rows[i].valid != rows2[i].valid || (rows[i].valid && !SameHost(rows[i].host, rows2[i].host)))
            abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> packet(data, data + size);
    // A first byte of 8 gives 8 % 6 = 2, the redirect message. The work is done on a copy because
    // the input is const.
    packet[0] = kMessages[data[0] % 6];
    switch (packet[0])
    {
    case kNetKitDatabaseQueryReply:
        CheckHostList(packet);
        break;
    case kMasterServerRowIdentifier:
    {
        uint32_t identifier = 0;
        // One identifier byte and a 4-byte number make 5, and longer packets must read as well.
        if (ReadRowIdentifier(packet.data(), packet.size(), identifier) != (size >= 5))
            abort();
        break;
    }
    case kMasterServerRedirect:
    {
        NetKitAddress master, facilitator;
        if (ReadRedirect(packet.data(), packet.size(), master, facilitator) != (size >= 13))
            abort();
        break;
    }
    case 135:
    {
        NetKitAddress client;
        size_t offset = 0;
        bool read = ReadRelayedMessage(packet.data(), packet.size(), client, offset);
        // The size test comes first so that packet[7] exists when it is looked at. With 27 in that
        // byte at least 17 bytes are needed, otherwise 8 are enough.
        bool whole = size > 7 && (packet[7] != 27 || size > 16);
        // After a successful read the offset must point inside the packet, so at least one byte of
        // the relayed message is left.
        if (read != whole || (read && offset >= size))
            abort();
        break;
    }
    case 136:
    {
        uint32_t version = 0;
        uint16_t port = 0;
        // The 7 bytes are the identifier, a 4-byte version and a 2-byte port.
        if (ReadRelayAnswer(packet.data(), packet.size(), version, port) != (size >= 7))
            abort();
        break;
    }
    default:
    {
        std::string text;
        if (ReadServerText(packet.data(), packet.size(), text) != (size >= 5))
            abort();
        // Text can't be longer than what follows the first 5 bytes, so a 12-byte packet gives at
        // most 7 characters.
        if (text.size() + 5 > size && !text.empty())
            abort();
        break;
    }
    }
    return 0;
}
