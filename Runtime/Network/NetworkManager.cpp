/*
 * Runs the network session: it starts the peer as server or client, tracks players and views, and
 * routes what arrives. NetworkUpdate drives it by ending overdue pings, passing received packets
 * through DispatchPacket to their handlers, and then sending view state. A client has no role
 * until its link is accepted, it has asked for initialization, and the server's answer has brought
 * a player number and view ID batches. Handlers share the player list, the group masks, the view
 * lists and the ID allocator. Disconnect announces the end of a running session before ResetState
 * clears its data, so script handlers still see the old state.
 */
#include "Runtime/Network/NetworkManager.h"

#include "Platform/netkit/NetKitTime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/PingThread.h"
#include "Runtime/Network/PingTime.h"
#include "Runtime/Network/ReachabilityTester.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <cstdarg>
#include <cstdio>

IMPLEMENT_CLASS(NetworkManager)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

namespace
{
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer messages are cut to 1023 characters by vsnprintf, which still ends them with a null.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string AddressText(const NetKitAddress& address)
{
    return NetKitAddressToString(address);
}

// Twelve attempts 500 ms apart give a server about six seconds to answer.
const int kConnectAttempts = 12;
const uint32_t kConnectIntervalMS = 500;
const int kPingConnectLimitSeconds = 5;
// Room for the facilitator and proxy links beside the players.
const int kServerExtraLinks = 2;
const int kClientLinks = 2;

double KitRealtime()
{
    return double(NetKitGetTimeMS()) / 1000.0;
}

// Removes the first match only, which is enough because the add functions remove a view before
// appending it. The other views keep their order, and a view that is not listed changes nothing.
void RemoveView(std::vector<NetworkView*>& list, NetworkView* view)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == view)
        {
            list.erase(list.begin() + long(i));
            return;
        }
    }
}

// Looks at the low byte alone, and callers shift by that same byte, so the shift stays within
// 0-31. Group 31 passes and 32 does not; -1 becomes 255 and fails; 256 counts as group 0.
bool IsGroup(int group)
{
    return (group & 0xFF) < 32;
}
} // namespace

// The reverse map from prefab to GUID is not stored; PostLoad derives it from m_AssetToPrefab.
template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}

NetworkManager& GetNetworkManager()
{
    return *static_cast<NetworkManager*>(GetManagerFromTable(kNetworkManagerIndex));
}

NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(GetManagerPtrFromTable(kNetworkManagerIndex));
}

NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_DebugLevel(0), m_Sendrate(15.0f), m_Peer(new NetKitPeer()), m_Realtime(KitRealtime)
{
    m_ViewIDAllocator.reset(new ViewIDBatchAllocator());
    m_PingThread.reset(new PingThread());
    // Batches hold 50 IDs. The last two arguments are the server's player number and this peer's
    // own, which is -1 until a session gives it one.
    m_ViewIDAllocator->Reset(50, m_MinimumViewIDs, 0, -1);
    m_Peer->AttachPlugin(&m_NatPunchthrough);
    RegisterRemoteCalls();
    ResetNatState();
    ResetProxyState();
}

NetworkManager::~NetworkManager()
{
    Disconnect(0, true);
}

int NetworkManager::FindOwner(const NetworkViewID& id) const
{
    return m_ViewIDAllocator->FindOwner(id);
}

void NetworkManager::Reset()
{
    Super::Reset();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
    m_PrefabToAsset.clear();
}

void NetworkManager::SetAssetToPrefab(const AssetToPrefab& map)
{
    m_AssetToPrefab = map;
    // Lookups by prefab use the reverse map, so it has to be rebuilt whenever the forward map is
    // replaced.
    PostLoad(0);
}

