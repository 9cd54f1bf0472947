/*
 * Runs a network manager over real UDP sockets on the loopback address, against raw kit peers that
 * send whatever bytes a test likes, against a second manager and against plain sockets. A manager
 * handles packets only when its NetworkUpdate is called, so a test waits by pumping frames until a
 * condition holds or time runs out. When two managers talk, both have to be pumped, since each
 * waits for the other's answer. Results are read from the manager's own state, from the events
 * delivered to a script component and from the captured log.
 */
#include "DeliveredArguments.h"
#include "RawPeer.h"

#include "GameObjectTestContext.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"
#include "Support/ChallengeBlindPeer.h"
#include "Support/LogCapture.h"
#include "tools/net-flood/ConnectionFlood.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace GameObjectTestContext;

namespace
{
// m_Server is simply the manager that is entered in the manager table; two of the tests connect it
// as a client instead. All managers deliver their events to the one listener, so the counts of a
// server and a client add up.
class NetworkManagerTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // A script component stands for the scripts that hear network events.
        ProduceComponent(NewGameObject("Listener"), ClassID::MonoBehaviour, nullptr, nullptr);
        m_Server = NewManager();
        SetManagerInTable(kNetworkManagerIndex, m_Server);
    }

    void TearDown() override
    {
        // The table lets go of the manager before it is destroyed, so that it never holds a
        // pointer to a dead object. The managers go before the world does.
        SetManagerInTable(kNetworkManagerIndex, nullptr);
        for (NetworkManager* manager : m_Managers)
            Object::DestroyLocked(manager);
        WorldTest::TearDown();
    }

    NetworkManager* NewManager()
    {
        NetworkManager* manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->SetKitSettings(LoopbackKitSettings(500));
        // Remembers the manager for TearDown, so a test never destroys one itself.
        m_Managers.push_back(manager);
        return manager;
    }

    uint16_t StartServer(int connections = 8)
    {
        // EXPECT is used because googletest's ASSERT macros return without a value and can't stand
        // in a function that returns one. The port asked for is 0, so the real one is read back
        // from the kit.
        EXPECT_EQ(m_Server->InitializeServer(connections, 0, false), kConnectionSucceeded);
        return m_Server->GetKitPeer().GetInternalAddress().port;
    }

    std::function<void()> Frame(NetworkManager* manager)
    {
        // The function holds a bare pointer, which stays valid until TearDown destroys the
        // managers.
        return [manager] { manager->NetworkUpdate(); };
    }

    // A second manager connected to the server as its client; step runs a
    // frame of both.
    NetworkManager* ConnectClient(uint16_t port, std::function<void()>& step)
    {
        NetworkManager* client = NewManager();
        EXPECT_EQ(client->Connect("127.0.0.1", port, 0, ""), kConnectionSucceeded);
        // The step is handed back to the caller, so it copies the client's pointer instead of
        // referring to a local variable that ends with this call.
        step = [this, client] {
            m_Server->NetworkUpdate();
            client->NetworkUpdate();
        };
        EXPECT_TRUE(PumpUntil(step, [&] { return client->GetPeerType() == kClient; }));
        return client;
    }

    // The integer arguments of every delivery of a message, in order.
    static std::vector<int> Arguments(const char* message) { return DeliveredArguments(message); }

    // A raw client linked and initialised; its 129 words after the identifier.
    std::vector<uint32_t> Join(RawPeer& client, uint16_t port)
    {
        std::vector<uint32_t> words;
        // Any failure returns an empty list, which the callers notice by comparing the words or by
        // asking whether there are any.
        if (!client.ConnectTo(port) || !client.Send(MessageWords(kInitializationRequest, { 1 })))
            return words;
        NetKitPacket answer;
        if (!client.WaitFor(kClientInitialization, &answer, 3000, Frame(m_Server)))
            return words;
        NetKitBitStream in(answer.data.data(), answer.data.size());
        in.IgnoreBits(8);
        uint32_t word;
        // Reads until fewer than 32 bits are left, so the result also shows words that nobody
        // expected.
        while (in.ReadUInt32(word))
            words.push_back(word);
        return words;
    }

    NetworkManager* m_Server = nullptr;
    std::vector<NetworkManager*> m_Managers;
};
}

