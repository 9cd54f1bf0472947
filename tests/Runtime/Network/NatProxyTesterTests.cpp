// NAT punch-through and the connection test of the network manager against
// our facilitator and tester on 127.0.0.1, in process, with the test's
// seconds on a test clock.
#include "DeliveredArguments.h"
#include "RawPeer.h"

#include "GameObjectTestContext.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Network/ReachabilityTester.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"
#include "Support/LogCapture.h"
#include "tools/orrex-netservices/ConnectionTester.h"
#include "tools/orrex-netservices/Facilitator.h"
#include "tools/orrex-netservices/ProxyServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

using namespace GameObjectTestContext;

namespace
{
// The managers read seconds from here through TestSeconds. It moves when a test adds to it and not
// while frames are pumped, so a wait of a minute costs no real time. SetUp puts it back to 5000
// for each test.
int64_t s_Now = 5000;
int64_t TestSeconds()
{
    return s_Now;
}

// A second, separate clock in fractional seconds, read by a manager that was given TestRealtime.
// SetUp does not reset it, so a test that uses it sets its start value itself.
double s_Realtime = 0.0;
double TestRealtime()
{
    return s_Realtime;
}

// One interface with a public address (nothing is sent to it).
sockaddr_in s_PublicAddress;
// The list handed out points at these two statics, so it stays valid after PublicInterface
// returns.
ifaddrs s_PublicEntry;
int PublicInterface(ifaddrs** list)
{
    s_PublicAddress = sockaddr_in();
    s_PublicAddress.sin_family = AF_INET;
    s_PublicAddress.sin_addr.s_addr = inet_addr("203.0.113.7");
    // Value initialization also leaves ifa_next null, which ends the list after this one entry.
    s_PublicEntry = ifaddrs();
    s_PublicEntry.ifa_name = const_cast<char*>("test0");
    // The interface is marked as up and without IFF_LOOPBACK, so its flags do not mark it as a
    // loopback interface.
    s_PublicEntry.ifa_flags = IFF_UP;
    s_PublicEntry.ifa_addr = reinterpret_cast<sockaddr*>(&s_PublicAddress);
    *list = &s_PublicEntry;
    return 0;
}
// Nothing to release: the entry and its address are statics, not heap memory as with getifaddrs.
void FreePublicInterface(ifaddrs*) {}

// Fixture with two managers, one meant as server and one as client, and whatever services a test
// starts. All of them run on the test's own thread: packets move on as PumpFor calls Frame, so a
// test has to pump before it can expect an answer. Script messages from both managers are looked
// up by message name alone, without telling which manager sent them.
class NatProxyTesterTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        s_Now = 5000;
        ProduceComponent(NewGameObject("Listener"), ClassID::MonoBehaviour, nullptr, nullptr);
        m_Server = NewManager();
        m_Client = NewManager();
        // The table has one slot for a network manager, and the server gets it. A test whose
        // client needs the slot has to swap the two around each use.
        SetManagerInTable(kNetworkManagerIndex, m_Server);
    }

    void TearDown() override
    {
        // The slot is emptied before the managers are destroyed, so that the table does not keep a
        // pointer to a dead object.
        SetManagerInTable(kNetworkManagerIndex, nullptr);
        for (NetworkManager* manager : m_Managers)
            Object::DestroyLocked(manager);
        // The services go after the managers, which may still be linked to them while they shut
        // down.
        m_Services.clear();
        // Drops the interface list a test may have installed, so that the public address does not
        // carry over into the next test.
        SetInterfaceListSource(nullptr, nullptr);
        WorldTest::TearDown();
    }

    // Each manager made here is also put in m_Managers, which is what gets it pumped by Frame and
    // destroyed by TearDown. It is on the test clock from the start.
    NetworkManager* NewManager()
    {
        NetworkManager* manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->SetKitSettings(LoopbackKitSettings(500));
        manager->SetSecondsSource(TestSeconds);
        manager->SetDebugLevel(1);
        m_Managers.push_back(manager);
        return manager;
    }

    // Starts a service and returns a reference that stays valid until m_Services is cleared. With
    // port 0 the system picks a free port, to be read with GetPort afterwards. A failed start is
    // recorded with EXPECT because ASSERT cannot be used in a function that returns a value.
    template<class Service, class Settings>
    Service& StartService(const Settings& settings, uint16_t port = 0)
    {
        Service* service = new Service(settings);
        // Ownership passes to the list before Start runs, so the service is freed even if starting
        // fails.
        m_Services.emplace_back(service);
        EXPECT_TRUE(service->Start(port));
        return *service;
    }

    // One step of the whole network: first both managers, then each service started so far,
    // including one that a test has stopped.
    void Frame()
    {
        for (NetworkManager* manager : m_Managers)
            manager->NetworkUpdate();
        for (auto& service : m_Services)
            service->Poll();
    }

    // Pumps frames until the condition holds and returns false if the timeout passes first. The
    // timeout does not depend on s_Now, which stands still meanwhile.
    bool PumpFor(const std::function<bool()>& done, uint32_t timeoutMS = 3000)
    {
        return PumpUntil([this] { Frame(); }, done, timeoutMS);
    }

    static std::vector<int> Arguments(const char* message) { return DeliveredArguments(message); }

    // A use-NAT server linked to the facilitator.
    void StartNatServer(const Facilitator& facilitator, LogCapture& log)
    {
        // The server is linked through its address of the facilitator, so the address is set
        // before InitializeServer. The caller creates the log first, or the line awaited below
        // could be missed.
        m_Server->SetFacilitatorAddress(LoopbackAddress(facilitator.GetPort()));
        ASSERT_EQ(m_Server->InitializeServer(8, 0, true), kConnectionSucceeded);
        ASSERT_TRUE(PumpFor([&log] { return log.Contains("Connected to facilitator at"); }));
    }

    // A server relayed through a proxy of ours, which it returns.
    ProxyServer& StartProxiedServer()
    {
        // This helper returns a reference and so can only EXPECT. Callers follow it with
        // ASSERT_FALSE(HasFailure()) to stop when the setup went wrong.
        ProxyServer& proxy = StartService<ProxyServer>(ProxyServerSettings());
        m_Server->SetUseProxy(true);
        m_Server->SetProxyAddress(LoopbackAddress(proxy.GetPort()));
        EXPECT_EQ(m_Server->InitializeServer(4, 0, false), kConnectionSucceeded);
        // Two messages are due: the first with 0 for the server itself, the second once the
        // outcome with the proxy is known. Waiting for both means that the relay is settled before
        // a client joins.
        EXPECT_TRUE(PumpFor([] { return Arguments("OnServerInitialized").size() == 2; }));
        return proxy;
    }

    // The client joins the server through the proxy.
    void ConnectThroughProxy(const ProxyServer& proxy)
    {
        m_Client->SetUseProxy(true);
        m_Client->SetProxyAddress(LoopbackAddress(proxy.GetPort()));
        // The server was initialized with port 0, so its real port has to be read from the kit
        // peer. The client names the server by this port although its own link goes to the proxy.
        uint16_t serverPort = m_Server->GetKitPeer().GetInternalAddress().port;
        EXPECT_EQ(m_Client->Connect("127.0.0.1", serverPort, 0, ""), kConnectionSucceeded);
        EXPECT_TRUE(PumpFor([] { return !Arguments("OnConnectedToServer").empty(); }));
    }

    // These two are shortcuts to entries of m_Managers and own nothing.
    NetworkManager* m_Server = nullptr;
    NetworkManager* m_Client = nullptr;
    std::vector<NetworkManager*> m_Managers;
    std::vector<std::unique_ptr<NetService>> m_Services;
};
} // namespace