void NetworkManager::PostLoad(int mode)
{
    Super::PostLoad(mode);
    m_PrefabToAsset.clear();
    // If two GUIDs name the same prefab, the one met last in the walk is what FindAssetGUID
    // returns.
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

// guid is written only on success; on false the caller's value is unchanged.
bool NetworkManager::FindAssetGUID(PPtr<Orrex::GameObject> prefab, PrefabAssetGUID& guid) const
{
    auto found = m_PrefabToAsset.find(prefab.GetInstanceID());
    if (found == m_PrefabToAsset.end())
        return false;
    guid = found->second;
    return true;
}

void NetworkManager::SetKitSettings(const NetKitPeerSettings& settings)
{
    // The old session has to end while its peer still exists. The new peer starts with neither
    // plugin nor remote calls, so both are attached again below.
    Disconnect(0, true);
    m_KitSettings = settings;
    m_Peer.reset(new NetKitPeer(settings));
    m_Peer->AttachPlugin(&m_NatPunchthrough);
    RegisterRemoteCalls();
}

namespace
{
const char kRequestViewIDBatch[] = "__RPCRequestViewIDBatch";
const char kReceiveViewIDBatch[] = "__RPCReceiveViewIDBatch";
// View ID numbers stay below 2^29, or 536,870,912. With batches of 50, index 10,737,417 is the
// last that fits: it ends at 536,870,900, and the next would end at 536,870,950.
const uint64_t kViewIDNumberLimit = uint64_t(1) << 29;
}

void NetworkManager::RegisterRemoteCalls()
{
    m_Peer->RegisterRemoteCall(kRequestViewIDBatch, &NetworkManager::RequestViewIDBatch, this);
    m_Peer->RegisterRemoteCall(kReceiveViewIDBatch, &NetworkManager::ReceiveViewIDBatch, this);
    m_Peer->RegisterRemoteCall("__RPCNetworkInstantiate", &NetworkManager::ReceiveInstantiate, this);
    m_Peer->RegisterRemoteCall("__RPCNetworkDestroy", &NetworkManager::ReceiveDestroy, this);
    // Script calls are registered on the peer as well, so the list is emptied and filled again to
    // match the peer now in use.
    m_ScriptCalls.clear();
    for (const std::string& name : ScriptCallNameList())
        RegisterScriptCall(name);
}

void NetworkManager::RefuseCall(const char* name, const NetKitAddress& sender, const char* reason) const
{
    NetError(Format("Refused call '%s' from %s: %s", name, AddressText(sender).c_str(), reason));
}

// The server's half of the batch exchange. AllocateViewID on a client sends the request, and the
// batch index returned here arrives in its ReceiveViewIDBatch.
void NetworkManager::RequestViewIDBatch(NetKitBitStream&, const NetKitAddress& sender, uint64_t, void* self)
{
    NetworkManager& manager = *static_cast<NetworkManager*>(self);
    if (manager.m_PeerType != kServer)
    {
        manager.RefuseCall(kRequestViewIDBatch, sender, "not a server");
        return;
    }
    int player = manager.FindPlayerByAddress(sender);
    if (player == kNoPlayer)
    {
        manager.NetError("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    ViewIDBatchAllocator& allocator = *manager.m_ViewIDAllocator;
    // Without this cap, one player's repeated requests could use up the number range that all
    // players share.
    if (allocator.CountBatchesOf(player) >= manager.m_MaxBatchesPerPlayer)
    {
        manager.RefuseCall(kRequestViewIDBatch, sender, "the player has all the batches it may have");
        return;
    }
    // Counts the batch about to be assigned: with 4 assigned and a size of 50, the test is on 5 *
    // 50 = 250. The products are 64-bit so that they cannot wrap below the limit.
    if (uint64_t(allocator.GetAssignedBatchCount() + 1) * uint64_t(allocator.GetBatchSize()) > kViewIDNumberLimit)
    {
        manager.RefuseCall(kRequestViewIDBatch, sender, "no batch is left below 2^29");
        return;
    }
    int batch = allocator.AssignBatch(player);
    NetKitBitStream parameters;
    parameters.WriteUInt32(uint32_t(batch));
    if (manager.SendCall(kReceiveViewIDBatch, parameters, sender, kNetKitStampNow))
        manager.NetFull(Format("Sent batch %d of size %d to %d\n", batch, allocator.GetBatchSize(), player));
    else
        manager.NetError("Failed to send RPC batch to client!");
}

void NetworkManager::ReceiveViewIDBatch(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t, void* self)
{
    NetworkManager& manager = *static_cast<NetworkManager*>(self);
    ViewIDBatchAllocator& allocator = *manager.m_ViewIDAllocator;
    uint32_t batch = 0;
    // Only a peer that is not a server takes a batch, and only from its server's address;
    // otherwise another system could have this one hand out IDs it does not own.
    if (!parameters.ReadUInt32(batch) || manager.m_PeerType == kServer || sender != manager.m_ServerAddress)
    {
        manager.NetError("Failed receiving RPC batch index");
        return;
    }
    // The index is widened before 1 is added, as 0xFFFFFFFF + 1 would wrap to 0 in 32 bits and
    // pass.
    if ((uint64_t(batch) + 1) * uint64_t(allocator.GetBatchSize()) > kViewIDNumberLimit)
    {
        manager.RefuseCall(kReceiveViewIDBatch, sender, "a batch past the view ID range");
        return;
    }
    allocator.AddReceivedBatch(int(batch));
    // Balances the count AllocateViewID added when it asked: one batch fewer is on its way.
    allocator.AddRequestedBatches(-1);
}

// At debug level 0 only errors are logged, NetInfo needs 1 or more and NetFull 2 or more. A
// negative level silences errors from here too.
void NetworkManager::NetError(const std::string& text) const
{
    if (m_DebugLevel >= 0)
        LogMessageString(text, 0, __FILE__, __LINE__, kErrorMode, GetInstanceID());
}

void NetworkManager::NetInfo(const std::string& text) const
{
    if (m_DebugLevel > 0)
        LogMessageString(text, 0, __FILE__, __LINE__, kLogMode, GetInstanceID());
}

void NetworkManager::NetFull(const std::string& text) const
{
    if (m_DebugLevel > 1)
        LogMessageString(text, 0, __FILE__, __LINE__, kLogMode, GetInstanceID());
}

void NetworkManager::Refuse(int identifier, const NetKitAddress& sender, const char* reason) const
{
    NetError(Format("Refused message %d from %s: %s", identifier, AddressText(sender).c_str(), reason));
}

// Clears what belongs to one session. The view lists stay, since the views outlive the connection,
// and so do the minimum view ID count and the facilitator and proxy addresses.
void NetworkManager::ResetState()
{
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = NetKitAddress();
    m_InitializationSentTo = NetKitAddress();
    m_ConnectPassword.clear();
    m_PlayerID = kNoPlayer;
    m_PlayerCounter = 0;
    m_PendingPingConnect = false;
    m_PingedAddresses.clear();
    // A time before zero lets the first state round go out without waiting a full interval: at 15
    // per second, 1/15 - 1 is below any clock value from 0 up.
    m_LastSendTime = -1.0;
    m_ScopeIndices.clear();
    m_BufferedCalls.clear();
    // Views keep flags by scope index. The indices start again from 0 in the next session, so old
    // flags would otherwise apply to a different player.
    for (NetworkView* view : m_AllViews)
        view->ClearPlayerState();
}

void NetworkManager::Disconnect(uint32_t timeoutMS, bool resetSecurity)
{
    int previousType = m_PeerType;
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        masterServer->UnregisterHost();
        masterServer->ShutdownQueryPeer();
    }
    m_Peer->Shutdown(timeoutMS);
    // Only a session that had reached a role is announced. Calling Disconnect while idle, as the
    // start functions may do, therefore sends scripts nothing.
    if (previousType == kServer || previousType == kClient)
        BroadcastNetworkMessage(kOnDisconnectedFromServer, kNetKitDisconnectionNotification);
    // InitializeServer passes false, so the security layer and the incoming password that were set
    // up before the start stay in force.
    if (resetSecurity)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(std::string());
    }
    ResetState();
}

void NetworkManager::InitializeSecurity()
{
    if (!m_Peer->InitializeSecurity())
        NetError("You may not be connected when initializing security layer.");
}

int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    Disconnect(200, false);
    m_MaxConnections = connections;
    m_UseNat = useNat;
    // The ports are range-checked as ints because the cast to 16 bits would turn 65536 into 0.
    // Startup gets two links more than the player count, while the incoming limit below stays at
    // the players alone.
    if (connections < 0 || listenPort < 0 || listenPort > 65535
        || !m_Peer->Startup(connections + kServerExtraLinks, uint16_t(listenPort)))
    {
        NetError("Failed to initialize network interface. Is the listen port already in use?");
        return kCouldNotStartPeer;
    }
    m_Peer->SetMaximumIncomingConnections(uint16_t(connections));
    m_PlayerID = 0;
    // ResetState left the mask at 0; here all 32 groups start enabled.
    m_SendingGroups = ~0u;
    m_PlayerCounter = 0;
    m_ViewIDAllocator->Reset(50, m_MinimumViewIDs, 0, -1);
    // The server takes its first batch directly, so it can allocate view IDs as soon as the start
    // is announced.
    m_ViewIDAllocator->AddServerBatch(m_ViewIDAllocator->AssignBatch(0));
    // The role is set before scripts hear of the start, so a handler can instantiate at once.
    // Instantiate refuses to work while the type is still kDisconnected.
    m_PeerType = kServer;
    if (useNat && !ConnectToFacilitator())
        NetError("Failed to connect to NAT facilitator\n");
    // 0 means no relay: GetPlayerAddress gives the proxied address only once this is set.
    m_RelayPort = 0;
    bool proxyUnreachable = m_UseProxy && !ConnectToProxy();
    NetInfo("Running as server. Player ID is 0.");
    BroadcastNetworkMessage(kOnServerInitialized, 0);
    // The start still succeeds, but scripts hear that no relay will come.
    if (proxyUnreachable)
    {
        NetError("Failed to connect to proxy server");
        BroadcastNetworkMessage(kOnServerInitialized, -1);
    }
    return kConnectionSucceeded;
}