TEST_F(NetworkManagerTest, ServerGivesEachClientItsNumberBatchesAndAReusedScopeIndex)
{
    uint16_t port = StartServer();
    EXPECT_EQ(Arguments("OnServerInitialized"), std::vector<int> { 0 });
    EXPECT_EQ(m_Server->GetPeerType(), kServer);
    EXPECT_EQ(m_Server->GetPlayerNumber(), 0);

    RawPeer a, b, c;
    // version, server number, player, batch size, batch count, batches
    EXPECT_EQ(Join(a, port), (std::vector<uint32_t> { 1, 0, 1, 50, 2, 1, 2 }));
    EXPECT_EQ(Join(b, port), (std::vector<uint32_t> { 1, 0, 2, 50, 2, 3, 4 }));
    EXPECT_EQ(Join(c, port), (std::vector<uint32_t> { 1, 0, 3, 50, 2, 5, 6 }));
    EXPECT_EQ(Arguments("OnPlayerConnected"), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(m_Server->GetConnections(), (std::vector<int> { 1, 2, 3 }));
    // 5 * 50 + 7 is 257, which lies in batch 5 (250-299), the first of the two that player 3 was
    // given.
    EXPECT_EQ(m_Server->FindOwner(NetworkViewID::Allocated(5 * 50 + 7)), 3);

    // Player 2 leaves from its own side; the server learns of it only while its frames are pumped.
    b.Kit().Shutdown(100);
    ASSERT_TRUE(PumpUntil(Frame(m_Server), [] { return !Arguments("OnPlayerDisconnected").empty(); }));
    EXPECT_EQ(Arguments("OnPlayerDisconnected"), std::vector<int> { 2 });
    RawPeer d;
    // The new player gets batches 7 and 8, not the 3 and 4 of the player who left. IDs from those
    // could still be in use on other peers.
    EXPECT_EQ(Join(d, port), (std::vector<uint32_t> { 1, 0, 4, 50, 2, 7, 8 }));
    // Numbers are not reused; the scope index of the player who left is.
    const ConnectedPlayer* fourth = m_Server->FindPlayerRecord(4);
    ASSERT_NE(fourth, nullptr);
    // The three players had the scope indices 0, 1 and 2. The second one's 1 is free again and
    // goes to player 4, while player 3 keeps 2.
    EXPECT_EQ(fourth->scopeIndex, 1);
    EXPECT_EQ(m_Server->FindPlayerRecord(3)->scopeIndex, 2);
}

TEST_F(NetworkManagerTest, ABusyPortFailsTheServerStart)
{
    // A plain socket takes a port chosen by the system and stays open until the checks are done,
    // so the port is sure to be busy.
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);

    LogCapture log;
    // getsockname gives the port in network byte order, while InitializeServer takes it in the
    // host's.
    EXPECT_EQ(m_Server->InitializeServer(4, ntohs(address.sin_port), false), kCouldNotStartPeer);
    EXPECT_EQ(log.CountContaining("Failed to initialize network interface. Is the listen port already in use?"), 1u);
    // A start that fails has to leave the manager as it was, and the scripts must not hear of a
    // server.
    EXPECT_EQ(m_Server->GetPeerType(), kDisconnected);
    EXPECT_TRUE(Arguments("OnServerInitialized").empty());
    close(holder);
}

