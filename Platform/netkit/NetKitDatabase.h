#pragma once
// The kit's lightweight database: tables of rows of typed cells kept by a
// server, and the client plug-in that asks it to update, remove and query
// rows over a peer. Requests are 75 (query), 76 (update row), 77 (remove
// row); the server answers a query with 78 and the serialized table, an
// unknown table with 79 and a wrong password with 80 (each followed by the
// table name).
//
// Readers are bounded by the bytes left: a count or size beyond them fails
// the read before anything is allocated for it.

#include "Platform/netkit/NetKitBitStream.h"

#include <cstdint>
#include <string>
#include <vector>

class NetKitPeer;

enum NetKitDatabaseMessageID : uint8_t
{
    kNetKitDatabaseQueryRequest = 75,
    kNetKitDatabaseUpdateRow = 76,
    kNetKitDatabaseRemoveRow = 77,
    kNetKitDatabaseQueryReply = 78,
    kNetKitDatabaseUnknownTable = 79,
    kNetKitDatabaseIncorrectPassword = 80,
};

enum NetKitCellKind : uint8_t
{
    kNetKitCellNumber = 0,
    kNetKitCellText = 1,
    kNetKitCellBinary = 2,
};

struct NetKitCell
{
    // An empty cell carries no value of its kind.
    bool isEmpty = true;
    NetKitCellKind kind = kNetKitCellNumber;
    double number = 0.0;
    std::string text;
    std::vector<uint8_t> binary;

    static NetKitCell Number(double value);
    static NetKitCell Text(const std::string& value);
    static NetKitCell Binary(const void* data, size_t size);

    bool operator==(const NetKitCell& o) const;
    bool operator!=(const NetKitCell& o) const { return !(*this == o); }
};

// A cell of an update-row request: the column it fills.
struct NetKitCellUpdate
{
    std::string columnName;
    NetKitCell cell;
};

struct NetKitDatabaseColumn
{
    std::string name;
    NetKitCellKind kind = kNetKitCellNumber;
};

struct NetKitDatabaseRow
{
    uint32_t rowID = 0;
    // One per column; a cell whose kind is not its column's is written empty.
    std::vector<NetKitCell> cells;
};

struct NetKitDatabaseTable
{
    std::vector<NetKitDatabaseColumn> columns;
    std::vector<NetKitDatabaseRow> rows;
};

// Column count (16 bits), each column's name and kind; row count (32 bits),
// each row's identifier (32 bits) and its cells, each a presence bit and the
// value of its column's kind: a number as 64-bit IEEE, a text as the kit's
// string, binary data as a 32-bit size and the bytes.
void WriteDatabaseTable(NetKitBitStream& stream, const NetKitDatabaseTable& table);
// False, with the table left empty, when it cannot be read whole.
bool ReadDatabaseTable(NetKitBitStream& stream, NetKitDatabaseTable& table);

void WriteDatabaseCell(NetKitBitStream& stream, const NetKitCell& cell);
// A kind byte, then a presence bit and the value.
bool ReadDatabaseCell(NetKitBitStream& stream, NetKitCell& cell);

// The first three bytes of every update and query request.
struct NetKitDatabaseProtocol
{
    uint8_t bytes[3] = { 2, 0, 0 };
};

struct NetKitUpdateRowRequest
{
    NetKitDatabaseProtocol protocol;
    std::string table;
    std::string password;
    uint8_t updateMode = 1;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<NetKitCellUpdate> cells;
};

struct NetKitRemoveRowRequest
{
    std::string table;
    std::string password;
    uint32_t rowID = 0;
};

struct NetKitQueryRequest
{
    NetKitDatabaseProtocol protocol;
    std::string table;
    std::string password;
    // Empty: every column.
    std::vector<std::string> columns;
    std::vector<uint32_t> rowIDs;
};

void WriteUpdateRowRequest(NetKitBitStream& stream, const NetKitUpdateRowRequest& request);
void WriteRemoveRowRequest(NetKitBitStream& stream, const NetKitRemoveRowRequest& request);
void WriteQueryRequest(NetKitBitStream& stream, const NetKitQueryRequest& request);
// Each reads after the identifier byte.
bool ReadUpdateRowRequest(NetKitBitStream& stream, NetKitUpdateRowRequest& request);
bool ReadRemoveRowRequest(NetKitBitStream& stream, NetKitRemoveRowRequest& request);
bool ReadQueryRequest(NetKitBitStream& stream, NetKitQueryRequest& request);

// The client plug-in: sends requests over the peer it is attached to.
// Replies arrive as the peer's ordinary packets (78, 79, 80).
class LightweightDatabaseClient
{
public:
    void Attach(NetKitPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    NetKitPeer* GetPeer() const { return m_Peer; }

    // False when detached or the send fails.
    bool UpdateRow(const NetKitUpdateRowRequest& request, const NetKitAddress& server, bool broadcast);
    bool RemoveRow(const NetKitRemoveRowRequest& request, const NetKitAddress& server, bool broadcast);
    bool QueryTable(const NetKitQueryRequest& request, const NetKitAddress& server, bool broadcast);

private:
    bool Send(const NetKitBitStream& stream, const NetKitAddress& server, bool broadcast);

    NetKitPeer* m_Peer = nullptr;
};