// Success means only that the attempt has begun. The role changes later, in
// HandleClientInitialization, and a failed attempt reaches scripts through FailedToConnect.
int NetworkManager::StartClientLink(const NetKitAddress& server, const std::string& password)
{
    std::string host = NetKitAddressToString(server, false);
    if (!m_Peer->Connect(host.c_str(), server.port, password, kConnectAttempts, kConnectIntervalMS))
    {
        NetError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return kConnectCallRefused;
    }
    NetInfo("Running as client. No player ID set yet.");
    return kConnectionSucceeded;
}

int NetworkManager::Connect(const std::string& ip, int remotePort, int localPort, const std::string& password)
{
    Disconnect(200, true);
    if (localPort < 0 || localPort > 65535 || !m_Peer->Startup(kClientLinks, uint16_t(localPort)))
    {
        NetError("Failed to initialize network connection before connecting.");
        return kCouldNotStartPeer;
    }
    NetKitAddress server;
    server.port = uint16_t(remotePort);
    if (remotePort < 0 || remotePort > 65535 || !NetKitResolveIPv4(ip.c_str(), server.ip))
    {
        NetError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return kConnectCallRefused;
    }
    if (m_UseProxy)
    {
        // The proxy is contacted first, so the server's address and password are kept for use
        // after this call has returned.
        m_ProxiedServer = server;
        m_ConnectPassword = password;
        if (!ConnectToProxy())
        {
            NetError("Failed to connect to proxy server");
            return kCouldNotStartPeer;
        }
        return kConnectionSucceeded;
    }
    return StartClientLink(server, password);
}

// With several addresses, each is pinged and the first to answer is connected to in HandlePong. If
// none does, CheckPendingPingConnect reports the failure some seconds later, although this call
// has returned success.
int NetworkManager::Connect(const std::vector<std::string>& ips, int remotePort, int localPort, const std::string& password)
{
    if (ips.empty())
    {
        NetError("Empty host IP list given in Connect\n");
        return kEmptyAddressList;
    }
    if (ips.size() == 1)
        return Connect(ips[0], remotePort, localPort, password);
    if (!password.empty())
        m_ConnectPassword = password;
    for (const std::string& ip : ips)
    {
        if (ip.empty())
            continue;
        // The peer is started on the first non-empty address and found active on the later ones.
        // The port check is skipped along with the start.
        if (!m_Peer->IsActive() && (localPort < 0 || localPort > 65535 || !m_Peer->Startup(kClientLinks, uint16_t(localPort))))
        {
            NetError("Failed to initialize network connection before connecting.");
            return kCouldNotStartPeer;
        }
        NetKitAddress target;
        target.port = uint16_t(remotePort);
        // Only addresses that were actually pinged are listed, because HandlePong refuses a pong
        // from any other.
        if (NetKitResolveIPv4(ip.c_str(), target.ip) && m_Peer->Ping(ip.c_str(), target.port))
            m_PingedAddresses.push_back(target);
        // Set even when the ping could not be sent, so that a list without a usable address still
        // ends in the timeout message.
        m_PendingPingConnect = true;
        m_PingConnectStartSeconds = int64_t(NetKitGetTimeMS() / 1000);
    }
    return kConnectionSucceeded;
}

void NetworkManager::CloseConnection(int player, bool sendNotification)
{
    const ConnectedPlayer* record = FindPlayerRecord(player);
    if (record == nullptr)
    {
        NetError("Couldn't close connection because the player is not connected.");
        return;
    }
    m_Peer->CloseConnection(record->address, sendNotification);
}

std::vector<int> NetworkManager::GetConnections() const
{
    std::vector<int> numbers;
    for (const ConnectedPlayer& player : m_Players)
        numbers.push_back(player.playerNumber);
    return numbers;
}

void NetworkManager::SetMaxConnections(int connections)
{
    // -1 closes the server to newcomers by setting the limit to the present number of players;
    // other negative values become 0.
    if (connections == -1)
        connections = int(m_Players.size());
    if (connections < 0)
        connections = 0;
    m_MaxConnections = connections;
    // The kit takes 16 bits, so larger limits are held at 65535; a plain cast would turn 70000
    // into 4464. m_MaxConnections keeps the number asked for.
    m_Peer->SetMaximumIncomingConnections(uint16_t(connections > 0xFFFF ? 0xFFFF : connections));
}

std::string NetworkManager::GetIncomingPassword() const
{
    return m_Peer->GetIncomingPassword();
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer->SetIncomingPassword(password);
}

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    // Kept here as well because the allocator is reset when a session starts and has to be given
    // the count again.
    m_MinimumViewIDs = count;
    m_ViewIDAllocator->SetMinimumViewIDs(count);
}

