/*
 * Decodes the master server's messages from raw packet bytes into plain values, without keeping
 * any state. Each public reader skips the one-byte message identifier and then reads its fields in
 * order, returning false when the packet is too short or unreadable. For a host list, each table
 * row is checked and converted separately, so one bad row does not spoil the rest.
 */
#include "Runtime/Network/MasterServerReplies.h"

#include "Platform/netkit/NetKitDatabase.h"

#include <algorithm>
#include <cstring>

namespace
{
// Reply row positions: the master server's cells 0-3, the host's 8 cells,
// then its text for the host.
const size_t kFirstHostCell = 4;
// The host's 8 cells fill positions 4 to 11, which puts the text for the host at 12.
const size_t kGuidCell = 12;
const size_t kAddressEntryBytes = 16;

// Absent, empty and wrongly typed cells all give null, so callers need one test. The pointer leads
// into the row and lives only as long as its cells.
const NetKitCell* CellOf(const NetKitDatabaseRow& row, size_t index, NetKitCellKind kind)
{
    if (index >= row.cells.size() || row.cells[index].isEmpty || row.cells[index].kind != kind)
        return nullptr;
    return &row.cells[index];
}

std::string CellText(const NetKitDatabaseRow& row, size_t index)
{
    const NetKitCell* cell = CellOf(row, index, kNetKitCellText);
    return cell ? cell->text : std::string();
}

// Truncated to int; 0 when absent or out of range.
int CellInt(const NetKitDatabaseRow& row, size_t index)
{
    const NetKitCell* cell = CellOf(row, index, kNetKitCellNumber);
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0. A
    // value of 2147483647.9 passes and truncates to 2147483647.
    if (cell == nullptr || !(cell->number > -2147483649.0 && cell->number < 2147483648.0))
        return 0;
    return int(cell->number);
}

NetKitBitStream AfterIdentifier(const uint8_t* data, size_t size)
{
    NetKitBitStream in(data, size);
    in.IgnoreBits(8);
    return in;
}

void ReadRow(const NetKitDatabaseRow& row, const std::string& gameType, MasterServerReplyRow& out)
{
    const NetKitCell* addresses = CellOf(row, kFirstHostCell + 5, kNetKitCellBinary);
    MasterServerHostData& host = out.host;
    host.gameName = CellText(row, kFirstHostCell + 1);
    host.port = CellInt(row, kFirstHostCell + 6);
    host.guid = CellText(row, kGuidCell);
    // Name, addresses, port and guid are required. The remaining cells may be missing and then
    // read as 0 or empty text.
    out.valid = !host.gameName.empty() && addresses != nullptr && !addresses->binary.empty() && host.port != 0
        && !host.guid.empty();
    if (!out.valid)
        return;
    host.useNat = CellInt(row, kFirstHostCell + 0);
    host.gameType = gameType;
    host.connectedPlayers = CellInt(row, kFirstHostCell + 2);
    host.playerLimit = CellInt(row, kFirstHostCell + 3);
    host.passwordProtected = CellInt(row, kFirstHostCell + 4) != 0;
    host.comment = CellText(row, kFirstHostCell + 7);
    const std::vector<uint8_t>& bytes = addresses->binary;
    // A size of 40 leaves 8 bytes over, so no entry is read and 40 is reported. A size of 32 gives
    // two entries.
    if (bytes.size() % kAddressEntryBytes != 0)
    {
        out.malformedAddressBytes = bytes.size();
        return;
    }
    // Each entry is read within its 16 bytes, up to the first empty one.
    for (size_t at = 0; at < bytes.size(); at += kAddressEntryBytes)
    {
        const char* entry = reinterpret_cast<const char*>(bytes.data() + at);
        // An entry that fills all 16 bytes has no terminating zero, hence the bounded length.
        size_t length = strnlen(entry, kAddressEntryBytes);
        if (length == 0)
            break;
        host.ip.push_back(std::string(entry, length));
    }
}
} // namespace

bool ReadHostListReply(const uint8_t* data, size_t size, const std::string& gameType,
    std::vector<MasterServerReplyRow>& rows)
{
    rows.clear();
    NetKitBitStream in = AfterIdentifier(data, size);
    NetKitDatabaseTable table;
    if (!ReadDatabaseTable(in, table))
        return false;
    rows.resize(table.rows.size());
    for (size_t i = 0; i < table.rows.size(); ++i)
        ReadRow(table.rows[i], gameType, rows[i]);
    return true;
}

bool ReadRowIdentifier(const uint8_t* data, size_t size, uint32_t& identifier)
{
    NetKitBitStream in = AfterIdentifier(data, size);
    return in.ReadUInt32(identifier);
}

bool ReadRedirect(const uint8_t* data, size_t size, NetKitAddress& master, NetKitAddress& facilitator)
{
    NetKitBitStream in = AfterIdentifier(data, size);
    // The master address comes first in the packet. On failure it may already be filled in, so
    // callers must not use it.
    return in.ReadAddress(master) && in.ReadAddress(facilitator);
}

bool ReadServerText(const uint8_t* data, size_t size, std::string& text)
{
    text.clear();
    NetKitBitStream in = AfterIdentifier(data, size);
    uint32_t word = 0;
    if (!in.ReadUInt32(word))
        return false;
    // Read as signed: 0xFFFFFFFF becomes -1 and counts as an empty text, not as a failure.
    int32_t length = int32_t(word);
    if (length <= 0)
        return true;
    // The stated length is capped by what the packet holds: 100 with 40 bytes left reads 40.
    size_t count = std::min(size_t(length), in.GetNumberOfUnreadBits() / 8);
    text.resize(count);
    in.ReadBytes(&text[0], count);
    return true;
}