TEST_F(NatProxyTesterTest, AUseNatServerStaysLinkedToTheFacilitatorAcrossARestart)
{
    Facilitator& facilitator = StartService<Facilitator>(FacilitatorSettings());
    // Read before the stop, because the server goes on dialling the address it was given and the
    // second facilitator has to appear on the same port.
    uint16_t port = facilitator.GetPort();
    LogCapture log;
    StartNatServer(facilitator, log);
    EXPECT_EQ(log.CountContaining("Connected to facilitator at 127.0.0.1:" + std::to_string(port)), 1u);

    facilitator.Stop();
    ASSERT_TRUE(PumpFor([&log] { return log.Contains("Connection lost to NAT facilitator, reconnecting."); }));
    Facilitator& again = StartService<Facilitator>(FacilitatorSettings(), port);
    ASSERT_EQ(again.GetPort(), port);
    // The first line is still in the log, so the wait is for a count of 2. It gets 8 s instead of
    // 3 s to leave room for repeated attempts.
    ASSERT_TRUE(PumpFor([&log] { return log.CountContaining("Connected to facilitator at") == 2; }, 8000));
    // The server's own state did not change: no player left or joined.
    EXPECT_TRUE(Arguments("OnPlayerDisconnected").empty());
    EXPECT_EQ(m_Server->GetPeerType(), kServer);
}

