// End to end: a server and clients, each a headless engine with scripts in a
// child process of its own (ChildPlayer.h), share the NetProbe prefab; a raw
// kit peer in this process then forges what a hostile client could send, and
// the server refuses each with one line while nothing changes on either player.
#include "NetworkPlayerRole.h"

#include "Runtime/Network/ViewIDBatchAllocator.h"

#include <cmath>

namespace
{
// The DISABLED_ prefix keeps googletest from running the two roles in an ordinary run; the test at
// the end of this file starts each one by its name in a child process.
const char kServerRole[] = "NetworkAuthorityRole.DISABLED_Server";
const char kClientRole[] = "NetworkAuthorityRole.DISABLED_Client";
// All three coordinates are exact in binary floating point, so the pose text expected below,
// 3.00000,4.50000,-6.25000, hides no rounding.
const Vector3f kTarget(3.0f, 4.5f, -6.25f);

class NetworkAuthorityRole : public NetworkPlayerRole
{
};

int CountOf(const std::vector<BufferedRemoteCall>& calls, int player)
{
    int count = 0;
    for (const BufferedRemoteCall& call : calls)
        count += call.player == player;
    return count;
}
} // namespace

TEST_F(NetworkAuthorityRole, DISABLED_Server)
{
    // Port 0 lets the system pick a free port. The parent can't start a client until it has read
    // the number from the line printed next.
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), kConnectionSucceeded);
    Say("listening on 127.0.0.1:%d", int(m_Manager->GetKitPeer().GetInternalAddress().port));
    NetworkView* probe = nullptr;
    while (Running())
    {
        Step();
        // Waits for the first player, so that the instantiation and the Values call reach a client
        // that is already connected. Once probe is set the block never runs again.
        if (probe == nullptr && !m_Manager->GetPlayers().empty())
        {
            Object* clone = m_Manager->Instantiate(m_Manager->GetAssetToPrefab().begin()->second, Vector3f(),
                Quaternionf(), 0);
            ASSERT_NE(clone, nullptr);
            std::vector<NetworkView*> clones = Clones();
            ASSERT_EQ(clones.size(), 1u);
            probe = clones[0];
            Say("instantiated %s", ViewIDs(*probe).c_str());
            // The move comes after the instantiation was sent, so the client can't have this
            // position from that message; reaching it shows that the view's later state arrived.
            probe->GetGameObjectPtr()->GetTransformComponent()->SetPosition(kTarget);
            CallValuesOnOthers(*probe);
        }
        std::string players;
        for (int player : m_Manager->GetConnections())
            players += std::to_string(player) + ",";
        const std::vector<BufferedRemoteCall>& buffered = m_Manager->GetBufferedCalls();
        // The parent compares the last of these lines from before and after the forgeries, so
        // whatever a forgery might alter has to be in it. Player 2's buffered calls are left out
        // because the flood of Pings does fill them.
        SayStateWhenChanged("players=" + players + " b0=" + std::to_string(CountOf(buffered, 0))
            + " b1=" + std::to_string(CountOf(buffered, 1))
            + " batches=" + std::to_string(m_Manager->GetViewIDAllocator().GetAssignedBatchCount())
            + " clones=" + std::to_string(Clones().size()) + " pose=" + Pose());
    }
}

TEST_F(NetworkAuthorityRole, DISABLED_Client)
{
    const char* port = getenv("ORREX_NET_PORT");
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", atoi(port), 0, ""), kConnectionSucceeded);
    bool reported = false, reached = false;
    while (Running())
    {
        Step();
        std::vector<NetworkView*> clones = Clones();
        if (!reported && !clones.empty())
        {
            Say("clone %s", ViewIDs(*clones[0]).c_str());
            reported = true;
        }
        // Reports the pose once, then answers with a Ping. The parent waits for that Ping in the
        // server's output, which proves the path from client to server as well.
        if (!reached && !clones.empty())
        {
            Vector3f p = clones[0]->GetGameObjectPtr()->GetTransformComponent()->GetPosition();
            // Each axis may be off by 1e-5: an x of 3.000005 passes, 3.00002 does not.
            if (std::fabs(p.x - kTarget.x) <= 1e-5f && std::fabs(p.y - kTarget.y) <= 1e-5f
                && std::fabs(p.z - kTarget.z) <= 1e-5f)
            {
                Say("pose reached");
                reached = true;
                ViewCall(*clones[0], "Ping", kCallServer, nullptr);
            }
        }
        SayStateWhenChanged("clones=" + std::to_string(clones.size()) + " pose=" + Pose());
    }
}

