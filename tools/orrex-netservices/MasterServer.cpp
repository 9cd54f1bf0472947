/*
 * Keeps tables of host rows in memory and answers the row updates, removals and queries that
 * arrive as packets. HandlePacket skips the identifier byte and passes the rest to one handler,
 * which parses the request and checks its password before it touches m_Tables. A row belongs to
 * the address that registered it, so updates and removals compare the sender with the row's owner,
 * and a lost link drops that address's rows from every table. A query joins the stored cells with
 * what the server itself recorded about the owner.
 */
#include "tools/orrex-netservices/MasterServer.h"

#include <arpa/inet.h>
#include <ctime>

namespace
{
// The host's 8 cells, by the names the engine registers them under, and the
// kinds they must have.
const NetKitDatabaseColumn kHostColumns[] = {
    { "NAT", kNetKitCellNumber },
    { "Game name", kNetKitCellText },
    { "Connected players", kNetKitCellNumber },
    { "Player limit", kNetKitCellNumber },
    { "Password protected", kNetKitCellNumber },
    { "IP address", kNetKitCellBinary },
    { "Port", kNetKitCellNumber },
    { "Comment", kNetKitCellText },
};
const size_t kHostColumnCount = sizeof kHostColumns / sizeof kHostColumns[0];

// The column order must match the order in which HandleQuery pushes cells: four server cells at
// 0-3, the host's eight at 4-11, the GUID at 12. A column added in only one of the two places
// would put later cells under the wrong headings.
NetKitDatabaseTable ReplyTable()
{
    NetKitDatabaseTable table;
    table.columns.push_back({ "Row identifier", kNetKitCellNumber });
    table.columns.push_back({ "System address", kNetKitCellText });
    table.columns.push_back({ "System port", kNetKitCellNumber });
    table.columns.push_back({ "Last update", kNetKitCellNumber });
    for (const NetKitDatabaseColumn& column : kHostColumns)
        table.columns.push_back(column);
    table.columns.push_back({ "GUID", kNetKitCellText });
    return table;
}
} // namespace

MasterServer::MasterServer(const MasterServerSettings& settings) : NetService(settings.report), m_Settings(settings) {}

void MasterServer::OnStart()
{
    // NetService::Start calls this once the peer is up. The peer is bound to loopback, so the ban
    // names the loopback address itself.
    if (m_Settings.banAll)
        m_Peer.AddToBanList(inet_addr("127.0.0.1"));
}

size_t MasterServer::CountRows(const std::string& table) const
{
    auto found = m_Tables.find(table);
    return found == m_Tables.end() ? 0 : found->second.size();
}

void MasterServer::HandlePacket(const NetKitPacket& packet)
{
    // Poll passes on only packets with at least one byte, so data[0] exists. The stream skips that
    // same byte, and the handlers start reading at the request's body.
    NetKitBitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    switch (packet.data[0])
    {
    case kNetKitDisconnectionNotification:
    case kNetKitConnectionLost:
        DropRowsOf(packet.sender);
        break;
    case kNetKitDatabaseUpdateRow:
        HandleUpdate(packet, in);
        break;
    case kNetKitDatabaseRemoveRow:
        HandleRemove(packet, in);
        break;
    case kNetKitDatabaseQueryRequest:
        HandleQuery(packet, in);
        break;
    default:
        break;
    }
}

bool MasterServer::CheckPassword(const std::string& given, const std::string& table, const NetKitAddress& from)
{
    // The comparison is exact, so with an empty setting only an empty password passes. On a
    // mismatch the answer and the report line are already out when this returns false, and callers
    // just return.
    if (given == m_Settings.password)
        return true;
    NetKitBitStream answer;
    answer.WriteUInt8(kNetKitDatabaseIncorrectPassword);
    answer.WriteString(table);
    Send(answer, from);
    Report("refused a request with a wrong password from " + NetKitAddressToString(from));
    return false;
}

