/*
 * Publishes a running server's row on a master server and fetches the list of hosts registered
 * there. A registration or query that finds no connection starts one, leaves its texts and a
 * pending flag in the members, and is repeated by HandlePacket once the connection is accepted.
 * NetworkUpdate drives the periodic refresh, the idle shutdown and the query peer's packets, so it
 * has to be called regularly. A redirect, or a connection lost while serving, goes back through
 * the same connect-and-repeat path.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Platform/netkit/NetKitTime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <arpa/inet.h>
#include <algorithm>
#include <ctime>

IMPLEMENT_CLASS(MasterServerInterface)

namespace
{
// Twelve tries at 500 ms intervals give one connection attempt about 6 seconds in all. Both the
// registration and the query connection use these values.
const int kConnectAttempts = 12;
const uint32_t kConnectIntervalMS = 500;
const int64_t kRegistrationSpacingSeconds = 2;
const int64_t kQueryPeerIdleSeconds = 20;

// The order must match the cells built in BuildHostRow, which are paired with these names by
// index. The reply reader relies on the same order, shifted by the four cells in front: "Port" is
// 6 here and cell 10 in a reply.
const char* const kColumnNames[kHostRowCells] = { "NAT", "Game name", "Connected players", "Player limit",
    "Password protected", "IP address", "Port", "Comment" };

// The default clock behind Now(). It counts whole seconds, the unit of the registration spacing,
// the idle limit and the update rate.
int64_t WallSeconds()
{
    return int64_t(std::time(nullptr));
}

std::string AddressText(const NetKitAddress& address)
{
    return NetKitAddressToString(address);
}

// Errors still reach the log when there is no network manager, whereas the info and full levels
// below are dropped then.
void NetError(const std::string& text)
{
    if (NetworkManager* network = GetNetworkManagerPtr())
        network->NetError(text);
    else
        ErrorString(text);
}

void NetInfo(const std::string& text)
{
    if (NetworkManager* network = GetNetworkManagerPtr())
        network->NetInfo(text);
}

void NetFull(const std::string& text)
{
    if (NetworkManager* network = GetNetworkManagerPtr())
        network->NetFull(text);
}

// True only when a network manager exists, so code behind this check may use the manager pointer
// without testing it again.
bool IsRunningServer()
{
    NetworkManager* network = GetNetworkManagerPtr();
    return network != nullptr && network->GetPeerType() == kServer;
}

// Callers return right after this, before they have stored anything from the refused message.
void RefuseReply(int identifier, const NetKitAddress& sender, const char* reason)
{
    ErrorString(FormatString("Refused message %d from master server %s: %s", identifier, AddressText(sender).c_str(),
        reason));
}
} // namespace

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return static_cast<MasterServerInterface*>(GetManagerPtrFromTable(kMasterServerInterfaceIndex));
}

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QueryPeer(new NetKitPeer()), m_Seconds(WallSeconds)
{
    m_Address.port = kDefaultMasterServerPort;
    // Idle time counts from construction, not from 0. The clock is set in the initializer list
    // because Now() calls through it here.
    m_LastQueryTime = Now();
}

MasterServerInterface::~MasterServerInterface()
{
    m_QueryPeer->Shutdown(0);
}

void MasterServerInterface::SetSecondsSource(SecondsFunction source)
{
    m_Seconds = source ? source : WallSeconds;
}

// The query client holds a raw pointer to the old peer, so it is detached before reset() deletes
// that peer. ConnectQueryPeer attaches it to the new one at the next connect.
void MasterServerInterface::SetKitSettings(const NetKitPeerSettings& settings)
{
    ShutdownQueryPeer(0);
    m_KitSettings = settings;
    m_QueryPeer.reset(new NetKitPeer(settings));
}

// The peer object is kept and only shut down, so a later query can start it again with the same
// kit settings.
void MasterServerInterface::Reset()
{
    Super::Reset();
    m_QueryPeer->Shutdown(100);
    m_QueryClient.Detach();
    m_HostList.clear();
    m_Address = NetKitAddress();
    m_Address.port = kDefaultMasterServerPort;
    m_RowIdentifier = -1;
    m_GameType.clear();
    m_HostGameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = false;
    m_QueryPending = false;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

std::string MasterServerInterface::GetIPAddress() const
{
    return NetKitAddressToString(m_Address, false);
}

// A failed lookup leaves the previous address in place.
void MasterServerInterface::SetIPAddress(const std::string& address)
{
    uint32_t ip = 0;
    if (!NetKitResolveIPv4(address.c_str(), ip))
    {
        ErrorString(FormatString("Could not resolve master server address %s", address.c_str()));
        return;
    }
    m_Address.ip = ip;
}

// An address that is already set wins over the default host name. Callers still test for ip 0
// afterwards, since the lookup can leave it unset.
void MasterServerInterface::ResolveMasterServer()
{
    if (m_Address.ip != 0)
        return;
    ResolveHostAddress(m_Address, m_DefaultHostName.c_str(),
        "Cannot resolve master server address, you must be connected to the internet before using it or set the "
        "address to something accessible to you.");
}

// Checks the arguments, stores them and sends a new row if the master server is connected.
// Otherwise the call ends with m_RegistrationPending set, and HandlePacket calls it again with the
// stored texts. Each refused argument is reported by its own event value.
void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
    const std::string& comment)
{
    // At least 2 seconds must lie between sends. With the last one at 100, a call at 101 is
    // dropped (99 < 100) and a call at 102 goes on. The drop is silent, with no event.
    if (m_RegistrationPending || Now() - kRegistrationSpacingSeconds < m_LastUpdateTime)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        BroadcastNetworkMessage(kOnMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        BroadcastNetworkMessage(kOnMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    if (!IsRunningServer())
    {
        ErrorString("It's not possible to register a host until it is running.");
        BroadcastNetworkMessage(kOnMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }
    // Stored before the connection is checked, because the repeat after connecting takes its
    // arguments from these members.
    m_HostGameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    m_RegistrationClient.Attach(&GetNetworkManagerPtr()->GetKitPeer());
    if (!EnsureRegistrationConnection())
        return;

    // The result is ignored on purpose of registering: the row is sent even when its cells equal
    // those built last time.
    BuildHostRow();
    m_LastUpdateTime = Now();
    SendHostRow(false);
    NetworkManager& network = *GetNetworkManagerPtr();
    NetFull(FormatString("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, "
                         "%d, %s, \"%s\"",
        network.GetUseNat() ? "" : "non-", m_GameName.c_str(), int(m_RowCells[2].cell.number),
        int(m_RowCells[3].cell.number), network.HasIncomingPassword() ? "password protected" : "not password protected",
        m_Comment.c_str()));
    // Set once the row is sent, without waiting for the answer. The master server's confirmation
    // arrives later in HandleRowIdentifier.
    m_Registered = true;
}

// Returns true only when the network manager's peer is already connected to the master server.
// False means either that the attempt could not start, which is broadcast, or that it is under way
// with m_RegistrationPending set. Callers simply return in both cases, since an accepted
// connection repeats the registration.
bool MasterServerInterface::EnsureRegistrationConnection()
{
    ResolveMasterServer();
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return false;
    NetKitPeer& peer = network->GetKitPeer();
    if (peer.IsActive() && peer.IsConnected(m_Address))
        return true;
    std::string host = NetKitAddressToString(m_Address, false);
    // Address 0 is tested first, so Connect is not called without a resolved address.
    if (m_Address.ip == 0 || !peer.Connect(host.c_str(), m_Address.port, std::string(), kConnectAttempts,
                                 kConnectIntervalMS))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        BroadcastNetworkMessage(kOnFailedToConnectToMasterServer, kNoPongFromAnyAddress);
        return false;
    }
    NetInfo(FormatString("Attempting to connect to master server at %s:%d", host.c_str(), int(m_Address.port)));
    m_RegistrationPending = true;
    return false;
}

// Needs a network manager and cells from BuildHostRow. Without an identifier the request has
// hasRowID false, and the rowID cast from -1 carries no row.
void MasterServerInterface::SendHostRow(bool withIdentifier)
{
    NetKitUpdateRowRequest request;
    request.protocol = m_Protocol;
    request.table = m_HostGameType;
    request.updateMode = 1;
    request.hasRowID = withIdentifier;
    request.rowID = uint32_t(m_RowIdentifier);
    request.cells = m_RowCells;
    // Attached again each time: the manager may have replaced its peer since.
    m_RegistrationClient.Attach(&GetNetworkManagerPtr()->GetKitPeer());
    m_RegistrationClient.UpdateRow(request, m_Address, false);
}

// Collects the server's current values and compares them with the cells built last. It returns
// true and replaces m_RowCells when something differs, and returns false when the stored row is
// still current.
bool MasterServerInterface::BuildHostRow()
{
    LocalAddressList addresses;
    int count = ListLocalIPv4Addresses(addresses);
    if (count == 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");

    NetworkManager& network = *GetNetworkManagerPtr();
    // A non-dedicated server counts its own player. With 3 connections and a maximum of 8 it
    // reports 4 of 9, and a dedicated one reports 3 of 8.
    int extra = m_DedicatedServer ? 0 : 1;
    std::vector<NetKitCell> cells = {
        NetKitCell::Number(network.GetUseNat() ? 1 : 0),
        NetKitCell::Text(m_GameName),
        NetKitCell::Number(int(network.GetConnections().size()) + extra),
        NetKitCell::Number(network.GetMaxConnections() + extra),
        NetKitCell::Number(network.HasIncomingPassword() ? 1 : 0),
        NetKitCell::Binary(addresses, size_t(count) * kLocalAddressSlotBytes),
        NetKitCell::Number(network.GetKitPeer().GetInternalAddress().port),
        NetKitCell::Text(m_Comment),
    };

    // The size test covers the first build, when m_RowCells is empty. It also keeps the loop below
    // from indexing into an empty vector.
    bool changed = m_RowCells.size() != size_t(kHostRowCells) || count == 0;
    for (size_t i = 0; !changed && i < cells.size(); ++i)
        changed = cells[i] != m_RowCells[i].cell;
    if (!changed)
        return false;
    m_RowCells.clear();
    for (size_t i = 0; i < cells.size(); ++i)
        m_RowCells.push_back(NetKitCellUpdate { kColumnNames[i], cells[i] });
    return true;
}

// The refresh path, used by the timer, after a lost connection and after a redirect. Unlike
// RegisterHost it sends only a changed row and skips the 2 second spacing.
void MasterServerInterface::UpdateHost()
{
    if (!EnsureRegistrationConnection())
        return;
    if (!BuildHostRow())
        return;
    m_LastUpdateTime = Now();
    // Until the master server has returned an identifier there is no row to name, so the row goes
    // out as a new one.
    if (m_RowIdentifier == -1)
    {
        SendHostRow(false);
        NetInfo("Sent new host update to master server");
    }
    else
    {
        SendHostRow(true);
        NetInfo(FormatString("Sent host update to master server with identifier %d", m_RowIdentifier));
    }
    m_Registered = true;
}

// The remove request is built first because it needs the table name and row identifier cleared
// below. With m_Registered false, the automatic refresh stops too.
void MasterServerInterface::UnregisterHost()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network != nullptr && network->GetKitPeer().IsConnected(m_Address))
    {
        NetKitRemoveRowRequest request;
        request.table = m_HostGameType;
        request.rowID = uint32_t(m_RowIdentifier);
        m_RegistrationClient.Attach(&network->GetKitPeer());
        m_RegistrationClient.RemoveRow(request, m_Address, false);
    }
    if (network != nullptr && network->GetPeerType() == kServer)
        m_RegistrationClient.Detach();
    m_RowIdentifier = -1;
    m_GameType.clear();
    m_HostGameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Taken before the early returns, so repeated calls keep the query peer from being shut down
    // as idle even while one is pending.
    m_LastQueryTime = Now();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for the repeat after connecting. HandleQueryReply also writes it into each listed host
    // as its game type.
    m_GameType = gameType;
    ResolveMasterServer();
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_Address))
    {
        NetKitQueryRequest request;
        request.protocol = m_Protocol;
        request.table = m_GameType;
        m_QueryClient.QueryTable(request, m_Address, false);
        return;
    }
    ConnectQueryPeer();
    m_QueryPending = true;
}

// Starts the query peer if it is not active and begins connecting. The query itself is sent later,
// when HandlePacket sees the connection accepted.
void MasterServerInterface::ConnectQueryPeer()
{
    ResolveMasterServer();
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0))
        BroadcastNetworkMessage(kOnFailedToConnectToMasterServer, kCouldNotStartPeer);
    // ShutdownQueryPeer and Reset detach the client, so it is attached again for each connect.
    m_QueryClient.Attach(m_QueryPeer.get());
    std::string host = NetKitAddressToString(m_Address, false);
    if (m_Address.ip != 0 && m_QueryPeer->Connect(host.c_str(), m_Address.port, std::string(), kConnectAttempts,
                                 kConnectIntervalMS))
        return;
    ErrorString("Internal error while attempting to connect to master server.");
    BroadcastNetworkMessage(kOnFailedToConnectToMasterServer, kConnectCallRefused);
}

void MasterServerInterface::ShutdownQueryPeer(uint32_t blockMS)
{
    m_QueryPeer->Shutdown(blockMS);
    m_QueryClient.Detach();
}

// The refresh comes before the activity check because it uses the network manager's peer and must
// run even when the query peer is down.
void MasterServerInterface::NetworkUpdate()
{
    if (!m_QueryPeer)
        return;
    int64_t now = Now();
    // The comparison is strict: at a rate of 10 with the last update at 100, the refresh first
    // runs at 111. A rate of 0 or less turns it off, and a pending registration holds it back.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() > 1
        && !m_RegistrationPending)
        UpdateHost();
    if (!m_QueryPeer->IsActive())
        return;
    // With the last query at 100 the peer is shut down from 121 on. This applies only while no
    // host is registered or waiting to be.
    if (!m_Registered && !m_RegistrationPending && now > m_LastQueryTime + kQueryPeerIdleSeconds)
    {
        ShutdownQueryPeer(50);
        return;
    }
    NetKitPacket packet;
    // Activity is tested again for each packet, since handling one can shut this peer down, as a
    // redirect does.
    while (m_QueryPeer->IsActive() && m_QueryPeer->Receive(packet))
        HandlePacket(packet);
}

// Handles packets by identifier, the connection events as well as the master server's replies. The
// two pending flags tell what was waiting when a connection is accepted.
void MasterServerInterface::HandlePacket(const NetKitPacket& packet)
{
    if (packet.data.empty())
        return;
    int identifier = NetworkManager::GetPacketIdentifier(packet.data);
    std::string from = AddressText(packet.sender);
    switch (identifier)
    {
    case kNetKitConnectionRequestAccepted:
        NetInfo(FormatString("Connected to master server at %s", from.c_str()));
        if (m_RegistrationPending)
        {
            // Cleared before the repeat, because RegisterHost returns at once while this flag is
            // set.
            m_RegistrationPending = false;
            // The stored texts are the arguments: copies, since registering stores them again.
            std::string type = m_HostGameType, name = m_GameName, comment = m_Comment;
            // The connection was made for this registration: the 2 s spacing
            // must not drop it (a redirect right after a registration would
            // otherwise leave the host unregistered).
            m_LastUpdateTime = 0;
            RegisterHost(type, name, comment);
        }
        if (m_QueryPending)
        {
            // Cleared first for the same reason: QueryHostList drops calls while a query is
            // pending.
            m_QueryPending = false;
            QueryHostList(std::string(m_GameType));
        }
        break;
    case kNetKitConnectionAttemptFailed:
        ErrorString(FormatString("Failed to connect to master server at %s", from.c_str()));
        BroadcastNetworkMessage(kOnFailedToConnectToMasterServer, identifier);
        // Clearing m_Registered as well stops the timed refresh from retrying on its own. It
        // starts again after a new RegisterHost.
        m_RegistrationPending = false;
        m_Registered = false;
        // No connection will come: a query left pending would block every later one.
        m_QueryPending = false;
        break;
    case kNetKitAlreadyConnected:
        NetError("Already connected to the master server, the server probably hasn't cleaned up because of an "
                 "abrupt disconnection.");
        BroadcastNetworkMessage(kOnFailedToConnectToMasterServer, identifier);
        m_QueryPending = false;
        break;
    case kNetKitDisconnectionNotification:
        LogString("Disconnected from master server");
        BroadcastNetworkMessage(kOnDisconnectedFromMasterServer, identifier);
        m_QueryPending = false;
        break;
    case kNetKitConnectionLost:
        if (IsRunningServer())
        {
            LogString("Lost connection to master server, reconnecting and resending host info");
            // The host texts are kept, so UpdateHost can reconnect and the accepted connection
            // registers the same game again.
            m_RegistrationPending = false;
            m_Registered = false;
            UpdateHost();
        }
        else
        {
            ErrorString("Connection with master server lost");
            BroadcastNetworkMessage(kOnDisconnectedFromMasterServer, identifier);
            m_QueryPending = false;
        }
        break;
    case kNetKitConnectionBanned:
        ErrorString("Temporarily banned from the master server");
        BroadcastNetworkMessage(kOnFailedToConnectToMasterServer, identifier);
        m_RegistrationPending = false;
        m_QueryPending = false;
        break;
    case kNetKitDatabaseQueryReply:
        HandleQueryReply(packet);
        break;
    case kNetKitDatabaseUnknownTable:
        ErrorString("Unkown game type");
        break;
    case kNetKitDatabaseIncorrectPassword:
        ErrorString("Incorrect master server password");
        break;
    case kMasterServerRowIdentifier:
        HandleRowIdentifier(packet);
        break;
    case kMasterServerRedirect:
        HandleRedirect(packet);
        break;
    case kMasterServerText:
        HandleText(packet);
        break;
    default:
        NetError(FormatString("Unknown message from master server (%s) %d", from.c_str(), identifier));
        break;
    }
}

// Replaces the whole list with the rows of this reply. Three rows with one invalid leave two hosts
// in the list.
void MasterServerInterface::HandleQueryReply(const NetKitPacket& packet)
{
    LogString("Incoming host list query response from master server.");
    std::vector<MasterServerReplyRow> rows;
    bool readable = ReadHostListReply(packet.data.data(), packet.data.size(), m_GameType, rows);
    m_HostList.clear();
    if (!readable)
    {
        BroadcastNetworkMessage(kOnMasterServerEvent, kHostListReceived);
        return;
    }
    for (const MasterServerReplyRow& row : rows)
    {
        if (!row.valid)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        // Such a row stays in the list, only without IP addresses, since the other cells were
        // readable.
        if (row.malformedAddressBytes != 0)
            ErrorString(FormatString("Malformed data inside IP information packet. Size was %f",
                double(row.malformedAddressBytes)));
        m_HostList.push_back(row.host);
        BroadcastNetworkMessage(kOnMasterServerEvent, kHostListReceived);
    }
}

void MasterServerInterface::HandleRowIdentifier(const NetKitPacket& packet)
{
    uint32_t identifier = 0;
    if (!ReadRowIdentifier(packet.data.data(), packet.data.size(), identifier))
    {
        RefuseReply(kMasterServerRowIdentifier, packet.sender, "no identifier");
        return;
    }
    // The row identifier is signed: a value past its range would read as "none".
    if (identifier > 0x7FFFFFFFu)
    {
        RefuseReply(kMasterServerRowIdentifier, packet.sender, "identifier out of range");
        return;
    }
    LogString(FormatString("Received identifier %u from master server", identifier));
    BroadcastNetworkMessage(kOnMasterServerEvent, kRegistrationSucceeded);
    // From here on UpdateHost sends changes to this row instead of adding a new one.
    m_RowIdentifier = int(identifier);
}

void MasterServerInterface::HandleRedirect(const NetKitPacket& packet)
{
    NetKitAddress master, facilitator;
    if (!ReadRedirect(packet.data.data(), packet.data.size(), master, facilitator))
    {
        RefuseReply(kMasterServerRedirect, packet.sender, "two addresses expected");
        return;
    }
    // Tested before anything is stored, so a refused redirect leaves the current address in use.
    if (master.ip == 0 || master.port == 0)
    {
        RefuseReply(kMasterServerRedirect, packet.sender, "no master-server address");
        return;
    }
    // Saved because m_Address is overwritten below, while the old connection must still be closed
    // by its own address.
    NetKitAddress previous = m_Address;
    NetworkManager* network = GetNetworkManagerPtr();
    if (network != nullptr)
    {
        network->SetFacilitatorAddress(facilitator);
        network->SetMasterServerAddress(previous);
    }
    m_Address = master;
    // Both flags described the old master server. UpdateHost sets the pending flag again when it
    // starts connecting to the new one.
    m_RegistrationPending = false;
    m_Registered = false;
    std::string masterText = AddressText(master), facilitatorText = AddressText(facilitator);
    if (IsRunningServer())
    {
        network->GetKitPeer().CloseConnection(previous, true);
        LogString(FormatString("Redirecting master server host updates to %s", masterText.c_str()));
        LogString(FormatString("Changing facilitator location to %s", facilitatorText.c_str()));
        UpdateHost();
    }
    else
    {
        LogString(FormatString("Redirecting master server host list queries to %s", masterText.c_str()));
        LogString(FormatString("Changing facilitator location to %s", facilitatorText.c_str()));
        ShutdownQueryPeer();
        // A query waiting on the old connection would make QueryHostList return early, so the flag
        // is cleared before the last game type is asked for again.
        m_QueryPending = false;
        QueryHostList(std::string(m_GameType));
    }
}

void MasterServerInterface::HandleText(const NetKitPacket& packet)
{
    std::string text;
    if (!ReadServerText(packet.data.data(), packet.data.size(), text))
    {
        RefuseReply(kMasterServerText, packet.sender, "no length");
        return;
    }
    if (text.empty())
        return;
    // Cut at a zero byte too: the text is logged as a C string.
    LogString(std::string("Message from master server: ") + text.c_str());
}
