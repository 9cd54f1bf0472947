#pragma once
// NetworkManager (class 149, manager slot 15): owns the kit peer and makes it
// a server, a client of one server, or nothing; keeps the connected players
// and their numbers, takes the kit's packets once a frame and dispatches them
// by identifier, and tells scripts about connection events. Main thread
// (pings run on the manager's ping thread).
//
// Checks on peers' messages: 131 is taken only by a server, once per link;
// 129 only by a client, from the address it sent its 131 to. Everything else
// from an unknown sender is refused by its handler.

#include "Platform/netkit/NetKitNatPunchthrough.h"
#include "Platform/netkit/NetKitPeer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/ConnectedPlayer.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NetworkView;
class PingThread;
class PingTime;
class ReachabilityTester;
class ViewIDBatchAllocator;

// A call the server keeps for players who join later, in arrival order.
struct BufferedRemoteCall
{
    std::string name;
    NetworkViewID viewID;
    // Who made it; 0 for the server's own calls.
    int player = 0;
    uint32_t group = 0;
    // An owned copy of the call's parameter stream.
    std::vector<uint8_t> parameters;
};

// A prefab's asset GUID as the manager stores it: four UInt32 "data[0]" to
// "data[3]".
struct PrefabAssetGUID
{
    uint32_t data[4] = { 0, 0, 0, 0 };

    bool operator<(const PrefabAssetGUID& o) const
    {
        for (int i = 0; i < 4; ++i)
        {
            if (data[i] != o.data[i])
                return data[i] < o.data[i];
        }
        return false;
    }
    bool operator==(const PrefabAssetGUID& o) const { return !(*this < o) && !(o < *this); }

    static const char* GetTypeString() { return "GUID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

enum NetworkPeerType
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2,
};

class NetworkManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::map<PrefabAssetGUID, PPtr<Orrex::GameObject>> AssetToPrefab;