TEST_F(NatProxyTesterTest, AClientConnectsByGUIDThroughTheFacilitator)
{
    Facilitator& facilitator = StartService<Facilitator>(FacilitatorSettings());
    LogCapture log;
    StartNatServer(facilitator, log);
    uint64_t guid = m_Server->GetKitPeer().GetGUID();

    m_Client->SetFacilitatorAddress(LoopbackAddress(facilitator.GetPort()));
    // Success here means that the attempt has begun, not that it worked: a GUID nobody has gives
    // the same return value, and the outcome arrives later as a script message.
    ASSERT_EQ(m_Client->ConnectToGuid(guid, ""), kConnectionSucceeded);
    ASSERT_TRUE(PumpFor([] { return !Arguments("OnConnectedToServer").empty(); }));
    EXPECT_EQ(log.CountContaining("Doing NAT punch through to " + NetKitGUIDToString(guid)), 1u);
    // There is no NAT on loopback, so the punched address is the server's own port.
    EXPECT_EQ(log.CountContaining("Successfully performed NAT punchthrough to 127.0.0.1:"
                  + std::to_string(m_Server->GetKitPeer().GetInternalAddress().port)),
        1u);
    EXPECT_EQ(log.CountContaining("Successfully accepted NAT punchthrough connection from"), 1u);
    EXPECT_EQ(m_Client->GetPeerType(), kClient);
    // Both sides must agree on the number: the server lists player 1 and the client believes it is
    // player 1.
    EXPECT_EQ(m_Server->GetConnections(), std::vector<int> { 1 });
    EXPECT_EQ(m_Client->GetPlayerNumber(), 1);
}

TEST_F(NatProxyTesterTest, PunchThroughFailuresReachTheClientsScripts)
{
    struct Case
    {
        const char* name;
        FacilitatorSettings settings;
        bool unknownTarget;
        int identifier;
        const char* line;
    };
    // The unknown GUID case runs against a facilitator with plain settings, since there the
    // failure comes from the target asked for. The other two make the facilitator report the
    // failure.
    FacilitatorSettings plain, failing, losing;
    failing.punchFailure = true;
    losing.targetLost = true;
    const Case cases[] = {
        { "unknown GUID", plain, true, kNetKitNatTargetNotConnected, "NAT target 777 not connected to NAT facilitator" },
        { "punch failure", failing, false, kNetKitNatPunchthroughFailed, "Initiating NAT punchthrough attempt to target" },
        { "target lost", losing, false, kNetKitNatTargetConnectionLost, "Connection to target " },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Without this, the failure message of the previous case
        // would end the next wait at once. The server also leaves its old facilitator before that
        // one is destroyed.
        Deliveries().clear();
        m_Server->Disconnect(0);
        m_Services.clear();
        Facilitator& facilitator = StartService<Facilitator>(c.settings);
        LogCapture log;
        StartNatServer(facilitator, log);
        uint64_t guid = c.unknownTarget ? 777 : m_Server->GetKitPeer().GetGUID();
        m_Client->SetFacilitatorAddress(LoopbackAddress(facilitator.GetPort()));
        ASSERT_EQ(m_Client->ConnectToGuid(guid, ""), kConnectionSucceeded);
        ASSERT_TRUE(PumpFor([] { return !Arguments("OnFailedToConnect").empty(); }));
        // One more frame gives a second failure message the chance to arrive, which the comparison
        // with a single-element list would then catch.
        Frame();
        EXPECT_EQ(Arguments("OnFailedToConnect"), std::vector<int> { c.identifier });
        EXPECT_EQ(log.CountContaining(c.line), 1u);
        EXPECT_NE(m_Client->GetPeerType(), kClient);
        if (c.identifier == kNetKitNatPunchthroughFailed)
        {
            // The server is told of the attempt too, but its line may come after the client has
            // already failed, hence the extra wait.
            EXPECT_TRUE(PumpFor([&log] { return log.Contains("Receiving NAT punchthrough attempt from target"); }));
        }
    }
}