void NetworkManager::SetSendingEnabled(int group, bool enabled)
{
    if (!IsGroup(group))
        return;
    uint32_t bit = 1u << (group & 0xFF);
    // Each group is one bit: disabling group 3 clears the value 8 and leaves the others as they
    // were.
    m_SendingGroups = enabled ? (m_SendingGroups | bit) : (m_SendingGroups & ~bit);
}

// Changes one player's mask, which MaySendTo reads, while the overload above changes the mask for
// this peer as a whole. An unknown player is logged as an error; a number that is not a group is
// ignored.
void NetworkManager::SetSendingEnabled(int player, int group, bool enabled)
{
    for (ConnectedPlayer& record : m_Players)
    {
        if (record.playerNumber != player)
            continue;
        NetInfo(Format(enabled ? "Enabling sending group %d for player %d" : "Disabling sending group %d for player %d",
            group, player));
        if (IsGroup(group))
        {
            uint32_t bit = 1u << (group & 0xFF);
            record.sendingGroups = enabled ? (record.sendingGroups | bit) : (record.sendingGroups & ~bit);
        }
        return;
    }
    NetError("SetSendingEnabled failed because the player is not connected.");
}

void NetworkManager::SetReceivingEnabled(int player, int group, bool enabled)
{
    for (ConnectedPlayer& record : m_Players)
    {
        if (record.playerNumber != player)
            continue;
        if (IsGroup(group))
        {
            uint32_t bit = 1u << (group & 0xFF);
            record.receivingGroups = enabled ? (record.receivingGroups | bit) : (record.receivingGroups & ~bit);
        }
        return;
    }
    NetError("SetReceivingEnabled failed because the player is not connected.");
}

int NetworkManager::GetLastPing(int player) const
{
    return m_Peer->GetLastPing(GetPlayerAddress(player));
}

double NetworkManager::GetTime() const
{
    return double(m_Peer->GetTime()) / 1000.0;
}

int NetworkManager::FindPlayerByAddress(const NetKitAddress& address) const
{
    for (const ConnectedPlayer& player : m_Players)
    {
        if (player.address == address)
            return player.playerNumber;
    }
    return kNoPlayer;
}

// The result points into m_Players, so it is valid only until a player is added or removed.
const ConnectedPlayer* NetworkManager::FindPlayerRecord(int player) const
{
    for (const ConnectedPlayer& record : m_Players)
    {
        if (record.playerNumber == player)
            return &record;
    }
    return nullptr;
}

NetKitAddress NetworkManager::GetPlayerAddress(int player) const
{
    // This server as seen through the proxy: the proxy's address, the relay port.
    if (player == kProxiedServerPlayer && m_PeerType == kServer && m_RelayPort != 0)
    {
        NetKitAddress relayed = m_ProxyAddress;
        relayed.port = m_RelayPort;
        return relayed;
    }
    const ConnectedPlayer* record = FindPlayerRecord(player);
    // An unknown player gives an empty address, not an error.
    return record ? record->address : NetKitAddress();
}

// An address without a player record may send nothing, whatever the group. On a client the list
// holds the server's record, so the same test governs what it takes from the server.
bool NetworkManager::MayReceiveFrom(const NetKitAddress& address, int group) const
{
    for (const ConnectedPlayer& player : m_Players)
    {
        if (player.address == address)
            return IsGroup(group) && (player.receivingGroups & (1u << (group & 0xFF))) != 0;
    }
    return false;
}

bool NetworkManager::MaySendTo(const NetKitAddress& address, int group) const
{
    for (const ConnectedPlayer& player : m_Players)
    {
        if (player.address == address)
            return IsGroup(group) && (player.sendingGroups & (1u << (group & 0xFF))) != 0;
    }
    NetInfo(Format("NetworkPlayer instance not found for address %s, probably not connected", AddressText(address).c_str()));
    return false;
}

NetworkViewID NetworkManager::AllocateViewID()
{
    // Stock is topped up before the ID is taken. A server adds batches to itself at once, but a
    // client's requests are answered in a later update, so its ID comes from the stock it already
    // has.
    int needed = m_ViewIDAllocator->BatchesNeeded();
    if (needed > 0)
    {
        if (m_PeerType == kServer)
        {
            for (int i = 0; i < needed; ++i)
                m_ViewIDAllocator->AddServerBatch(m_ViewIDAllocator->AssignBatch(m_PlayerID));
        }
        else if (m_PeerType == kClient)
        {
            // Batches on their way are counted before the requests go out; ReceiveViewIDBatch
            // takes one off for each that arrives.
            m_ViewIDAllocator->AddRequestedBatches(needed);
            NetKitBitStream none;
            for (int i = 0; i < needed; ++i)
            {
                if (!SendCall(kRequestViewIDBatch, none, m_ServerAddress, kNetKitStampNow))
                    NetError("Failed to request view id batch");
            }
        }
    }
    NetworkViewID id = m_ViewIDAllocator->Allocate();
    // The unassigned ID is still returned, so a caller that needs a usable one has to test for it.
    if (id.IsUnassigned())
        NetError("Failed to allocate view id because no NetworkView's were available to allocate from. You should increase the minimum client NetworkViewID count.");
    NetInfo(Format("Allocating view ID %s.\n", id.ToString().c_str()));
    return id;
}

void NetworkManager::QueuePing(PingTime* ping)
{
    m_PingThread->Enqueue(ping);
}

int NetworkManager::GetPacketIdentifier(const std::vector<uint8_t>& data)
{
    if (data.empty())
        return -1;
    // A stamped packet has the timestamp marker at byte 0, eight bytes of time, and the message's
    // own identifier at byte 9. At nine bytes or fewer there is nothing at that index, so the
    // marker itself is returned.
    if (data[0] == kNetKitTimestamp && data.size() > 9)
        return data[9];
    return data[0];
}

bool NetworkManager::SendTo(const NetKitBitStream& stream, const NetKitAddress& address)
{
    return SendPacket(stream, kNetKitReliableOrdered, address);
}