// First the honest exchange between server and client is checked, then the forger joins and the
// state of both players is noted, then all forgeries are sent at once and their refusals counted.
// The later steps rely on the numbers given out by the order of joining: the client is player 1,
// the forger player 2.
TEST(NetworkAuthorityTest, TwoPlayersAgreeAndTheServerRefusesEveryForgery)
{
    ChildPlayer server(kServerRole, { "ORREX_NET_LIFETIME=90" });
    ASSERT_TRUE(server.Started());
    std::string port = AfterLine(server, "listening on 127.0.0.1:", 30000);
    ASSERT_NE(port, "");
    ChildPlayer client(kClientRole, { "ORREX_NET_PORT=" + port, "ORREX_NET_LIFETIME=90" });
    ASSERT_TRUE(client.Started());

    std::string ids = AfterLine(server, "instantiated ", 30000);
    ASSERT_NE(ids, "");
    ASSERT_GE(client.WaitForLine("clone ", 10000), 0);
    EXPECT_EQ(client.LastLine("clone "), "clone " + ids);
    EXPECT_GE(client.WaitForLine(kValuesTrace, 10000), 0);
    EXPECT_GE(client.WaitForLine("pose reached", 10000), 0);
    EXPECT_GE(server.WaitForLine("trace: NetProbe.Ping from 1", 10000), 0);

    // The forger's calls before its 131, then as player 2.
    uint32_t probeID = uint32_t(atoi(ids.c_str()));
    NetworkViewID probe = NetworkViewID::Allocated(probeID);
    RawPeer forger;
    ASSERT_TRUE(forger.ConnectTo(uint16_t(atoi(port.c_str()))));
    // Waits and counts that are given mark look only at lines from this index on, so earlier
    // output can't satisfy them.
    size_t mark = server.Lines().size();
    ASSERT_TRUE(forger.Call("Ping", CallHeader(probe, kCallAll)));
    EXPECT_GE(server.WaitForLine("Refused call 'Ping' from", 5000, mark), 0);
    ASSERT_TRUE(forger.Send(MessageWords(kInitializationRequest, { 1 })));
    ASSERT_TRUE(forger.WaitFor(kClientInitialization, nullptr, 5000));
    // Both players need time to print the state that follows the join. A line that came after this
    // snapshot would make the comparison at the end fail.
    usleep(700 * 1000);
    server.Read(50);
    client.Read(50);
    std::string serverBefore = server.LastLine("state "), clientBefore = client.LastLine("state ");
    // The server's own buffered instantiation, and the forger's batches.
    EXPECT_EQ(serverBefore.substr(0, serverBefore.find(" batches=")), "state players=1,2, b0=1 b1=0");
    EXPECT_EQ(serverBefore.substr(serverBefore.find(" clones=")), " clones=1 pose=3.00000,4.50000,-6.25000");
    EXPECT_EQ(clientBefore, "state clones=1 pose=3.00000,4.50000,-6.25000");
    mark = server.Lines().size();

    // A state message for a view that belongs to the server, sent by player 2. It has to end as
    // the one refusal of message 128.
    NetKitBitStream state;
    state.WriteUInt8(kStateInitial);
    probe.Write(state);
    for (int i = 0; i < 10; ++i)
        state.WriteFloat(0.0f);
    Message takeover, serverBatch, huge, negative;
    takeover.guid = serverBatch.guid = huge.guid = negative.guid = NetProbeGuid();
    // The takeover names the IDs of the living probe. IDs 20 and 21 are unused but lie in 0-49,
    // the server's own batch, so neither message may pass.
    takeover.ids = { probe, NetworkViewID::Allocated(probeID + 1) };
    serverBatch.ids = { NetworkViewID::Allocated(20), NetworkViewID::Allocated(21) };
    huge.count = 0x7FFFFFFF;
    // With no IDs listed, the message ends in its 32-bit count. Dropping the last four bytes and
    // writing 0xFFFFFFFF makes that count -1.
    NetKitBitStream minusOne = Write(negative);
    NetKitBitStream negativeCount;
    negativeCount.WriteBytes(minusOne.GetData(), minusOne.GetNumberOfBytesUsed() - 4);
    negativeCount.WriteUInt32(0xFFFFFFFFu);
    NetKitBitStream destroy;
    probe.Write(destroy);
    NetKitBitStream bytes = CallHeader(probe, kCallServer);
    WriteValue(bytes, kCallArgumentInt, 7);
    WriteValue(bytes, kCallArgumentFloat, 2);
    WriteValue(bytes, kCallArgumentString, 0, "x");
    for (int i = 0; i < 3; ++i)
        WriteValue(bytes, kCallArgumentFloat, 1);
    // The last argument claims a length of 2^31-1 with a single byte behind it, so the call must
    // fail while its parameters are read.
    bytes.WriteUInt32(0x7FFFFFFF);
    bytes.WriteUInt8(1);
    ASSERT_TRUE(forger.Send(state));
    ASSERT_TRUE(forger.Call("__RPCNetworkInstantiate", Write(takeover)));
    ASSERT_TRUE(forger.Call("__RPCNetworkInstantiate", Write(serverBatch)));
    ASSERT_TRUE(forger.Call("__RPCNetworkInstantiate", Write(huge)));
    ASSERT_TRUE(forger.Call("__RPCNetworkInstantiate", negativeCount));
    ASSERT_TRUE(forger.Call("__RPCNetworkDestroy", destroy));
    ASSERT_TRUE(forger.Call("Values", bytes));
    for (uint32_t player : { 0xFFFFFFFFu, 1u })
        ASSERT_TRUE(forger.Send(RemoveCallsMessage(player)));
    // The buffer takes 1000 calls of one player, so 1100 leave exactly 100 to be turned away.
    const int kFlood = 1100;
    for (int i = 0; i < kFlood; ++i)
        ASSERT_TRUE(forger.Call("Ping", CallHeader(probe, kCallServer | kCallBuffered)));
    ASSERT_GE(server.WaitForLine("trace: NetProbe.Ping from 2", 10000, mark), 0);
    for (int waited = 0; waited < 15000 && server.CountContaining("is full", mark) < size_t(kFlood - 1000); waited += 100)
        server.Read(100);
    // The counts below are exact, so late lines get time to arrive; one refusal too many has to
    // fail the test too.
    usleep(700 * 1000);
    server.Read(50);
    client.Read(50);

    EXPECT_EQ(server.CountContaining("Refused message 128 from", mark), 1u);
    EXPECT_EQ(server.CountContaining("is not the sender's to use", mark), 2u);
    EXPECT_EQ(server.CountContaining("names more view IDs than it holds", mark), 2u);
    EXPECT_EQ(server.CountContaining("Refused call '__RPCNetworkDestroy'", mark), 1u);
    EXPECT_EQ(server.CountContaining("Failed to invoke arriving RPC method because the parameters didn't match", mark), 1u);
    EXPECT_EQ(server.CountContaining("Refused message 130 from", mark), 2u);
    EXPECT_EQ(server.CountContaining("The RPC buffer of player 2 is full", mark), size_t(kFlood - 1000));
    // All 1100 Pings still run: a full buffer stops a call from being kept for later players, not
    // from being invoked.
    EXPECT_EQ(server.CountContaining("trace: NetProbe.Ping from 2", mark), size_t(kFlood));
    EXPECT_EQ(server.LastLine("state "), serverBefore);
    EXPECT_EQ(client.LastLine("state "), clientBefore);

    // A late client creates the one NetProbe there is.
    ChildPlayer late(kClientRole, { "ORREX_NET_PORT=" + port, "ORREX_NET_LIFETIME=90" });
    ASSERT_GE(late.WaitForLine("pose reached", 30000), 0);
    usleep(500 * 1000);
    late.Read(50);
    // The space after the word keeps the state lines, which say "clones=", out of this count.
    EXPECT_EQ(late.CountContaining("clone "), 1u);
    EXPECT_EQ(late.LastLine("state "), "state clones=1 pose=3.00000,4.50000,-6.25000");
    // Each role ends its test when stdin closes.
    for (ChildPlayer* player : { &late, &client, &server })
    {
        EXPECT_TRUE(player->Close()) << "a player had to be killed";
        // Assertions that fail inside a child are not seen by this process, so googletest's own OK
        // line is what shows that the role passed.
        EXPECT_GE(player->WaitForLine("[       OK ] NetworkAuthorityRole.", 5000), 0);
    }
}