TEST_F(NatProxyTesterTest, TheNatTestMapsEachTypeAndRefusesAnInvalidOne)
{
    struct Case
    {
        uint8_t type;
        int result;
    };
    // Type 5 is the invalid one and comes last on purpose: its error, taken at second 5000, is
    // what the checks after the loop rely on.
    const Case cases[] = { { 0, 2 }, { 1, 7 }, { 2, 8 }, { 3, 5 }, { 4, 6 }, { 5, -2 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        ConnectionTesterSettings settings;
        settings.natType = c.type;
        ConnectionTester& tester = StartService<ConnectionTester>(settings);
        m_Client->SetConnectionTesterAddress(LoopbackAddress(tester.GetPort()));
        LogCapture log;
        // The answer is -1, for running, without forcing, although the previous case left a result
        // and the clock has not moved. Between the two the client was given a new tester address.
        EXPECT_EQ(m_Client->TestConnection(false, true), -1);
        // A second call while it runs starts nothing.
        EXPECT_EQ(m_Client->TestConnection(false, true), -1);
        // TestConnection both starts a test and reports on it, so it is polled until it gives
        // something other than -1. Asking again afterwards repeats the result, and the single
        // start line shows that no new test began.
        ASSERT_TRUE(PumpFor([this] { return m_Client->TestConnection(false, true) != -1; }));
        EXPECT_EQ(m_Client->TestConnection(false, true), c.result);
        EXPECT_EQ(log.CountContaining("Starting NAT connection test."), 1u);
        EXPECT_EQ(log.CountContaining("Connection Tester returned invalid NAT type."), c.result == -2 ? 1u : 0u);
    }

    // An error holds for 61 s, even when forced.
    s_Now += 60;
    EXPECT_EQ(m_Client->TestConnection(true, true), -2);
    s_Now += 1;
    EXPECT_EQ(m_Client->TestConnection(true, true), -1);
}

TEST_F(NatProxyTesterTest, ATestWithoutAnAnswerTimesOutAfterSixtySeconds)
{
    // A tester that never answers: a kit peer that only accepts.
    RawPeer silent;
    silent.Kit().SetMaximumIncomingConnections(2);
    m_Client->SetConnectionTesterAddress(LoopbackAddress(silent.Port()));
    LogCapture log;
    EXPECT_EQ(m_Client->TestConnection(false, true), -1);
    // This frame lets the test get under way at second 5000. The jump to 5061 then carries it past
    // its sixty seconds, and the next frame notices.
    Frame();
    s_Now += 61;
    Frame();
    EXPECT_EQ(log.CountContaining("Timeout during connection test"), 1u);
    EXPECT_EQ(m_Client->TestConnection(false, true), -2);
}

TEST_F(NatProxyTesterTest, ThePublicAddressTest)
{
    SetInterfaceListSource(PublicInterface, FreePublicInterface);
    // The rest of the test depends on the faked interface being seen, whatever addresses the
    // machine really has.
    ASSERT_TRUE(HavePublicAddress());

    // Not a server: 4 at once.
    ConnectionTester& tester = StartService<ConnectionTester>(ConnectionTesterSettings());
    m_Client->SetConnectionTesterAddress(LoopbackAddress(tester.GetPort()));
    // No frame is pumped before this call, so the answer cannot have come from the tester.
    EXPECT_EQ(m_Client->TestConnection(false, false), 4);

    struct Case
    {
        const char* name;
        bool noConnectBack;
        bool ban;
        int result;
    };
    const Case cases[] = {
        { "connected back", false, false, 2 },
        { "could not connect back", true, false, 3 },
        { "banned", false, true, -2 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts 100 s after the one before, longer than the 61 s an error holds, so the
        // order of the cases does not matter.
        s_Now += 100;
        ConnectionTesterSettings settings;
        settings.noConnectBack = c.noConnectBack;
        settings.banAll = c.ban;
        ConnectionTester& each = StartService<ConnectionTester>(settings);
        m_Server->Disconnect(0);
        ASSERT_EQ(m_Server->InitializeServer(4, 0, false), kConnectionSucceeded);
        m_Server->SetConnectionTesterAddress(LoopbackAddress(each.GetPort()));
        // This call forces a test, while the polls below pass false and so just ask for its
        // result.
        EXPECT_EQ(m_Server->TestConnection(true, false), -1);
        ASSERT_TRUE(PumpFor([this] { return m_Server->TestConnection(false, false) != -1; }));
        EXPECT_EQ(m_Server->TestConnection(false, false), c.result);
        // The tester's link to the main peer is not a player.
        EXPECT_TRUE(m_Server->GetConnections().empty());
    }
}

TEST_F(NatProxyTesterTest, TheProxysRelayPortReachesScriptsAsMinusTwo)
{
    struct Case
    {
        const char* name;
        bool proxy;
        bool noRelayPort;
        // The arguments of OnServerInitialized in order of delivery: 0 for the server itself, then
        // kProxiedServerPlayer if the proxy gave a relay port, or -1 if it did not or could not be
        // reached.
        std::vector<int> events;
    };
    const Case cases[] = {
        { "relay port", true, false, { 0, kProxiedServerPlayer } },
        { "relay port 0", true, true, { 0, -1 } },
        { "no proxy to reach", false, false, { 0, -1 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Deliveries().clear();
        m_Server->Disconnect(0);
        m_Services.clear();
        m_Server->SetUseProxy(true);
        // An unset address, so that the case without a proxy does not inherit the one from the
        // case before.
        m_Server->SetProxyAddress(NetKitAddress());
        uint16_t proxyPort = 0;
        if (c.proxy)
        {
            ProxyServerSettings settings;
            settings.noRelayPort = c.noRelayPort;
            proxyPort = StartService<ProxyServer>(settings).GetPort();
            m_Server->SetProxyAddress(LoopbackAddress(proxyPort));
        }
        ASSERT_EQ(m_Server->InitializeServer(4, 0, false), kConnectionSucceeded);
        // The wait is for the number of messages, not their values, so a wrong value fails the
        // comparison below and is printed instead of ending in a timeout.
        ASSERT_TRUE(PumpFor([&c] { return Arguments("OnServerInitialized").size() == c.events.size(); }));
        EXPECT_EQ(Arguments("OnServerInitialized"), c.events);
        // With a relay port, asking for the address of player kProxiedServerPlayer gives the
        // proxy's address. Otherwise that player is unknown and the address is unset.
        if (c.events.back() == kProxiedServerPlayer)
            EXPECT_EQ(m_Server->GetPlayerAddress(kProxiedServerPlayer), LoopbackAddress(proxyPort));
        else
            EXPECT_EQ(m_Server->GetPlayerAddress(kProxiedServerPlayer), NetKitAddress());
    }
}

TEST_F(NatProxyTesterTest, AProxiedClientsMessagesTravelInEnvelopes)
{
    ProxyServer& proxy = StartProxiedServer();
    ASSERT_FALSE(HasFailure());
    // A call the server keeps for later players.
    NetKitBitStream none;
    // Buffered before any client exists, so it can reach the client only as part of joining.
    ASSERT_TRUE(m_Server->BufferCall("ProxyProbe", 0, NetworkViewID::Allocated(1), 0, none));

    LogCapture log;
    ConnectThroughProxy(proxy);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(log.CountContaining("Registering new proxied client"), 1u);
    ASSERT_EQ(m_Server->GetPlayers().size(), 1u);
    EXPECT_TRUE(m_Server->GetPlayers()[0].proxied);
    EXPECT_EQ(m_Client->GetPlayerNumber(), 1);
    // The buffered call came through the proxy (the client has no such method).
    std::string from = "127.0.0.1:" + std::to_string(proxy.GetPort());
    ASSERT_TRUE(PumpFor([&] { return log.Contains("Unknown remote call 'ProxyProbe' from " + from); }));

    // A stamped call both ways: the client asks for more view IDs, the server
    // answers with a batch.
    for (int i = 0; i < 60; ++i)
        m_Client->AllocateViewID();
    // More than two batches recorded for player 1 show that the request reached the server. The
    // client's count of outstanding requests falling to 0 then shows that the answer came back.
    ASSERT_TRUE(PumpFor([this] { return m_Server->GetViewIDAllocator().CountBatchesOf(1) > 2; }));
    ASSERT_TRUE(PumpFor([this] { return m_Client->GetViewIDAllocator().GetRequestedBatches() == 0; }));

    // The client's leaving arrives as a relayed 19.
    m_Client->Disconnect(100);
    ASSERT_TRUE(PumpFor([] { return Arguments("OnPlayerDisconnected") == std::vector<int> { 1 }; }));
    EXPECT_TRUE(m_Server->GetPlayers().empty());
}

TEST_F(NatProxyTesterTest, CallsThroughTheProxyAreNamedAtFullLevel)
{
    ProxyServer& proxy = StartProxiedServer();
    ASSERT_FALSE(HasFailure());
    ConnectThroughProxy(proxy);
    ASSERT_FALSE(HasFailure());
    // On the client, player 0 is the server. Its record is the target for the direct call below.
    const ConnectedPlayer* server = m_Client->FindPlayerRecord(0);
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(m_Server->GetPlayers().size(), 1u);
    // The client's log lines name the proxy, the peer it is really linked to, while the server's
    // line names the address it recorded for the player.
    std::string proxyText = "127.0.0.1:" + std::to_string(proxy.GetPort());
    std::string playerText = NetKitAddressToString(m_Server->GetPlayers()[0].address);
    NetKitBitStream none;
    // Level 1 must log none of the three calls and level 2 each of them once. The capture is made
    // anew per level, so the counts do not add up.
    const struct
    {
        int level;
        size_t lines;
    } levels[] = { { 1, 0 }, { 2, 1 } };
    for (const auto& level : levels)
    {
        SCOPED_TRACE(level.level);
        m_Client->SetDebugLevel(level.level);
        m_Server->SetDebugLevel(level.level);
        LogCapture log;
        m_Client->SendCallFromView("ToServer", kCallServer, none, NetworkViewID::Allocated(1), 0);
        m_Client->SendCallToPlayer("ClientToTarget", *server, none, 0);
        m_Server->SendCallToPlayer("ServerToTarget", m_Server->GetPlayers()[0], none, 0);
        EXPECT_EQ(log.CountContaining("Performing proxied RPC 'ToServer' to server " + proxyText), level.lines);
        EXPECT_EQ(log.CountContaining("Client sending specific target RPC 'ClientToTarget' to " + proxyText),
            level.lines);
        EXPECT_EQ(log.CountContaining("Server sending specific target RPC 'ServerToTarget' to " + playerText),
            level.lines);
        // This matters most at level 1, where the missing lines could otherwise mean that the
        // calls had failed.
        EXPECT_EQ(log.CountContaining("Couldn't send"), 0u);
    }
}

TEST_F(NatProxyTesterTest, TheProxyRelaysToAServerWithAPasswordOnlyTheClientsThatKnowIt)
{
    // Set before the server starts and registers with the proxy, because it is the proxy that has
    // to refuse clients later.
    m_Server->SetIncomingPassword("door");
    ProxyServer& proxy = StartProxiedServer();
    ASSERT_FALSE(HasFailure());
    uint16_t serverPort = m_Server->GetKitPeer().GetInternalAddress().port;
    m_Client->SetUseProxy(true);
    m_Client->SetProxyAddress(LoopbackAddress(proxy.GetPort()));
    // No password and a wrong one must be refused alike. In both cases Connect itself reports
    // success and the refusal follows as a message.
    for (const char* password : { "", "window" })
    {
        SCOPED_TRACE(password);
        Deliveries().clear();
        LogCapture log;
        ASSERT_EQ(m_Client->Connect("127.0.0.1", serverPort, 0, password), kConnectionSucceeded);
        ASSERT_TRUE(PumpFor([] { return !Arguments("OnFailedToConnect").empty(); }));
        EXPECT_EQ(Arguments("OnFailedToConnect"), std::vector<int> { kNetKitInvalidPassword });
        EXPECT_TRUE(log.Contains("The proxy server is using a password and has refused our connection because we did "
                                 "not set it correctly."));
        // Nothing of the client reached the server, and its link is let go.
        PumpFor([] { return false; }, 300);
        EXPECT_EQ(log.CountContaining("Registering new proxied client"), 0u);
        EXPECT_TRUE(m_Server->GetPlayers().empty());
        EXPECT_FALSE(m_Client->GetKitPeer().IsConnected(LoopbackAddress(proxy.GetPort())));
        EXPECT_TRUE(Arguments("OnConnectedToServer").empty());
    }
    // Clears the refusals from the loop, so that the check for no OnFailedToConnect speaks of this
    // attempt alone.
    Deliveries().clear();
    ASSERT_EQ(m_Client->Connect("127.0.0.1", serverPort, 0, "door"), kConnectionSucceeded);
    EXPECT_TRUE(PumpFor([] { return !Arguments("OnConnectedToServer").empty(); }));
    EXPECT_TRUE(Arguments("OnFailedToConnect").empty());
    ASSERT_EQ(m_Server->GetPlayers().size(), 1u);
    EXPECT_TRUE(m_Server->GetPlayers()[0].proxied);
}

TEST_F(NatProxyTesterTest, RelayedMessagesCountOnlyFromTheProxyAndWhole)
{
    // A raw peer plays the proxy, so that it can forge what the proxy sends.
    RawPeer fake;
    fake.Kit().SetMaximumIncomingConnections(2);
    m_Server->SetUseProxy(true);
    m_Server->SetProxyAddress(LoopbackAddress(fake.Port()));
    ASSERT_EQ(m_Server->InitializeServer(4, 0, false), kConnectionSucceeded);
    NetKitPacket request;
    // Once the server's request has arrived, it is linked to the fake, and what the fake sends
    // counts as coming from its proxy. Frames are pumped during the wait because the server has to
    // send first.
    ASSERT_TRUE(WaitForPacket(fake.Kit(), kProxyServiceMessage, &request, 3000, [this] { Frame(); }));
    uint16_t serverPort = m_Server->GetKitPeer().GetInternalAddress().port;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // An envelope is 135, six bytes that name the client, then the inner message at offset 7. The
    // first case ends right there. In the second, 27 and eight stamp bytes fill offsets 7 to 15,
    // so the identifier due at 16 is missing.
    const Case cases[] = {
        { "no inner identifier", { 135, 1, 2, 3, 4, 5, 6 }, "too short for its inner identifier" },
        { "a stamp without its identifier", { 135, 1, 2, 3, 4, 5, 6, 27, 0, 0, 0, 0, 0, 0, 0, 0 },
            "too short for its inner identifier" },
        { "19 of no client", { 135, 1, 2, 3, 4, 5, 6, 19 }, "no such proxied client" },
        { "an unknown inner message", { 135, 1, 2, 3, 4, 5, 6, 99 }, "Unhandled relayed message 99 from" },
        { "a short relay answer", { 136, 0, 0 }, "no version and relay port" },
    };
    NetKitBitStream address;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        NetKitBitStream stream;
        stream.WriteBytes(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(fake.Kit().Send(stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, LoopbackAddress(serverPort), false));
        ASSERT_TRUE(PumpFor([&] { return log.Contains(c.line); }));
        // Exactly one line: each bad message is reported once and has no further effect that is
        // logged.
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(m_Server->GetPlayers().empty());
    }

    // From a peer that is not the proxy, 135 and 136 are not handled.
    RawPeer other;
    ASSERT_TRUE(other.ConnectTo(serverPort));
    for (uint8_t id : { uint8_t(135), uint8_t(136) })
    {
        LogCapture log;
        // Twelve bytes with something after the six address bytes, so the message is not too short
        // as an envelope. The general unhandled line shows that it was turned down for its sender.
        ASSERT_TRUE(other.Send({ id, 0, 0, 0, 0, 0, 0, 131, 0, 0, 0, 1 }));
        ASSERT_TRUE(PumpFor([&] { return log.Contains("Unhandled message " + std::to_string(id) + " from"); }));
        EXPECT_TRUE(m_Server->GetPlayers().empty());
        // A 136 from a stranger must not set the relay port, which is still 0 because the fake
        // proxy gave no complete answer either.
        EXPECT_EQ(m_Server->GetRelayPort(), 0);
    }
}

TEST_F(NatProxyTesterTest, AServersStateReachesAProxiedClientThroughTheProxy)
{
    m_Server->SetRealtimeSource(TestRealtime);
    s_Realtime = 0.0;
    Orrex::GameObject& box = NewGameObject("Box");
    NetworkView* view = static_cast<NetworkView*>(ProduceComponent(box, ClassID::NetworkView, nullptr, nullptr));
    view->SetStateSynchronization(kStateSyncReliableDelta);
    // Switched off and on again so that the view is enabled afresh with its new synchronization
    // mode, while the server is in the table.
    view->SetEnabled(false);
    view->SetEnabled(true);
    ProxyServer& proxy = StartProxiedServer();
    ASSERT_FALSE(HasFailure());

    // A raw client joins through the proxy and sees what the proxy unwraps.
    RawPeer client;
    ASSERT_TRUE(client.ConnectTo(proxy.GetPort()));
    NetKitBitStream join;
    join.WriteUInt8(kProxyInitializationRequest);
    join.WriteUInt32(1);
    // The raw client is linked to the proxy, so the request has to carry the address of the server
    // it wants. The fields must be written in the order in which the proxy reads them.
    join.WriteAddress(m_Server->GetKitPeer().GetInternalAddress());
    join.WriteBit(false);
    join.WriteBit(false);
    join.WriteUInt32(1);
    ASSERT_TRUE(client.Send(join));
    ASSERT_TRUE(client.WaitFor(kClientInitialization, nullptr, 3000, [this] { Frame(); }));

    // This clock stands still during the waits, so it is moved on by hand before each state that
    // is expected.
    s_Realtime = 1.0;
    NetKitPacket initial;
    ASSERT_TRUE(client.WaitFor(kStateInitial, &initial, 3000, [this] { Frame(); }));
    EXPECT_EQ(initial.sender, LoopbackAddress(proxy.GetPort()));
    // Moved after the initial state has arrived, so that there is a change for the delta update to
    // carry.
    TransformOf(box).SetLocalPosition(Vector3f(1, 2, 3));
    s_Realtime = 2.0;
    ASSERT_TRUE(client.WaitFor(kStateUpdate, nullptr, 3000, [this] { Frame(); }));
}

TEST_F(NatProxyTesterTest, AProxiedClientsStateReachesTheServerThroughTheProxy)
{
    ConnectThroughProxy(StartProxiedServer());
    ASSERT_FALSE(HasFailure());

    // Views work with the manager in the table: each manager's frame runs
    // with it there, and each side's view joins its own manager.
    auto frame = [this] {
        SetManagerInTable(kNetworkManagerIndex, m_Client);
        m_Client->NetworkUpdate();
        SetManagerInTable(kNetworkManagerIndex, m_Server);
        m_Server->NetworkUpdate();
        for (auto& service : m_Services)
            service->Poll();
    };
    auto syncView = [](Orrex::GameObject& gameObject, const NetworkViewID& id) {
        NetworkView* view = static_cast<NetworkView*>(ProduceComponent(gameObject, ClassID::NetworkView, nullptr, nullptr));
        view->SetStateSynchronization(kStateSyncReliableDelta);
        view->SetEnabled(false);
        view->SetEnabled(true);
        view->SetViewID(id);
    };
    // The client's own view, with an ID of its batch, and the server's copy.
    SetManagerInTable(kNetworkManagerIndex, m_Client);
    NetworkViewID id = m_Client->AllocateViewID();
    // The server must know player 1 as the owner of this ID, or it would turn down the client's
    // updates for it.
    ASSERT_EQ(m_Server->FindOwner(id), 1);
    Orrex::GameObject& mine = NewGameObject("Mine");
    syncView(mine, id);
    SetManagerInTable(kNetworkManagerIndex, m_Server);
    Orrex::GameObject& copy = NewGameObject("Copy");
    syncView(copy, id);

    m_Server->SetDebugLevel(2);
    LogCapture log;
    // The initial state, then a delta update.
    for (Vector3f where : { Vector3f(1, 2, 3), Vector3f(-4, 5.5f, 6) })
    {
        TransformOf(mine).SetLocalPosition(where);
        // The first position travels with the initial state and the second as a delta. Waiting for
        // the copy to match each time keeps the two from merging into one update. Here the
        // managers have no test realtime source.
        ASSERT_TRUE(PumpUntil(frame, [&] { return TransformOf(copy).GetLocalPosition() == where; }, 3000));
    }
    // The line must name the client's own address, not the proxy's, which shows that the server
    // takes the sender from the envelope.
    std::string from = "State update from client " + NetKitAddressToString(m_Client->GetKitPeer().GetInternalAddress())
        + ", through proxy";
    // One line for each of the two positions. The zero count after it shows that no update was
    // refused over ownership.
    EXPECT_EQ(log.CountContaining(from), 2u);
    EXPECT_EQ(log.CountContaining("does not own"), 0u);
}