void NetworkManager::FailedToConnect(int identifier, const std::string& text)
{
    NetError(text);
    BroadcastNetworkMessage(kOnFailedToConnect, identifier);
}

// Packets are handled before state is sent, so a round already reflects the players and objects
// that this update brought in.
void NetworkManager::NetworkUpdate()
{
    CheckPendingPingConnect();
    PollConnectionTester();
    NetKitPacket packet;
    // The flag is tested before each packet. A handler that stops the queue leaves the remaining
    // packets in the peer until the queue runs again.
    while (m_MessageQueueRunning && m_Peer->Receive(packet))
        DispatchPacket(packet);
    // State goes out even while the queue is stopped. The peer is tested after the loop because a
    // handler may have disconnected.
    if (m_Peer->IsActive())
        SendStateRound();
}

void NetworkManager::DispatchPacket(const NetKitPacket& packet)
{
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    // The master server shares this peer with the players, so its packets are told apart by
    // address before any identifier is looked at.
    if (masterServer != nullptr && packet.sender == masterServer->GetAddress())
        masterServer->HandlePacket(packet);
    else
        HandlePacket(packet);
}

void NetworkManager::SetFacilitatorAddress(const NetKitAddress& address)
{
    // Has to be read before the close below, since it decides whether a link to the new address is
    // wanted at all.
    bool wasConnected = m_FacilitatorAddress.ip != 0 && m_Peer->IsConnected(m_FacilitatorAddress);
    if (m_FacilitatorAddress.ip != 0)
        m_Peer->CloseConnection(m_FacilitatorAddress, true);
    // HandleDisconnection ignores the loss of this address; otherwise the server would take it for
    // a leaving player.
    m_PreviousFacilitator = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    m_NatPunchthrough.AddFacilitator(address);
    if (!wasConnected)
        return;
    std::string host = NetKitAddressToString(address, false);
    if (!m_Peer->Connect(host.c_str(), address.port, std::string(), kConnectAttempts, kConnectIntervalMS))
        NetError("Internal problem connecting to new facilitator address");
}

void NetworkManager::SetRealtimeSource(RealtimeFunction source)
{
    m_Realtime = source ? source : KitRealtime;
}

void NetworkManager::SendStateRound()
{
    // At 15 rounds per second the interval is about 0.067 s: after a round at 10.0 the next goes
    // out once the clock passes 10.067.
    double now = m_Realtime();
    // A send rate of 0 makes the interval infinite: nothing is ever sent.
    if (!(1.0 / double(m_Sendrate) + m_LastSendTime < now) || m_Players.empty())
        return;
    NetKitAddress own = m_Peer->GetInternalAddress();
    // The loop walks a copy, so views added to or removed from m_SyncViews meanwhile do not upset
    // it.
    std::vector<NetworkView*> views = m_SyncViews;
    for (NetworkView* view : views)
    {
        if ((m_SendingGroups & (1u << view->GetGroup())) == 0)
            continue;
        // The server sends for all views in enabled groups, whoever owns them, which is how one
        // client's state reaches the others. A client sends just its own views, and to the server
        // alone.
        if (m_PeerType == kServer)
            view->SendState(view->GetOwnerAddress(), true);
        else if (m_PeerType == kClient && view->GetOwnerAddress() == own)
            view->SendState(m_ServerAddress, false);
    }
    m_LastSendTime = now;
}

