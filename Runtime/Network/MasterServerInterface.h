#pragma once
// MasterServerInterface (class 155, manager slot 16): publishes a running
// server on a master server, and lists the hosts registered there. A server
// registers and refreshes its row over the network manager's peer; queries go
// over a second peer of its own, connected on demand and shut down after 20 s
// without a query. Results reach scripts as "OnMasterServerEvent",
// "OnFailedToConnectToMasterServer" and "OnDisconnectedFromMasterServer".
// Main thread only.
//
// Nothing is contacted by default: the master server's host name is an empty
// setting, so a project sets the address (or the host name) first.
//
// Checks on the master server's messages: only packets from the current
// master-server address reach HandlePacket; every reply is read within its
// packet, and a malformed one is refused with one logged line and changes
// nothing.

#include "Platform/netkit/NetKitDatabase.h"
#include "Platform/netkit/NetKitPeer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Network/MasterServerReplies.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// "OnMasterServerEvent" values.
enum MasterServerEvent
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4,
};

const uint16_t kDefaultMasterServerPort = 23466;
const int kHostRowCells = 8;

class MasterServerInterface : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager)

    MasterServerInterface(MemLabelId label, ObjectCreationMode mode);

    // The quit hook: shuts the query peer down and restores every default.
    void Reset() override;
    void PlayerQuitting() override { Reset(); }
    // The per-frame hook (Update): the automatic refresh, the idle shutdown
    // and the query peer's packets.
    void NetworkUpdate() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    const std::vector<MasterServerHostData>& PollHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }

    // Dotted text of the address ("0.0.0.0" while unresolved).
    std::string GetIPAddress() const;
    // A dotted address or a host name looked up by the kit; the port stays.
    void SetIPAddress(const std::string& address);
    int GetPort() const { return m_Address.port; }
    void SetPort(int port) { m_Address.port = uint16_t(port); }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    // The host name looked up while the address is 0; empty by default.
    void SetDefaultHostName(const std::string& host) { m_DefaultHostName = host; }

    const NetKitAddress& GetAddress() const { return m_Address; }
    int GetRowIdentifier() const { return m_RowIdentifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_RegistrationPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    const std::vector<NetKitCellUpdate>& GetRowCells() const { return m_RowCells; }
    NetKitPeer& GetQueryPeer() { return *m_QueryPeer; }

    // A packet from the master-server address, from the query peer or from
    // the network manager's peer.
    void HandlePacket(const NetKitPacket& packet);
    void ShutdownQueryPeer(uint32_t blockMS = 200);

    // Where "now" is read, in whole seconds (tests); null restores time().
    typedef int64_t (*SecondsFunction)();
    void SetSecondsSource(SecondsFunction source);
    // Replaces the query peer (shutting it down first).
    void SetKitSettings(const NetKitPeerSettings& settings);

protected:
    ~MasterServerInterface() override;

private:
    void ResolveMasterServer();
    bool EnsureRegistrationConnection();
    void UpdateHost();
    bool BuildHostRow();
    void SendHostRow(bool withIdentifier);
    void ConnectQueryPeer();
    void HandleQueryReply(const NetKitPacket& packet);
    void HandleRowIdentifier(const NetKitPacket& packet);
    void HandleRedirect(const NetKitPacket& packet);
    void HandleText(const NetKitPacket& packet);
    int64_t Now() const { return m_Seconds(); }

    NetKitPeerSettings m_KitSettings;
    std::unique_ptr<NetKitPeer> m_QueryPeer;
    LightweightDatabaseClient m_QueryClient;
    LightweightDatabaseClient m_RegistrationClient;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    // The table of the last query; the host's table is kept apart, so that a
    // server listing another game type still updates and removes its own row.
    std::string m_GameType;
    std::string m_HostGameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<MasterServerHostData> m_HostList;
    int m_RowIdentifier = -1;
    bool m_Registered = false;
    int64_t m_LastUpdateTime = 0;
    NetKitAddress m_Address;
    std::string m_DefaultHostName;
    NetKitDatabaseProtocol m_Protocol;
    int m_UpdateRate = 10;
    // Empty until the first row is built.
    std::vector<NetKitCellUpdate> m_RowCells;
    bool m_DedicatedServer = false;
    int64_t m_LastQueryTime = 0;
    SecondsFunction m_Seconds;
};

// The manager in slot 16; null before it is loaded.
MasterServerInterface* GetMasterServerInterfacePtr();