// The pointer leads into the table's vector, so it holds only until a row is added to or erased
// from that table. Using find instead of operator[] keeps a mere lookup from creating a table,
// which HandleQuery would then treat as known.
MasterServer::Row* MasterServer::FindRow(const std::string& table, uint32_t id)
{
    auto found = m_Tables.find(table);
    if (found == m_Tables.end())
        return nullptr;
    for (Row& row : found->second)
    {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

void MasterServer::HandleUpdate(const NetKitPacket& packet, NetKitBitStream& in)
{
    NetKitUpdateRowRequest request;
    std::string from = NetKitAddressToString(packet.sender);
    if (!ReadUpdateRowRequest(in, request) || request.table.empty())
    {
        Report("refused a malformed update from " + from);
        return;
    }
    if (!CheckPassword(request.password, request.table, packet.sender))
        return;
    // A null row means either no identifier or one not found in this table; both go on to register
    // a new row.
    Row* row = request.hasRowID ? FindRow(request.table, request.rowID) : nullptr;
    if (row != nullptr && row->owner != packet.sender)
    {
        Report("refused an update of row " + std::to_string(request.rowID) + " from " + from + ": not its owner");
        return;
    }
    bool created = row == nullptr;
    if (created)
    {
        // A host keeps one row per table: a new registration replaces its old one.
        std::vector<Row>& rows = m_Tables[request.table];
        // Going backwards, an erase shifts only rows that were already checked. Three rows are
        // visited as 2, 1, 0, and the test before the decrement ends the loop without the unsigned
        // index wrapping into use.
        for (size_t i = rows.size(); i-- > 0;)
        {
            if (rows[i].owner == packet.sender)
                rows.erase(rows.begin() + long(i));
        }
        rows.push_back(Row());
        // Taken after push_back, because growing the vector can move its rows. Nothing is added to
        // the table between here and the last use of the pointer.
        row = &rows.back();
        row->id = m_NextRowID++;
        row->owner = packet.sender;
        // Every host cell exists from the start, so one the host never sends keeps its default and
        // the reply row still lines up with its columns.
        row->cells.resize(kHostColumnCount);
    }
    row->guid = packet.senderGUID;
    row->lastUpdate = int64_t(std::time(nullptr));
    for (const NetKitCellUpdate& update : request.cells)
    {
        // A cell counts only when both name and kind match; others are ignored without a report.
        // Columns the request leaves out keep their earlier values, and if one is named twice the
        // last matching cell wins.
        for (size_t i = 0; i < kHostColumnCount; ++i)
        {
            if (update.columnName == kHostColumns[i].name && update.cell.kind == kHostColumns[i].kind)
                row->cells[i] = update.cell;
        }
    }
    // A change to an existing row gets no answer packet, only a report line; the 200 and what
    // follows it are for new rows.
    if (!created)
    {
        Report("updated row " + std::to_string(row->id) + " of \"" + request.table + "\" for " + from);
        return;
    }
    uint32_t id = row->id;
    Report("registered row " + std::to_string(id) + " of \"" + request.table + "\" for " + from);
    NetKitBitStream answer;
    answer.WriteUInt8(200);
    answer.WriteUInt32(id);
    Send(answer, packet.sender);
    // Comes after the 200 on the same ordered channel, so the host has its row identifier before
    // any redirect or text arrives.
    AfterRegistration(packet.sender);
}

void MasterServer::AfterRegistration(const NetKitAddress& host)
{
    if (m_Settings.redirect)
    {
        NetKitBitStream redirect;
        redirect.WriteUInt8(201);
        redirect.WriteAddress(m_Settings.redirectMaster);
        redirect.WriteAddress(m_Settings.redirectFacilitator);
        Send(redirect, host);
    }
    if (!m_Settings.text.empty())
    {
        NetKitBitStream message;
        message.WriteUInt8(202);
        // The length sent need not match the bytes that follow: a 5-byte text with declaredLength
        // 100 goes out as 100 and then 5 bytes. A negative value is sent as its unsigned pattern,
        // -1 as 4294967295.
        int32_t length = m_Settings.declaredLength != 0 ? m_Settings.declaredLength : int32_t(m_Settings.text.size());
        message.WriteUInt32(uint32_t(length));
        message.WriteBytes(m_Settings.text.data(), m_Settings.text.size());
        Send(message, host);
    }
}

void MasterServer::HandleRemove(const NetKitPacket& packet, NetKitBitStream& in)
{
    NetKitRemoveRowRequest request;
    // Parsing comes first, so a malformed request ends here without an answer, while a wrong
    // password is answered by CheckPassword. A removal that succeeds or finds no row sends nothing
    // back.
    if (!ReadRemoveRowRequest(in, request) || !CheckPassword(request.password, request.table, packet.sender))
        return;
    auto found = m_Tables.find(request.table);
    if (found == m_Tables.end())
        return;
    std::vector<Row>& rows = found->second;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].id == request.rowID && rows[i].owner == packet.sender)
        {
            // The erase shifts the later rows, so the loop must not carry on with this index. It
            // has no need to, since one counter numbers the rows of all tables.
            rows.erase(rows.begin() + long(i));
            Report("removed row " + std::to_string(request.rowID) + " of \"" + request.table + "\"");
            return;
        }
    }
}

void MasterServer::DropRowsOf(const NetKitAddress& owner)
{
    // Emptied tables stay in the map, so a later query of one gets a reply with no rows instead of
    // the unknown-table answer.
    for (auto& table : m_Tables)
    {
        std::vector<Row>& rows = table.second;
        for (size_t i = rows.size(); i-- > 0;)
        {
            if (rows[i].owner == owner)
                rows.erase(rows.begin() + long(i));
        }
    }
}

void MasterServer::HandleQuery(const NetKitPacket& packet, NetKitBitStream& in)
{
    NetKitQueryRequest request;
    if (!ReadQueryRequest(in, request) || !CheckPassword(request.password, request.table, packet.sender))
        return;
    auto found = m_Tables.find(request.table);
    NetKitBitStream answer;
    if (found == m_Tables.end())
    {
        answer.WriteUInt8(kNetKitDatabaseUnknownTable);
        answer.WriteString(request.table);
        Send(answer, packet.sender);
        return;
    }
    NetKitDatabaseTable table = ReplyTable();
    for (const Row& row : found->second)
    {
        NetKitDatabaseRow reply;
        reply.rowID = row.id;
        reply.cells.push_back(NetKitCell::Number(row.id));
        reply.cells.push_back(NetKitCell::Text(NetKitAddressToString(row.owner, false)));
        reply.cells.push_back(NetKitCell::Number(row.owner.port));
        // The time passes through a double, which holds whole seconds exactly up to 2^53.
        reply.cells.push_back(NetKitCell::Number(double(row.lastUpdate)));
        reply.cells.insert(reply.cells.end(), row.cells.begin(), row.cells.end());
        reply.cells.push_back(NetKitCell::Text(NetKitGUIDToString(row.guid)));
        table.rows.push_back(reply);
    }
    answer.WriteUInt8(kNetKitDatabaseQueryReply);
    WriteDatabaseTable(answer, table);
    Send(answer, packet.sender);
    Report("answered a query of \"" + request.table + "\" with " + std::to_string(table.rows.size()) + " rows");
}