TEST_F(NetworkManagerTest, TimestampedPacketsAreDispatchedByTheIdentifierAfterTheTime)
{
    uint16_t port = StartServer();
    RawPeer client;
    ASSERT_FALSE(Join(client, port).empty());
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    // The time takes eight bytes after the marker 27, so an identifier can follow only from the
    // tenth byte on. With nine bytes the packet goes by byte 0 and is reported as 27; with ten,
    // byte 9 makes it 200.
    const Case cases[] = {
        { "nine bytes: the marker itself", { 27, 0, 0, 0, 0, 0, 0, 0, 1 }, "Unhandled message 27 from" },
        { "ten bytes: the identifier after the time", { 27, 0, 0, 0, 0, 0, 0, 0, 1, 200 }, "Unhandled message 200 from" },
        { "a reserved identifier", { kProxyInitializationRequest }, "Unhandled message 132 from" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ASSERT_TRUE(client.Send(c.bytes));
        EXPECT_TRUE(PumpUntil(Frame(m_Server), [&] { return log.Contains(c.expected); }));
        EXPECT_EQ(log.CountContaining("Unhandled message"), 1u);
    }
}

TEST_F(NetworkManagerTest, ASecond131AndA129AtTheServerAreRefusedChangingNothing)
{
    uint16_t port = StartServer();
    RawPeer client;
    ASSERT_FALSE(Join(client, port).empty());
    struct Case
    {
        const char* name;
        NetKitBitStream message;
        const char* expected;
    };
    // The forged 129 would make its receiver player 9 with batch 40. A server that took it would
    // lose its own number 0, which the checks in the loop would show.
    const Case cases[] = {
        { "second initialisation request", MessageWords(kInitializationRequest, { 1 }), "Refused message 131 from" },
        { "client initialisation sent to a server", MessageWords(kClientInitialization, { 1, 0, 9, 50, 1, 40 }),
            "Refused message 129 from" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ASSERT_TRUE(client.Send(c.message));
        EXPECT_TRUE(PumpUntil(Frame(m_Server), [&] { return log.Contains(c.expected); }));
        // The refusal must be the only line logged, so the message can't have been handled in part
        // and then refused.
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_EQ(m_Server->GetConnections(), std::vector<int> { 1 });
        EXPECT_EQ(m_Server->GetPeerType(), kServer);
        EXPECT_EQ(m_Server->GetPlayerNumber(), 0);
    }
    // The repeated request must not announce the same player a second time.
    EXPECT_EQ(Arguments("OnPlayerConnected"), std::vector<int> { 1 });
}

TEST_F(NetworkManagerTest, AClientTakesItsInitialisationOnlyFromItsServerAndWellFormed)
{
    // A raw peer plays the server the client manager connects to.
    NetKitPeer rawServer(LoopbackKitSettings());
    ASSERT_TRUE(rawServer.Startup(4, 0));
    NetworkManager* client = m_Server;
    ASSERT_EQ(client->Connect("127.0.0.1", rawServer.GetInternalAddress().port, 0, ""), kConnectionSucceeded);

    NetKitPacket request;
    ASSERT_TRUE(WaitForPacket(rawServer, kInitializationRequest, &request, 3000, Frame(client)));
    // The identifier 131 is followed by the number 1 in four bytes, the highest first.
    EXPECT_EQ(request.data, (std::vector<uint8_t> { 131, 0, 0, 0, 1 }));
    // Being linked is not enough: the manager counts as a client only once it has taken a valid
    // 129.
    EXPECT_EQ(client->GetPeerType(), kDisconnected);

    struct Case
    {
        const char* name;
        NetKitBitStream message;
    };
    // Each message breaks one rule: the batch size and count are missing; 1000 batches are
    // announced and one is there; a size of 0 holds no IDs; and batch 20,000,000 times 50 starts
    // at 1,000,000,000, past the limit of 536,870,912.
    const Case bad[] = {
        { "cut short", MessageWords(kClientInitialization, { 1, 0, 1 }) },
        { "more batches than words", MessageWords(kClientInitialization, { 1, 0, 1, 50, 1000, 1 }) },
        { "batch size 0", MessageWords(kClientInitialization, { 1, 0, 1, 0, 1, 1 }) },
        { "batch past 2^29", MessageWords(kClientInitialization, { 1, 0, 1, 50, 1, 20000000 }) },
    };
    for (const Case& c : bad)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        rawServer.Send(c.message, kNetKitHighPriority, kNetKitReliableOrdered, 0, request.sender, false);
        EXPECT_TRUE(PumpUntil(Frame(client), [&] { return log.Contains("Refused message 129 from"); }));
        EXPECT_EQ(client->GetPeerType(), kDisconnected);
    }

    // Sent on the same link after four refusals, so this also shows that a bad message doesn't
    // keep a good one from being taken.
    rawServer.Send(MessageWords(kClientInitialization, { 1, 0, 7, 50, 2, 3, 4 }), kNetKitHighPriority,
        kNetKitReliableOrdered, 0, request.sender, false);
    ASSERT_TRUE(PumpUntil(Frame(client), [&] { return client->GetPeerType() == kClient; }));
    EXPECT_EQ(client->GetPlayerNumber(), 7);
    EXPECT_EQ(client->GetConnections(), std::vector<int> { 0 });
    // ID 150 is the first of batch 3, which the message gave to player 7. ID 10 lies in batch 0,
    // which was not among the given ones, so it counts as the server's.
    EXPECT_EQ(client->FindOwner(NetworkViewID::Allocated(3 * 50)), 7);
    EXPECT_EQ(client->FindOwner(NetworkViewID::Allocated(10)), 0);
    EXPECT_EQ(client->AllocateViewID(), NetworkViewID::Allocated(150));

    // Once initialised, a second 129 is refused too.
    LogCapture log;
    // This message is well formed and comes from the real server, so only the client's being
    // initialised already can refuse it.
    rawServer.Send(MessageWords(kClientInitialization, { 1, 0, 8, 50, 1, 9 }), kNetKitHighPriority,
        kNetKitReliableOrdered, 0, request.sender, false);
    EXPECT_TRUE(PumpUntil(Frame(client), [&] { return log.Contains("Refused message 129 from"); }));
    EXPECT_EQ(client->GetPlayerNumber(), 7);
}

TEST_F(NetworkManagerTest, TwoManagersConnectAndTheServersDisconnectReaches19)
{
    uint16_t port = StartServer();
    std::function<void()> both;
    NetworkManager* client = ConnectClient(port, both);
    ASSERT_EQ(client->GetPeerType(), kClient);
    EXPECT_EQ(client->GetPlayerNumber(), 1);
    EXPECT_EQ(Arguments("OnConnectedToServer").size(), 1u);
    EXPECT_EQ(m_Server->GetConnections(), std::vector<int> { 1 });

    // Once below the minimum stock, the next allocation asks for a batch and
    // is given the next one.
    EXPECT_EQ(client->AllocateViewID(), NetworkViewID::Allocated(50));
    EXPECT_EQ(client->GetViewIDAllocator().GetRequestedBatches(), 0);
    EXPECT_EQ(client->AllocateViewID(), NetworkViewID::Allocated(51));
    EXPECT_EQ(client->GetViewIDAllocator().GetRequestedBatches(), 1);
    ASSERT_TRUE(PumpUntil(both, [&] { return client->GetViewIDAllocator().GetRequestedBatches() == 0; }));
    // Two of the first 100 IDs are used up and the new batch adds 50, which makes 148.
    EXPECT_EQ(client->GetViewIDAllocator().GetAvailableCount(), 98 + 50);
    // Batch 3 is the next one free on the server. Both sides must enter its owner, or they would
    // disagree about who may use ID 150.
    EXPECT_EQ(m_Server->FindOwner(NetworkViewID::Allocated(3 * 50)), 1);
    EXPECT_EQ(client->FindOwner(NetworkViewID::Allocated(3 * 50)), 1);

    // Cleared so that the counts below hold nothing from the connecting.
    Deliveries().clear();
    m_Server->Disconnect(200);
    // The server's own scripts hear 19 at once; the client's when the notice arrives.
    EXPECT_EQ(Arguments("OnDisconnectedFromServer"), std::vector<int> { 19 });
    ASSERT_TRUE(PumpUntil(both, [&] { return client->GetPeerType() == kDisconnected; }));
    // Both managers deliver to the same listener, so the client's event joins the server's in one
    // list.
    EXPECT_EQ(Arguments("OnDisconnectedFromServer"), (std::vector<int> { 19, 19 }));
    EXPECT_TRUE(client->GetConnections().empty());
}

namespace
{
// Flips the last byte of the next received datagram of at least 150 bytes
// once armed: a sealed packet changed on the way.
struct FlipOnce
{
    std::atomic<bool> armed { false };
    static bool Filter(uint8_t* data, size_t length, void* self)
    {
        FlipOnce& flip = *static_cast<FlipOnce*>(self);
        // The length is tested first, so a short datagram doesn't use up the one flip. exchange
        // reads and clears the flag in a single step, so no two datagrams can both be changed.
        if (length >= 150 && flip.armed.exchange(false))
            data[length - 1] ^= 1;
        // Returning false lets the datagram go on; the report of tampering depends on its
        // arriving.
        return false;
    }
};
}

TEST_F(NetworkManagerTest, ASecureServerSealsItsLinksAndReportsATamperedPacketOnce)
{
    FlipOnce flip;
    NetKitPeerSettings watched = LoopbackKitSettings(500);
    watched.datagramFilter = FlipOnce::Filter;
    // The kit gets a bare pointer, so flip has to live for as long as the kit may receive. The
    // settings are in place before the server starts.
    watched.datagramFilterUserData = &flip;
    m_Server->SetKitSettings(watched);
    m_Server->InitializeSecurity();
    EXPECT_TRUE(m_Server->IsSecurityInitialized());
    uint16_t port = StartServer();
    // Keeping security across the start; refused while active.
    EXPECT_TRUE(m_Server->IsSecurityInitialized());
    {
        LogCapture log;
        m_Server->InitializeSecurity();
        EXPECT_EQ(log.CountContaining("You may not be connected when initializing security layer."), 1u);
    }

    std::function<void()> both;
    NetworkManager* client = ConnectClient(port, both);
    ASSERT_EQ(client->GetPeerType(), kClient);
    EXPECT_EQ(client->GetPlayerNumber(), 1);

    LogCapture log;
    // Armed only once the client is initialised, so that the flip can't hit the packets that set
    // up the link.
    flip.armed = true;
    NetKitBitStream forged;
    forged.WriteUInt8(200);
    // With the identifier this makes 201 bytes, which is enough to pass the filter's limit of 150.
    for (int i = 0; i < 200; ++i)
        forged.WriteUInt8(uint8_t(i));
    // Sent unreliably, so the damaged packet is not repeated. A repeat would arrive intact and be
    // reported as unhandled message 200.
    ASSERT_TRUE(client->GetKitPeer().Send(forged, kNetKitHighPriority, kNetKitUnreliableSequenced, 0,
        LoopbackAddress(port), false));
    ASSERT_TRUE(PumpUntil(both, [&] { return log.CountContaining("A packet has been tampered with in transit.") != 0; }));
    // A condition that is never true pumps for the full 100 ms, which gives a second report the
    // time to appear.
    PumpUntil(both, [] { return false; }, 100);
    EXPECT_EQ(log.CountContaining("A packet has been tampered with in transit."), 1u);
    EXPECT_EQ(log.CountContaining("Unhandled message 200"), 0u);
    // A damaged packet costs the sender nothing but that packet; the player stays connected.
    EXPECT_EQ(m_Server->GetConnections(), std::vector<int> { 1 });

    // A script disconnect turns security off again.
    m_Server->Disconnect(100);
    EXPECT_FALSE(m_Server->IsSecurityInitialized());
}

TEST_F(NetworkManagerTest, ConnectFailuresReachScriptsWithTheirIdentifiers)
{
    // A server with room for no connection at all turns away the first client that asks.
    uint16_t port = StartServer(0);
    NetworkManager* client = NewManager();
    LogCapture log;
    ASSERT_EQ(client->Connect("127.0.0.1", port, 0, ""), kConnectionSucceeded);
    auto both = [&] {
        m_Server->NetworkUpdate();
        client->NetworkUpdate();
    };
    ASSERT_TRUE(PumpUntil(both, [] { return !Arguments("OnFailedToConnect").empty(); }));
    // The scripts get the kit's own identifier as the argument, so they can tell one cause of
    // failure from another.
    EXPECT_EQ(Arguments("OnFailedToConnect"), std::vector<int> { kNetKitNoFreeIncomingConnections });
    EXPECT_TRUE(log.Contains("The system we attempted to connect to is not accepting new connections."));

    LogCapture empty;
    // An empty list is refused before anything is sent, so the error is returned at once and no
    // pumping is needed.
    EXPECT_EQ(client->Connect(std::vector<std::string>(), port, 0, ""), kEmptyAddressList);
    EXPECT_TRUE(empty.Contains("Empty host IP list given in Connect"));
}

TEST_F(NetworkManagerTest, BatchRequestsPastThePlayersCapAreRefused)
{
    uint16_t port = StartServer();
    // The cap counts the two batches given at the join. A cap of 3 therefore grants the first
    // request and refuses the second.
    m_Server->SetMaximumBatchesPerPlayer(3);
    RawPeer client;
    ASSERT_FALSE(Join(client, port).empty()); // two batches
    LogCapture log;
    NetKitBitStream none;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(client.Call("__RPCRequestViewIDBatch", none));
    NetKitPacket batch;
    // The granted batch comes back to the client as a remote call of its own.
    ASSERT_TRUE(client.WaitFor(kNetKitRemoteCall, &batch, 3000, Frame(m_Server)));
    EXPECT_TRUE(PumpUntil(Frame(m_Server), [&] { return log.Contains("Refused call '__RPCRequestViewIDBatch' from"); }));
    EXPECT_EQ(log.CountContaining("Refused call"), 1u);
    // The refused request must leave the count at the cap.
    EXPECT_EQ(m_Server->GetViewIDAllocator().CountBatchesOf(1), 3);
}

TEST_F(NetworkManagerTest, AListConnectFollowsOnlyAPongFromAPingedAddress)
{
    NetKitPeer rawServer(LoopbackKitSettings());
    ASSERT_TRUE(rawServer.Startup(4, 0));
    NetworkManager* client = m_Server;
    m_Server->SetDebugLevel(1);
    // The kit is up before the connect (which keeps it), so that a pong from
    // an address nobody pinged, sent from a socket of the test's own, waits
    // ahead of the real one.
    ASSERT_TRUE(client->GetKitPeer().Startup(2, 0));
    int stranger = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(stranger, 0);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = inet_addr("127.0.0.1");
    target.sin_port = htons(client->GetKitPeer().GetInternalAddress().port);
    const uint8_t pong[12] = { 'O', 'R', 'X', 'Q', 0, 0, 0, 0, 0, 0, 0, 1 };
    ASSERT_EQ(sendto(stranger, pong, sizeof pong, 0, reinterpret_cast<sockaddr*>(&target), sizeof target), 12);
    // Gives the stray pong time to reach the client's socket before Connect sends its pings.
    usleep(50000);
    close(stranger);

    LogCapture log;
    ASSERT_EQ(client->Connect(std::vector<std::string> { "", "127.0.0.1" }, rawServer.GetInternalAddress().port, 0, ""),
        kConnectionSucceeded);
    // The real server sees a connection come in, so the client went on to the address that it had
    // pinged itself.
    EXPECT_TRUE(WaitForPacket(rawServer, kNetKitNewIncomingConnection, nullptr, 3000, Frame(client)));
    // Two pongs arrive and one is refused. The stranger's must not be followed, and it must not
    // stop the wait for the real one either.
    EXPECT_EQ(log.CountContaining("Refused message 28 from"), 1u);
    EXPECT_EQ(log.CountContaining("Received pong from"), 2u);
}

// A flood of requests that never answer, from 127.0.0.2 to 127.0.0.101: the
// loaded server answers new requests with a challenge. A client manager,
// whose kit echoes it, is initialised within 2 s; a kit that never sees the
// challenge (built before it) joined before the flood and waits during it.
TEST_F(NetworkManagerTest, DuringAFloodAClientIsInitialisedAtOnceAndOneThatCannotEchoOnlyBeforeIt)
{
    uint16_t port = StartServer(4);
    // Declared before the peers that use their settings, so they are destroyed after them.
    ChallengeBlindness before, during;
    RawPeer early(before.Settings()), late(during.Settings());
    // Seven words are the five leading ones and two batches, which means a complete
    // initialisation.
    EXPECT_EQ(Join(early, port).size(), 7u);
    // Without load the server asks for no echo, so a kit that doesn't know the challenge can still
    // join.
    EXPECT_EQ(before.Challenges(), 0);

    ConnectionFloodSettings settings;
    settings.port = port;
    settings.rate = 3000;
    // 3000 requests a second for 1.5 s come to about 4500. The check at the end asks for only
    // 3000, which leaves room for a slow machine.
    settings.durationMS = 1500;
    ConnectionFlood flood(settings);
    ASSERT_TRUE(flood.Start());
    // Pumps for 300 ms whatever happens, so that the server is already loaded when the client
    // tries to connect.
    PumpUntil(Frame(m_Server), [] { return false; }, 300);

    NetworkManager* client = NewManager();
    const uint64_t start = NetKitGetTimeMS();
    ASSERT_EQ(client->Connect("127.0.0.1", port, 0, ""), kConnectionSucceeded);
    const std::function<void()> step = [this, client] {
        m_Server->NetworkUpdate();
        client->NetworkUpdate();
    };
    EXPECT_TRUE(PumpUntil(step, [&] { return client->GetPeerType() == kClient; }, 2000));
    EXPECT_LT(NetKitGetTimeMS() - start, 2000u);
    // The early peer is player 1, so the next number shows that none of the flood's requests was
    // given one.
    EXPECT_EQ(client->GetPlayerNumber(), 2);

    late.Kit().Connect("127.0.0.1", port, "", 12, 500);
    // The wait is kept to 400 ms so that it can end while the flood is still running; both
    // managers are pumped meanwhile.
    EXPECT_FALSE(late.WaitFor(kNetKitConnectionRequestAccepted, nullptr, 400, step));
    // At least one challenge came in, so the late peer was answered and kept waiting, not just
    // lost in the flood.
    EXPECT_GE(during.Challenges(), 1);
    flood.Wait();
    EXPECT_GE(flood.Sent(), 3000u);
    // Only the early peer and the client manager became players; the late peer and the flood's
    // addresses did not.
    EXPECT_EQ(Arguments("OnPlayerConnected"), (std::vector<int> { 1, 2 }));
}
