/*
 * Turns database cells, tables and row requests into bit streams and back. Each writer has a
 * reader that takes the fields in the same order, so the two must be changed together. The request
 * writers put a message type byte first, which the matching readers do not read: the stream must
 * already stand behind it. Readers reset their output before filling it, and compare each element
 * count with the bits left before they resize a container, so a short message cannot ask for a
 * large allocation.
 */
#include "Platform/netkit/NetKitDatabase.h"

#include <cstring>

namespace
{
// Smallest encodings, used to refuse counts the bytes left cannot hold.
const size_t kMinColumnBits = 13 + 8;
// The row ID alone; ReadTableInto adds one presence bit for each column.
const size_t kMinRowBits = 32;
// An empty name's length, the kind byte and a clear presence bit.
const size_t kMinCellUpdateBits = 13 + 8 + 1;

void WriteDouble(NetKitBitStream& stream, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    stream.WriteUInt64(bits);
}

bool ReadDouble(NetKitBitStream& stream, double& value)
{
    uint64_t bits;
    if (!stream.ReadUInt64(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// Writes the bare value. Kind and presence bit are the caller's to write beforehand, because a
// table keeps the kind in its column while a single cell carries its own.
void WriteValue(NetKitBitStream& stream, const NetKitCell& cell)
{
    switch (cell.kind)
    {
    case kNetKitCellNumber:
        WriteDouble(stream, cell.number);
        break;
    case kNetKitCellText:
        stream.WriteString(cell.text);
        break;
    case kNetKitCellBinary:
        stream.WriteUInt32(uint32_t(cell.binary.size()));
        stream.WriteBytes(cell.binary.data(), cell.binary.size());
        break;
    }
}

// Reads the presence bit as well as the value, unlike WriteValue, which leaves that bit to its
// callers. An absent value is a success: the cell comes back empty but with its kind set.
bool ReadValue(NetKitBitStream& stream, NetKitCellKind kind, NetKitCell& cell)
{
    cell = NetKitCell();
    cell.kind = kind;
    bool present = false;
    if (!stream.ReadBit(present))
        return false;
    cell.isEmpty = !present;
    if (!present)
        return true;
    switch (kind)
    {
    case kNetKitCellNumber:
        return ReadDouble(stream, cell.number);
    case kNetKitCellText:
        return stream.ReadString(cell.text);
    case kNetKitCellBinary:
    {
        uint32_t size = 0;
        // The size is held against the whole bytes left before the resize. With 100 bits unread, a
        // size of 12 passes and 13 is refused.
        if (!stream.ReadUInt32(size) || size > stream.GetNumberOfUnreadBits() / 8)
            return false;
        cell.binary.resize(size);
        return stream.ReadBytes(cell.binary.data(), size);
    }
    }
    return false;
}

bool ReadKind(NetKitBitStream& stream, NetKitCellKind& kind)
{
    uint8_t value = 0;
    // kNetKitCellBinary is the upper bound of what is accepted, so a kind numbered above it would
    // be refused until this test is changed.
    if (!stream.ReadUInt8(value) || value > kNetKitCellBinary)
        return false;
    kind = NetKitCellKind(value);
    return true;
}

void WriteProtocol(NetKitBitStream& stream, const NetKitDatabaseProtocol& protocol)
{
    stream.WriteBytes(protocol.bytes, sizeof protocol.bytes);
}

bool ReadProtocol(NetKitBitStream& stream, NetKitDatabaseProtocol& protocol)
{
    return stream.ReadBytes(protocol.bytes, sizeof protocol.bytes);
}
} // namespace

NetKitCell NetKitCell::Number(double value)
{
    NetKitCell cell;
    cell.isEmpty = false;
    cell.kind = kNetKitCellNumber;
    cell.number = value;
    return cell;
}

NetKitCell NetKitCell::Text(const std::string& value)
{
    NetKitCell cell;
    cell.isEmpty = false;
    cell.kind = kNetKitCellText;
    cell.text = value;
    return cell;
}

NetKitCell NetKitCell::Binary(const void* data, size_t size)
{
    NetKitCell cell;
    cell.isEmpty = false;
    cell.kind = kNetKitCellBinary;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    cell.binary.assign(bytes, bytes + size);
    return cell;
}

bool NetKitCell::operator==(const NetKitCell& o) const
{
    if (isEmpty != o.isEmpty || kind != o.kind)
        return false;
    // Two empty cells of the same kind are equal, whatever values their other fields still hold.
    if (isEmpty)
        return true;
    switch (kind)
    {
    case kNetKitCellNumber:
        // Compared as doubles, not as bits: NaN differs from itself, and 0.0 equals -0.0.
        return number == o.number;
    case kNetKitCellText:
        return text == o.text;
    case kNetKitCellBinary:
        return binary == o.binary;
    }
    return false;
}

// A cell on its own: kind, presence bit, then the value if there is one. The kind is written for
// an empty cell too, so it survives the trip.
void WriteDatabaseCell(NetKitBitStream& stream, const NetKitCell& cell)
{
    stream.WriteUInt8(cell.kind);
    stream.WriteBit(!cell.isEmpty);
    if (!cell.isEmpty)
        WriteValue(stream, cell);
}

bool ReadDatabaseCell(NetKitBitStream& stream, NetKitCell& cell)
{
    NetKitCellKind kind;
    return ReadKind(stream, kind) && ReadValue(stream, kind, cell);
}

// Columns come first because the rows depend on them: a row's cells are written without a kind,
// and the reader takes it from the column at the same index.
void WriteDatabaseTable(NetKitBitStream& stream, const NetKitDatabaseTable& table)
{
    stream.WriteUInt16(uint16_t(table.columns.size()));
    for (const NetKitDatabaseColumn& column : table.columns)
    {
        stream.WriteString(column.name);
        stream.WriteUInt8(column.kind);
    }
    stream.WriteUInt32(uint32_t(table.rows.size()));
    for (const NetKitDatabaseRow& row : table.rows)
    {
        stream.WriteUInt32(row.rowID);
        for (size_t i = 0; i < table.columns.size(); ++i)
        {
            const NetKitCell* cell = i < row.cells.size() ? &row.cells[i] : nullptr;
            // Each row has to give exactly one presence bit per column, or the reader would lose
            // its place. A missing cell, or one whose kind is not its column's, therefore goes out
            // as absent: a row of two cells under three columns gets a clear third bit. Cells
            // beyond the last column are not written.
            bool present = cell != nullptr && !cell->isEmpty && cell->kind == table.columns[i].kind;
            stream.WriteBit(present);
            if (present)
                WriteValue(stream, *cell);
        }
    }
}

namespace
{
bool ReadTableInto(NetKitBitStream& stream, NetKitDatabaseTable& table)
{
    uint16_t columnCount = 0;
    // The unread bits are counted after the count itself is consumed. With 100 bits left, at most
    // 100 / 21 = 4 columns can follow.
    if (!stream.ReadUInt16(columnCount) || columnCount > stream.GetNumberOfUnreadBits() / kMinColumnBits)
        return false;
    table.columns.resize(columnCount);
    for (NetKitDatabaseColumn& column : table.columns)
    {
        if (!stream.ReadString(column.name) || !ReadKind(stream, column.kind))
            return false;
    }
    uint32_t rowCount = 0;
    // A row takes at least its ID and one bit per column. Under three columns that is 35 bits, so
    // 1000 unread bits allow no more than 28 rows.
    if (!stream.ReadUInt32(rowCount) || rowCount > stream.GetNumberOfUnreadBits() / (kMinRowBits + columnCount))
        return false;
    table.rows.resize(rowCount);
    for (NetKitDatabaseRow& row : table.rows)
    {
        if (!stream.ReadUInt32(row.rowID))
            return false;
        // Rows read back have one cell per column, even where the written row had fewer.
        row.cells.resize(columnCount);
        for (size_t i = 0; i < columnCount; ++i)
        {
            if (!ReadValue(stream, table.columns[i].kind, row.cells[i]))
                return false;
        }
    }
    return true;
}
} // namespace

bool ReadDatabaseTable(NetKitBitStream& stream, NetKitDatabaseTable& table)
{
    table = NetKitDatabaseTable();
    if (ReadTableInto(stream, table))
        return true;
    // Drops the columns and rows read before the failure, so the caller gets an empty table and
    // not a partial one. The stream's read position is not put back.
    table = NetKitDatabaseTable();
    return false;
}

void WriteUpdateRowRequest(NetKitBitStream& stream, const NetKitUpdateRowRequest& request)
{
    stream.WriteUInt8(kNetKitDatabaseUpdateRow);
    WriteProtocol(stream, request.protocol);
    stream.WriteString(request.table);
    stream.WriteString(request.password);
    stream.WriteUInt8(request.updateMode);
    // The flag tells the reader whether 32 bits of row ID follow; without it the cells' count
    // comes next.
    stream.WriteBit(request.hasRowID);
    if (request.hasRowID)
        stream.WriteUInt32(request.rowID);
    stream.WriteUInt8(uint8_t(request.cells.size()));
    for (const NetKitCellUpdate& update : request.cells)
    {
        stream.WriteString(update.columnName);
        WriteDatabaseCell(stream, update.cell);
    }
}

bool ReadUpdateRowRequest(NetKitBitStream& stream, NetKitUpdateRowRequest& request)
{
    request = NetKitUpdateRowRequest();
    uint8_t count = 0;
    // The order of these tests is the order of the fields in the stream, and the first failure
    // ends the chain. The row ID is read only if its flag is set and otherwise keeps its default.
    // On false the request may be partly filled.
    if (!ReadProtocol(stream, request.protocol) || !stream.ReadString(request.table)
        || !stream.ReadString(request.password) || !stream.ReadUInt8(request.updateMode)
        || !stream.ReadBit(request.hasRowID) || (request.hasRowID && !stream.ReadUInt32(request.rowID))
        || !stream.ReadUInt8(count) || count > stream.GetNumberOfUnreadBits() / kMinCellUpdateBits)
        return false;
    request.cells.resize(count);
    for (NetKitCellUpdate& update : request.cells)
    {
        if (!stream.ReadString(update.columnName) || !ReadDatabaseCell(stream, update.cell))
            return false;
    }
    return true;
}

// Unlike the update and query requests, this one carries no protocol bytes.
void WriteRemoveRowRequest(NetKitBitStream& stream, const NetKitRemoveRowRequest& request)
{
    stream.WriteUInt8(kNetKitDatabaseRemoveRow);
    stream.WriteString(request.table);
    stream.WriteString(request.password);
    stream.WriteUInt32(request.rowID);
}

bool ReadRemoveRowRequest(NetKitBitStream& stream, NetKitRemoveRowRequest& request)
{
    request = NetKitRemoveRowRequest();
    return stream.ReadString(request.table) && stream.ReadString(request.password) && stream.ReadUInt32(request.rowID);
}

void WriteQueryRequest(NetKitBitStream& stream, const NetKitQueryRequest& request)
{
    stream.WriteUInt8(kNetKitDatabaseQueryRequest);
    WriteProtocol(stream, request.protocol);
    stream.WriteString(request.table);
    stream.WriteString(request.password);
    stream.WriteUInt8(uint8_t(request.columns.size()));
    for (const std::string& column : request.columns)
        stream.WriteString(column);
    // No filters: the kit's filters are never asked for.
    stream.WriteUInt8(0);
    stream.WriteUInt16(uint16_t(request.rowIDs.size()));
    for (uint32_t id : request.rowIDs)
        stream.WriteUInt32(id);
}

bool ReadQueryRequest(NetKitBitStream& stream, NetKitQueryRequest& request)
{
    request = NetKitQueryRequest();
    uint8_t columnCount = 0, filterCount = 0;
    uint16_t rowCount = 0;
    // 13 bits is the least a column name takes: the length of an empty string.
    if (!ReadProtocol(stream, request.protocol) || !stream.ReadString(request.table)
        || !stream.ReadString(request.password) || !stream.ReadUInt8(columnCount)
        || columnCount > stream.GetNumberOfUnreadBits() / 13)
        return false;
    request.columns.resize(columnCount);
    for (std::string& column : request.columns)
    {
        if (!stream.ReadString(column))
            return false;
    }
    // Filters have no reader here, so a request that has some is refused; their bytes would
    // otherwise be taken for the row count and IDs.
    if (!stream.ReadUInt8(filterCount) || filterCount != 0 || !stream.ReadUInt16(rowCount)
        || rowCount > stream.GetNumberOfUnreadBits() / 32)
        return false;
    request.rowIDs.resize(rowCount);
    // The results need no check: the test above made sure that 32 bits are left for every ID.
    for (uint32_t& id : request.rowIDs)
        stream.ReadUInt32(id);
    return true;
}