    NetworkManager(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Rebuilds the prefab-to-asset map.
    void PostLoad(int mode) override;
    void NetworkUpdate() override;
    // One received packet to its handler by its identifier (the master
    // server's packets to its client); NetworkUpdate's step for each packet.
    void DispatchPacket(const NetKitPacket& packet);
    void PlayerQuitting() override;

    // Replaces the kit peer (disconnecting first): where it binds and how
    // soon a silent link is lost.
    void SetKitSettings(const NetKitPeerSettings& settings);

    // Result codes: NetworkConnectionResult.
    int InitializeServer(int connections, int listenPort, bool useNat);
    int Connect(const std::string& ip, int remotePort, int localPort, const std::string& password);
    // The first address that answers a ping within 5 s is connected to.
    int Connect(const std::vector<std::string>& ips, int remotePort, int localPort, const std::string& password);
    void Disconnect(uint32_t timeoutMS, bool resetSecurity = true);
    // Servers started from now on seal their links (the kit makes the keys);
    // refused with an error while the peer is active. Disconnect with
    // resetSecurity turns it off again.
    void InitializeSecurity();
    bool IsSecurityInitialized() const { return m_Peer->IsSecure(); }
    void CloseConnection(int player, bool sendNotification);

    int GetPeerType() const { return m_PeerType; }
    int GetPlayerNumber() const { return m_PlayerID; }
    std::vector<int> GetConnections() const;
    const std::vector<ConnectedPlayer>& GetPlayers() const { return m_Players; }
    int GetMaxConnections() const { return m_MaxConnections; }
    // -1: the current number of players.
    void SetMaxConnections(int connections);
    std::string GetIncomingPassword() const;
    void SetIncomingPassword(const std::string& password);
    bool HasIncomingPassword() const { return !GetIncomingPassword().empty(); }
    bool GetUseNat() const { return m_UseNat; }
    void SetUseNat(bool useNat) { m_UseNat = useNat; }
    // The master-server client's previous address after a redirect: its
    // disconnections are ignored.
    void SetMasterServerAddress(const NetKitAddress& previous) { m_PreviousMasterServer = previous; }
    // Moves the facilitator link to the address (the old one becomes the
    // previous facilitator, whose disconnections are ignored).
    void SetFacilitatorAddress(const NetKitAddress& address);
    const NetKitAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    // Looks the facilitator's host name up while its address is 0; nothing
    // (and no error) without a host name.
    void ResolveFacilitatorAddress();
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    int GetMinimumAllocatableViewIDs() const { return m_MinimumViewIDs; }
    void SetMinimumAllocatableViewIDs(int count);

    // Groups 0..31 count; others (of the low 8 bits) change nothing.
    void SetSendingEnabled(int group, bool enabled);
    void SetSendingEnabled(int player, int group, bool enabled);
    void SetReceivingEnabled(int player, int group, bool enabled);
    uint32_t GetSendingGroups() const { return m_SendingGroups; }

    int GetLastPing(int player) const;
    // Kit time in seconds.
    double GetTime() const;

    int FindPlayerByAddress(const NetKitAddress& address) const;
    const ConnectedPlayer* FindPlayerRecord(int player) const;
    NetKitAddress GetPlayerAddress(int player) const;
    bool MayReceiveFrom(const NetKitAddress& address, int group) const;
    bool MaySendTo(const NetKitAddress& address, int group) const;

    NetworkViewID AllocateViewID();
    int FindOwner(const NetworkViewID& id) const;
    ViewIDBatchAllocator& GetViewIDAllocator() { return *m_ViewIDAllocator; }

    // The three view lists: views that synchronise state (mode not 0 when
    // they were enabled), the others, and every view that finished loading.
    void AddSynchronisingView(NetworkView* view);
    void AddOtherView(NetworkView* view);
    void RemoveFromViewLists(NetworkView* view);
    void AddToAllViews(NetworkView* view);
    void RemoveFromAllViews(NetworkView* view);
    const std::vector<NetworkView*>& GetSynchronisingViews() const { return m_SyncViews; }
    // Searches the synchronising views, then the others; logs when none has the ID.
    NetworkView* FindView(const NetworkViewID& id) const;
    // One past the highest scene number among all views (1 when none).
    NetworkViewID NextSceneViewID() const;
    // A missing or duplicate scene ID gets the next free one.
    void RepairSceneViewID(NetworkView& view);
    int GetScopeIndexCount() const { return int(m_ScopeIndices.size()); }

    // Where the send pacing reads the time, in seconds (tests).
    typedef double (*RealtimeFunction)();
    void SetRealtimeSource(RealtimeFunction source);

    // Batches a server hands one player at most, on request.
    void SetMaximumBatchesPerPlayer(int count) { m_MaxBatchesPerPlayer = count; }

    // Takes a reference for the ping thread.
    void QueuePing(PingTime* ping);

    // --- Remote calls (RemoteCalls.cpp) ---
    // Every call goes out stamped (timestamp: kit ms, kNetKitStampNow for
    // now), high priority, reliable ordered on channel 0. Returns the
    // players it went to.
    int SendCallToAll(const char* name, const NetKitBitStream& parameters, const NetKitAddress& excluded,
        uint64_t timestamp, int group);
    void SendCallToPlayer(const char* name, const ConnectedPlayer& player, const NetKitBitStream& parameters, int group);
    void SendCallFromView(const char* name, int mode, const NetKitBitStream& parameters, const NetworkViewID& viewID,
        int group);
    // Server only: a call from sender passed on by its mode, buffered under
    // the sender's number with the buffered bit.
    void RelayCall(const char* name, int mode, const NetworkViewID& viewID, int group, uint64_t remoteTimestamp,
        const NetKitAddress& sender, const NetKitBitStream& parameters);
    void RelayCallToPlayer(const char* name, const NetKitBitStream& parameters, int target);
    // False (with an error) when the player's buffer is full: the call is
    // then run and relayed unbuffered. The server's own calls are not capped.
    bool BufferCall(const char* name, int player, const NetworkViewID& viewID, int group, const NetKitBitStream& parameters);
    void SendBufferedCalls(const ConnectedPlayer& player);
    // A client asks the server (130); a server removes the matching records.
    void RemoveBufferedCalls(int player, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRemoteCall>& GetBufferedCalls() const { return m_BufferedCalls; }
    // Caps on one player's buffered calls (defaults 1,000 and 1 MB).
    void SetBufferedCallLimits(int calls, size_t bytes);
    // --- Network instantiation (NetworkInstantiate.cpp) ---
    // Clones prefab (a registered prefab's game object or one of its
    // components) here and on every peer, buffered for later players, with
    // view IDs allocated for its network views. Null (logged) when refused.
    Object* Instantiate(Object* prefab, const Vector3f& position, const Quaternionf& rotation, int group);
    // The clone a message describes, its views named by the message's IDs.
    Object* InstantiateFromMessage(NetKitBitStream& stream, const NetKitAddress& sender, uint64_t timestamp);
    // Destroys the view's game object here and on the other peers.
    void Destroy(const NetworkViewID& viewID);
    void DestroyPlayerObjects(int player);
    // Replaces the prefab-to-asset map (and its reverse).
    void SetAssetToPrefab(const AssetToPrefab& map);
    // FindView without the log line.
    NetworkView* FindViewQuietly(const NetworkViewID& id) const;

    // --- NAT punch-through and the connection test (NetworkNat.cpp) ---
    // Connects to the server with this kit GUID through the facilitator;
    // result codes: NetworkConnectionResult.
    int ConnectToGuid(uint64_t guid, const std::string& password);
    // The host names looked up while an endpoint's address is 0; empty by
    // default, so nothing is contacted until a project sets one.
    void SetFacilitatorHostName(const std::string& host) { m_FacilitatorHost = host; }
    void SetConnectionTesterHostName(const std::string& host) { m_TesterHost = host; }
    // Points the connection test elsewhere (its result becomes -1).
    void SetConnectionTesterAddress(const NetKitAddress& address);
    const NetKitAddress& GetConnectionTesterAddress() const { return m_TesterAddress; }
    // The stored result unless it is -1 or force is set; then a new test.
    int TestConnection(bool force, bool natTest);
    // Where the connection test reads whole seconds (tests); null: time().
    typedef int64_t (*SecondsFunction)();
    void SetSecondsSource(SecondsFunction source);

    // --- The proxy server, both sides (NetworkProxy.cpp) ---
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetProxyAddress(const NetKitAddress& address) { m_ProxyAddress = address; }
    const NetKitAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyHostName(const std::string& host) { m_ProxyHost = host; }
    // The proxy's relay port for this server; 0 until it answered.
    uint16_t GetRelayPort() const { return m_RelayPort; }
    // Every packet to one address goes through here: to a proxied player it
    // travels to the proxy behind 134 with the player's address, from a
    // client using the proxy behind 133.
    bool SendPacket(const NetKitBitStream& stream, NetKitReliability reliability, const NetKitAddress& address);

    // A script's [RPC] name: registered with every kit peer this manager makes.
    static void RegisterScriptCallName(const char* name);
    static std::vector<std::string> ScriptCallNameList();

    NetKitPeer& GetKitPeer() { return *m_Peer; }
    NetKitBitStream& GetScratchStream() { return m_Scratch; }
    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    // The asset GUID of a registered prefab; false when it is none.
    bool FindAssetGUID(PPtr<Orrex::GameObject> prefab, PrefabAssetGUID& guid) const;

    // The identifier that selects a packet's handler: the first byte, or the
    // tenth after a timestamp (27 and eight bytes of time).
    static int GetPacketIdentifier(const std::vector<uint8_t>& data);

    // Log helpers: errors whenever the level is 0 or more, informational
    // lines above 0, full detail above 1.
    void NetError(const std::string& text) const;
    void NetInfo(const std::string& text) const;
    void NetFull(const std::string& text) const;

protected:
    ~NetworkManager() override;

private:
    void HandlePacket(const NetKitPacket& packet);
    // The facilitator's and the tester's packets; false for the others.
    bool HandleNatPacket(const NetKitPacket& packet, int identifier);
    void HandleFacilitatorAccepted(const NetKitPacket& packet);
    void HandlePunchthroughResult(const NetKitPacket& packet, int identifier);
    bool ConnectToFacilitator();
    bool HandleProxyPacket(const NetKitPacket& packet, int identifier);
    void HandleProxyAccepted(const NetKitPacket& packet);
    void HandleRelayAnswer(const NetKitPacket& packet);
    void HandleRelayedMessage(const NetKitPacket& packet);
    bool ConnectToProxy();
    bool IsProxiedPlayer(const NetKitAddress& address) const;
    void ResetProxyState();
    void PollConnectionTester();
    void ResetNatState();
    void HandleAccepted(const NetKitPacket& packet);
    void HandleIncoming(const NetKitPacket& packet);
    void HandleDisconnection(const NetKitPacket& packet, int identifier);
    void HandlePong(const NetKitPacket& packet);
    void HandleInitializationRequest(const NetKitPacket& packet);
    void HandleClientInitialization(const NetKitPacket& packet);
    void HandleStateMessage(const NetKitPacket& packet);
    void RegisterRemoteCalls();
    void RegisterScriptCall(const std::string& name);
    static void ReceiveInstantiate(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t timestamp,
        void* manager);
    static void ReceiveDestroy(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t, void* manager);
    static void ReceiveCall(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t timestamp, void* name);
    void ReceiveScriptCall(const std::string& name, NetKitBitStream& parameters, const NetKitAddress& sender,
        uint64_t timestamp);
    void HandleRemoveBufferedCalls(const NetKitPacket& packet);
    void RemoveMatchingCalls(int player, const NetworkViewID& viewID, uint32_t groupMask);
    // A server's send to a proxied player, or a client's to a server it reaches through the proxy.
    bool SendsThroughProxy(const NetKitAddress& address) const;
    bool SendCall(const char* name, const NetKitBitStream& parameters, const NetKitAddress& address, uint64_t timestamp);
    void RefuseCall(const char* name, const NetKitAddress& sender, const char* reason) const;
    static void RequestViewIDBatch(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t, void* manager);
    static void ReceiveViewIDBatch(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t, void* manager);
    void SendStateRound();
    void FailedToConnect(int identifier, const std::string& text);
    void Refuse(int identifier, const NetKitAddress& sender, const char* reason) const;
    void RemovePlayer(const NetKitAddress& address);
    int TakeScopeIndex();
    void CheckPendingPingConnect();
    void ResetState();
    bool SendTo(const NetKitBitStream& stream, const NetKitAddress& address);
    int StartClientLink(const NetKitAddress& server, const std::string& password);

    // Serialized.
    int m_DebugLevel;
    float m_Sendrate;
    AssetToPrefab m_AssetToPrefab;

    std::map<int, PrefabAssetGUID> m_PrefabToAsset;
    NetKitPeerSettings m_KitSettings;
    std::unique_ptr<NetKitPeer> m_Peer;
    NetKitBitStream m_Scratch;
    bool m_MessageQueueRunning = true;
    double m_LastSendTime = -1.0;
    int m_PeerType = kDisconnected;
    int m_PlayerID = kNoPlayer;
    int m_PlayerCounter = 0;
    int m_MinimumViewIDs = 100;
    uint32_t m_LevelPrefix = 0;
    NetKitAddress m_ServerAddress;
    bool m_UseNat = false;
    NetKitAddress m_PreviousMasterServer;
    NetKitAddress m_FacilitatorAddress;
    NetKitAddress m_PreviousFacilitator;
    std::string m_FacilitatorHost;
    NatPunchthroughClient m_NatPunchthrough;
    uint64_t m_NatTarget = 0;
    NetKitAddress m_TesterAddress;
    std::string m_TesterHost;
    std::unique_ptr<ReachabilityTester> m_Tester;
    int m_TesterResult = -1;
    SecondsFunction m_Seconds = nullptr;
    bool m_UseProxy = false;
    NetKitAddress m_ProxyAddress;
    std::string m_ProxyPassword;
    std::string m_ProxyHost;
    uint16_t m_RelayPort = 0;
    // The server a client using the proxy asked the proxy for.
    NetKitAddress m_ProxiedServer;
    // Set while a relayed 131 registers its client.
    bool m_RegisteringProxied = false;
    // Where this client sent its 131: the only sender a 129 is taken from.
    NetKitAddress m_InitializationSentTo;
    std::string m_ConnectPassword;
    std::vector<ConnectedPlayer> m_Players;
    std::vector<bool> m_ScopeIndices;
    std::unique_ptr<ViewIDBatchAllocator> m_ViewIDAllocator;
    uint32_t m_SendingGroups = 0;
    int m_MaxConnections = 0;
    // A list connect waits for the first pong from one of these.
    std::vector<NetKitAddress> m_PingedAddresses;
    bool m_PendingPingConnect = false;
    int64_t m_PingConnectStartSeconds = 0;
    std::vector<NetworkView*> m_SyncViews;
    std::vector<NetworkView*> m_OtherViews;
    std::vector<NetworkView*> m_AllViews;
    RealtimeFunction m_Realtime;
    int m_MaxBatchesPerPlayer = 10000;
    std::vector<BufferedRemoteCall> m_BufferedCalls;
    int m_MaxBufferedCallsPerPlayer = 1000;
    size_t m_MaxBufferedBytesPerPlayer = 1u << 20;
    // Each registered script call's name, as its handler's user data.
    struct ScriptCallName
    {
        NetworkManager* manager;
        std::string name;
    };
    std::map<std::string, std::unique_ptr<ScriptCallName>> m_ScriptCalls;
    std::unique_ptr<PingThread> m_PingThread;
};

// The manager in slot 15; null before it is loaded.
NetworkManager& GetNetworkManager();
NetworkManager* GetNetworkManagerPtr();