void NetworkManager::HandleStateMessage(const NetKitPacket& packet)
{
    NetKitBitStream in(packet.data.data(), packet.data.size());
    NetworkMessageInfo info;
    uint8_t identifier = 0;
    in.ReadUInt8(identifier);
    // A stamped message carries its time first and then a second identifier, which replaces the
    // marker. Without a stamp, info keeps its default timestamp.
    if (identifier == kNetKitTimestamp)
    {
        uint64_t time = 0;
        in.ReadTime(time);
        info.timestamp = double(time) / 1000.0;
        in.ReadUInt8(identifier);
    }
    if (!info.viewID.Read(in))
    {
        Refuse(identifier, packet.sender, "no view ID");
        return;
    }
    info.sender = FindPlayerByAddress(packet.sender);
    NetworkView* view = FindView(info.viewID);
    if (view == nullptr)
    {
        NetError(Format("Received state update for view id' %s' but the NetworkView doesn't exist", info.viewID.ToString().c_str()));
        return;
    }
    if (!MayReceiveFrom(packet.sender, int(view->GetGroup())))
    {
        NetInfo(Format("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
            info.viewID.ToString().c_str(), int(view->GetGroup())));
        return;
    }
    if (m_PeerType == kServer)
    {
        // Only the owner of a view may say what its state is.
        if (info.sender == kNoPlayer || FindOwner(info.viewID) != info.sender)
        {
            Refuse(identifier, packet.sender, "the sender does not own the view");
            return;
        }
    }
    else
    {
        // On a client, a filled owner address is read as a view of its own. Taking the server's
        // state for it would overwrite what this peer is itself sending.
        if (view->GetOwnerAddress().ip != 0 || view->GetOwnerAddress().port != 0)
        {
            NetError("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (packet.sender != m_ServerAddress)
        {
            NetError(Format("State update was received from someone else than the server. Packet was ignored. Sender was %s",
                AddressText(packet.sender).c_str()));
            return;
        }
    }
    // The stream now stands just after the view ID, where the view's own data begins.
    view->ReceiveState(in, info, identifier);
}

void NetworkManager::AddSynchronisingView(NetworkView* view)
{
    // Removing from both lists first keeps a view in one of them at most and only once, so this
    // also moves a view over from the other list. m_AllViews is kept separately.
    RemoveFromViewLists(view);
    m_SyncViews.push_back(view);
}

void NetworkManager::AddOtherView(NetworkView* view)
{
    RemoveFromViewLists(view);
    m_OtherViews.push_back(view);
}

void NetworkManager::RemoveFromViewLists(NetworkView* view)
{
    RemoveView(m_SyncViews, view);
    RemoveView(m_OtherViews, view);
}

void NetworkManager::AddToAllViews(NetworkView* view)
{
    RemoveView(m_AllViews, view);
    m_AllViews.push_back(view);
}

void NetworkManager::RemoveFromAllViews(NetworkView* view)
{
    RemoveView(m_AllViews, view);
}

NetworkView* NetworkManager::FindView(const NetworkViewID& id) const
{
    for (const std::vector<NetworkView*>* list : { &m_SyncViews, &m_OtherViews })
    {
        for (NetworkView* view : *list)
        {
            if (view->GetViewID() == id)
                return view;
        }
    }
    // Logged whatever the debug level, unlike messages that go through NetError. FindViewQuietly
    // is the lookup for callers that expect a miss.
    LogMessageString(Format("View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str()), 0,
        __FILE__, __LINE__, kErrorMode, GetInstanceID());
    return nullptr;
}

// Takes one more than the highest scene number in use: 3 and 7 give 8, and gaps are not filled.
// With no scene views the result is 1, which keeps 0 free as the number RepairSceneViewID treats
// as invalid.
NetworkViewID NetworkManager::NextSceneViewID() const
{
    uint32_t highest = 0;
    for (const NetworkView* view : m_AllViews)
    {
        if (view->GetViewID().IsSceneID() && view->GetViewID().GetIDNumber() > highest)
            highest = view->GetViewID().GetIDNumber();
    }
    return NetworkViewID::Scene(highest + 1, 0);
}

void NetworkManager::RepairSceneViewID(NetworkView& view)
{
    const NetworkViewID& id = view.GetViewID();
    if (id.IsUnassigned())
    {
        NetInfo("Allocating scene view ID to new object");
        view.SetViewID(NextSceneViewID());
        return;
    }
    bool duplicate = false;
    for (const std::vector<NetworkView*>* list : { &m_SyncViews, &m_OtherViews, &m_AllViews })
    {
        // The same view can stand in several lists, so it is compared by address and does not
        // count as its own duplicate.
        for (const NetworkView* other : *list)
            duplicate |= other != &view && other->GetViewID() == id;
    }
    // Three things make an ID unusable for a scene view: it was allocated at run time, its number
    // is 0, or another view has it. A valid ID is left alone, so running this again changes
    // nothing.
    if (!id.IsSceneID() || id.GetIDNumber() == 0 || duplicate)
    {
        NetInfo(Format("Fixing invalid scene view ID %s", id.ToString().c_str()));
        view.SetViewID(NextSceneViewID());
    }
}

void NetworkManager::CheckPendingPingConnect()
{
    if (!m_PendingPingConnect)
        return;
    // Both times are whole seconds. A wait begun in second 100 is still open in 105 and ends in
    // 106, so the real limit lies between five and six seconds.
    if (int64_t(NetKitGetTimeMS() / 1000) - m_PingConnectStartSeconds > kPingConnectLimitSeconds)
    {
        // The wait is cleared before scripts are told, so a handler may start a new attempt
        // without having it wiped afterwards.
        m_PendingPingConnect = false;
        m_PingedAddresses.clear();
        NetError("Unable to connect internally to NAT target(s), no response.");
        BroadcastNetworkMessage(kOnFailedToConnect, kNoPongFromAnyAddress);
    }
}

void NetworkManager::HandlePacket(const NetKitPacket& packet)
{
    int identifier = GetPacketIdentifier(packet.data);
    const NetKitAddress& sender = packet.sender;
    std::string from = AddressText(sender);
    // The proxy and NAT handlers look first and return true for a packet they have used up. Their
    // packets would otherwise reach the cases below, which deal with game links.
    if (HandleProxyPacket(packet, identifier) || HandleNatPacket(packet, identifier))
        return;
    switch (identifier)
    {
    case kNetKitRemoteCall:
    {
        std::string error = m_Peer->DispatchRemoteCall(packet);
        if (!error.empty())
            NetError(error);
        break;
    }
    case kNetKitConnectionRequestAccepted:
        HandleAccepted(packet);
        break;
    case kNetKitConnectionAttemptFailed:
        FailedToConnect(identifier, Format("The connection request to %s failed. Are you sure the server can be connected to?", from.c_str()));
        break;
    case kNetKitAlreadyConnected:
        FailedToConnect(identifier, Format("Failed to connect to %s because this system is already connected. This can occur when the network connection is disconnected too quickly for the remote system to receive the disconnect notification, for example when using Network.Disconnect(0).", from.c_str()));
        break;
    case kNetKitNewIncomingConnection:
        HandleIncoming(packet);
        break;
    case kNetKitNoFreeIncomingConnections:
        FailedToConnect(identifier, "The system we attempted to connect to is not accepting new connections.");
        break;
    // An orderly goodbye and a lost link have the same effect here; the identifier is passed on so
    // that scripts can tell them apart.
    case kNetKitDisconnectionNotification:
    case kNetKitConnectionLost:
        HandleDisconnection(packet, identifier);
        break;
    case kNetKitPublicKeyMismatch:
        FailedToConnect(identifier, "We preset an RSA public key which does not match what the system we connected to is using.");
        break;
    case kNetKitConnectionBanned:
        FailedToConnect(identifier, "We are banned from the system we attempted to connect to.");
        break;
    case kNetKitInvalidPassword:
        FailedToConnect(identifier, "The remote system is using a password and has refused our connection because we did not set the correct password.");
        break;
    case kNetKitModifiedPacket:
        NetError("A packet has been tampered with in transit.");
        break;
    case kNetKitPong:
        HandlePong(packet);
        break;
    case kInitializationRequest:
        HandleInitializationRequest(packet);
        break;
    case kClientInitialization:
        HandleClientInitialization(packet);
        break;
    case kStateUpdate:
    case kStateInitial:
        HandleStateMessage(packet);
        break;
    case kRemoveBufferedCalls:
        HandleRemoveBufferedCalls(packet);
        break;
    default:
        NetError(Format("Unhandled message %d from %s", identifier, from.c_str()));
        break;
    }
}

void NetworkManager::HandleAccepted(const NetKitPacket& packet)
{
    m_ServerAddress = packet.sender;
    // Remembers who was asked, because HandleClientInitialization takes an answer from this
    // address alone. Until that answer arrives the peer type does not change.
    m_InitializationSentTo = packet.sender;
    NetKitBitStream request;
    request.WriteUInt8(kInitializationRequest);
    request.WriteUInt32(kNetworkProtocolVersion);
    NetInfo(Format("Connected to %s\n", AddressText(packet.sender).c_str()));
    if (!SendTo(request, packet.sender))
        NetError("Failed to send client init to server.");
}

void NetworkManager::HandleIncoming(const NetKitPacket& packet)
{
    // A new link is not yet a player. The record is made in HandleInitializationRequest, when the
    // client asks for its number.
    if (m_PeerType == kServer)
    {
        NetInfo(Format("New connection established (%s)", AddressText(packet.sender).c_str()));
        return;
    }
    m_Peer->CloseConnection(packet.sender, true);
    NetError("New incoming connection but not a server.");
}

void NetworkManager::HandleDisconnection(const NetKitPacket& packet, int identifier)
{
    // Links to helper services are sorted out before anything is treated as a player or as the
    // server. The ip tests keep an address that was never set from matching.
    if (m_PeerType == kServer && packet.sender.ip != 0
        && (packet.sender == m_PreviousMasterServer || packet.sender == m_PreviousFacilitator))
        return;
    if (packet.sender == m_TesterAddress && packet.sender.ip != 0)
        return;
    if (m_UseProxy && m_ProxyAddress.ip != 0 && packet.sender == m_ProxyAddress)
    {
        NetFull(Format("Lost connection to proxy server at %s", AddressText(packet.sender).c_str()));
        // A client reaches its server through the proxy, so losing the proxy ends its session. A
        // server keeps running for its other players.
        if (m_PeerType != kServer)
        {
            BroadcastNetworkMessage(kOnDisconnectedFromServer, identifier);
            m_PeerType = kDisconnected;
            m_Players.clear();
        }
        return;
    }
    // The server needs this link for as long as it runs, so it connects again and the player list
    // is not touched.
    if (m_PeerType == kServer && m_FacilitatorAddress.ip != 0 && packet.sender == m_FacilitatorAddress)
    {
        NetInfo("Connection lost to NAT facilitator, reconnecting.\n");
        if (!ConnectToFacilitator())
            NetError(Format("Failed to reconnect to NAT facilitator at %s\n", AddressText(m_FacilitatorAddress).c_str()));
        return;
    }
    // A client's facilitator link is not its server's.
    if (m_PeerType != kServer && m_FacilitatorAddress.ip != 0 && packet.sender == m_FacilitatorAddress)
    {
        NetInfo(Format("Disconnected from NAT facilitator at %s", AddressText(packet.sender).c_str()));
        return;
    }
    if (m_PeerType == kServer)
    {
        NetInfo(Format("A client has disconnected from this server. Player ID %d, IP %s",
            FindPlayerByAddress(packet.sender), AddressText(packet.sender).c_str()));
        RemovePlayer(packet.sender);
        return;
    }
    LogMessageString("The server has disconnected from the client. Most likely the server has shut down.", 0,
        __FILE__, __LINE__, kLogMode, GetInstanceID());
    // What is left is a client that has lost its server. Scripts are told while the role and the
    // player list still stand; both are cleared right after.
    BroadcastNetworkMessage(kOnDisconnectedFromServer, identifier);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

void NetworkManager::RemovePlayer(const NetKitAddress& address)
{
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (m_Players[i].address != address)
            continue;
        // Marks the record before scripts run, so code called from the handler can see that this
        // player is on the way out.
        m_Players[i].leaving = true;
        int number = m_Players[i].playerNumber;
        // The record is still listed during the broadcast, so handlers can look the player up by
        // number.
        BroadcastNetworkMessage(kOnPlayerDisconnected, number);
        // A handler may have changed the list: find the record again.
        for (size_t j = 0; j < m_Players.size(); ++j)
        {
            if (m_Players[j].address == address && m_Players[j].playerNumber == number)
            {
                size_t scope = size_t(m_Players[j].scopeIndex);
                // Frees the index for the next player TakeScopeIndex serves. An index outside the
                // list is skipped, a negative one too, since the cast makes it very large.
                if (scope < m_ScopeIndices.size())
                    m_ScopeIndices[scope] = false;
                m_Players.erase(m_Players.begin() + long(j));
                break;
            }
        }
        return;
    }
    NetError("A client which was not in the connected player list disconnected. ???");
}

void NetworkManager::HandlePong(const NetKitPacket& packet)
{
    NetInfo(Format("Received pong from %s", AddressText(packet.sender).c_str()));
    // The first pong settles the choice, so answers from slower addresses end here.
    if (!m_PendingPingConnect)
        return;
    bool pinged = false;
    for (const NetKitAddress& address : m_PingedAddresses)
        pinged |= address == packet.sender;
    if (!pinged)
    {
        Refuse(kNetKitPong, packet.sender, "no ping was sent to this address");
        return;
    }
    m_PendingPingConnect = false;
    // Cleared before connecting, so that a second pong in the same update does not open another
    // link.
    m_PingedAddresses.clear();
    StartClientLink(packet.sender, m_ConnectPassword);
}

int NetworkManager::TakeScopeIndex()
{
    int index = -1;
    // Finds the lowest free index: with 0 and 2 taken it gives 1, and with all taken the list
    // grows by one. Reuse keeps the per-view flags from growing with the number of players who
    // have come and gone.
    for (size_t i = 0; i < m_ScopeIndices.size() && index < 0; ++i)
    {
        if (!m_ScopeIndices[i])
            index = int(i);
    }
    bool reused = index >= 0;
    if (!reused)
    {
        m_ScopeIndices.push_back(false);
        index = int(m_ScopeIndices.size()) - 1;
    }
    m_ScopeIndices[size_t(index)] = true;
    for (NetworkView* view : m_AllViews)
    {
        // A new player starts with all known views in scope.
        view->SetScopeBit(index, true);
        // A reused index may carry the flag of the player who had it before. Without clearing it,
        // the newcomer would count as having received the view's initial state.
        if (reused)
            view->SetInitialStateSent(index, false);
    }
    return index;
}

void NetworkManager::HandleInitializationRequest(const NetKitPacket& packet)
{
    if (m_PeerType != kServer)
    {
        Refuse(kInitializationRequest, packet.sender, "not a server");
        return;
    }
    // A second request would otherwise give the same client another number, another scope index
    // and more batches.
    if (FindPlayerByAddress(packet.sender) != kNoPlayer)
    {
        Refuse(kInitializationRequest, packet.sender, "the player is already registered");
        return;
    }
    NetKitBitStream in(packet.data.data(), packet.data.size());
    // Skips the identifier byte, which GetPacketIdentifier has already read.
    in.IgnoreBits(8);
    uint32_t version = 0;
    if (!in.ReadUInt32(version))
    {
        Refuse(kInitializationRequest, packet.sender, "no protocol version");
        return;
    }
    NetFull(Format("Network protocol version %d connected", int(version)));

    ConnectedPlayer player;
    // The counter is stored back, so that every client gets a number of its own.
    player.playerNumber = ++m_PlayerCounter;
    player.scopeIndex = TakeScopeIndex();
    player.address = packet.sender;
    player.proxied = m_RegisteringProxied;
    player.guid = NetKitGUIDToString(packet.senderGUID);
    m_Players.push_back(player);

    int batchSize = m_ViewIDAllocator->GetBatchSize();
    // Divides rounding up: a minimum of 100 with batches of 50 gives 99 / 50 + 1 = 2, and 101
    // gives 3.
    int batchCount = (m_MinimumViewIDs - 1) / batchSize + 1;
    NetKitBitStream answer;
    answer.WriteUInt8(kClientInitialization);
    answer.WriteUInt32(kNetworkProtocolVersion);
    answer.WriteUInt32(uint32_t(m_PlayerID));
    answer.WriteUInt32(uint32_t(player.playerNumber));
    answer.WriteUInt32(uint32_t(batchSize));
    // A negative count is written as 0, which matches the loop below: it then writes no batches,
    // and the reader's count check still holds.
    answer.WriteUInt32(uint32_t(batchCount > 0 ? batchCount : 0));
    for (int i = 0; i < batchCount; ++i)
        answer.WriteUInt32(uint32_t(m_ViewIDAllocator->AssignBatch(player.playerNumber)));
    NetFull(Format("Allocated %d batches of size %d for player %d", batchCount, batchSize, player.playerNumber));
    if (SendTo(answer, packet.sender))
        NetInfo(Format("Sent initalization to player %d", player.playerNumber));
    else
        NetError("Failed to send initialization message to new client");
    // Buffered calls follow the answer, because a client has no record of the server until it is
    // initialized and would ignore their instantiations. Scripts are told last, so calls made from
    // their handler come after the buffered ones.
    SendBufferedCalls(player);
    BroadcastNetworkMessage(kOnPlayerConnected, player.playerNumber);
}

void NetworkManager::HandleClientInitialization(const NetKitPacket& packet)
{
    if (m_PeerType == kServer)
    {
        Refuse(kClientInitialization, packet.sender, "a server takes no initialisation");
        return;
    }
    // An answer is taken once: the address is emptied after success, so a repeat cannot reset the
    // allocator or add the server a second time.
    if (m_InitializationSentTo.ip == 0 || packet.sender != m_InitializationSentTo)
    {
        Refuse(kClientInitialization, packet.sender, "no initialisation was asked of this address");
        return;
    }
    NetKitBitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    uint32_t version = 0, serverPlayer = 0, ownPlayer = 0, batchSize = 0, batchCount = 0;
    if (!in.ReadUInt32(version) || !in.ReadUInt32(serverPlayer) || !in.ReadUInt32(ownPlayer)
        || !in.ReadUInt32(batchSize) || !in.ReadUInt32(batchCount))
    {
        Refuse(kClientInitialization, packet.sender, "the message is cut short");
        return;
    }
    // Each batch index takes 32 bits, so with 64 bits left a count of 3 is refused. The test comes
    // before the vector is sized from the count, and a batch size of 0 would describe batches
    // without IDs.
    if (batchSize == 0 || batchSize > (1u << 29) || batchCount > in.GetNumberOfUnreadBits() / 32)
    {
        Refuse(kClientInitialization, packet.sender, "bad batch size or count");
        return;
    }
    std::vector<uint32_t> batches(batchCount);
    for (uint32_t& batch : batches)
    {
        in.ReadUInt32(batch);
        // The product is 64-bit so that a large index cannot wrap under the limit. All batches are
        // checked before the allocator is touched, so a bad one leaves the client as it was.
        if (uint64_t(batch) * batchSize + batchSize > (1u << 29))
        {
            Refuse(kClientInitialization, packet.sender, "a batch past the view ID range");
            return;
        }
    }
    // The reset has to come before the batches are added, since it sets the batch size and the two
    // player numbers they are used with.
    m_ViewIDAllocator->Reset(int(batchSize), m_MinimumViewIDs, int(serverPlayer), int(ownPlayer));
    for (uint32_t batch : batches)
        m_ViewIDAllocator->AddReceivedBatch(int(batch));
    m_InitializationSentTo = NetKitAddress();

    ConnectedPlayer server;
    server.playerNumber = int(serverPlayer);
    server.scopeIndex = 0;
    server.address = packet.sender;
    server.guid = NetKitGUIDToString(packet.senderGUID);
    // Recording the server as a player lets a client use the same lookups and group tests as a
    // server does.
    m_Players.push_back(server);
    m_PlayerID = int(ownPlayer);
    m_PeerType = kClient;
    m_SendingGroups = ~0u;
    // Sent once the number, role and batches are in place, so a handler may instantiate or send
    // straight away.
    BroadcastNetworkMessage(kOnConnectedToServer);
    NetInfo(Format("Set player ID to %d\n", m_PlayerID));
}

void NetworkManager::PlayerQuitting()
{
    InputManager* input = GetInputManagerPtr();
    // Does nothing unless a quit was really asked for, so the session goes on when this runs for
    // another reason.
    if (input == nullptr || !input->GetQuitRequested())
        return;
    // A short timeout instead of 0 gives the peer 100 ms to get its disconnect notices out before
    // the program ends.
    Disconnect(100, true);
    SetMinimumAllocatableViewIDs(100);
    ResetNatState();
    m_MaxConnections = 0;
    m_PingThread->Stop();
    ResetProxyState();
}
