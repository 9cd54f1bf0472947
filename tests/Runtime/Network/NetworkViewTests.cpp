/*
 * Runs a network manager over loopback and checks which view states it sends to whom and which
 * incoming states it applies. The sending tests start a server, join raw clients, then step the
 * test clock one round at a time and compare the identifiers received, where 128 is an initial
 * state and 127 an update. The receiving tests forge state messages and run NetworkUpdate until
 * the Transform or the log shows the result. One test needs no connection and covers the scene IDs
 * given to views outside play mode.
 */
#include "NetworkViewFixture.h"

#include "GameObjectTestContext.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Network/NetworkBitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace GameObjectTestContext;

namespace
{
typedef NetworkViewFixture<WorldTest> NetworkViewTest;
typedef std::vector<uint8_t> Ids;
}

TEST_F(NetworkViewTest, ViewsLoadedOutsidePlayModeGetFreeSceneIDs)
{
    // Must come before the views are made, since each one gets its scene ID while it is being
    // added.
    SetIsPlaying(false);
    m_Manager->SetDebugLevel(1);
    LogCapture repairs;
    NetworkView& first = NewView("First");
    NetworkView& second = NewView("Second");
    NetworkView& third = NewView("Third");
    // A copy of a scene ID and an allocated one are both repaired.
    third.SetViewID(NetworkViewID::Scene(1));
    // With third forced to 1, the other views hold 1 and 2, so the repair gives it 3. The fourth
    // view's allocated ID is then replaced by 4 in the same way.
    m_Manager->RepairSceneViewID(third);
    NetworkView& fourth = NewView("Fourth");
    fourth.SetViewID(NetworkViewID::Allocated(7));
    m_Manager->RepairSceneViewID(fourth);
    SetIsPlaying(true);
    EXPECT_EQ(first.GetViewID(), NetworkViewID::Scene(1));
    EXPECT_EQ(second.GetViewID(), NetworkViewID::Scene(2));
    EXPECT_EQ(third.GetViewID(), NetworkViewID::Scene(3));
    EXPECT_EQ(fourth.GetViewID(), NetworkViewID::Scene(4));
    // One message for each of the four new views; the two explicit repairs log the other text.
    EXPECT_EQ(repairs.CountContaining("Allocating scene view ID to new object"), 4u);
    EXPECT_EQ(repairs.CountContaining("Fixing invalid scene view ID"), 2u);
    EXPECT_EQ(m_Manager->NextSceneViewID(), NetworkViewID::Scene(5));
    EXPECT_EQ(m_Manager->FindView(NetworkViewID::Scene(2)), &second);
    // A new view observes its own object's Transform without being told to.
    EXPECT_EQ(first.GetObserved(), static_cast<Orrex::Component*>(first.GetGameObjectPtr()->GetTransformComponent()));

    LogCapture log;
    // A failed lookup returns null and also logs, so callers must handle the null.
    EXPECT_EQ(m_Manager->FindView(NetworkViewID::Scene(9)), nullptr);
    EXPECT_EQ(log.CountContaining("View ID SceneID: 9 Level Prefix: 0 not found during lookup. Strange behaviour may occur"), 1u);
}

TEST_F(NetworkViewTest, ReliableDeltaSendsOneInitialStatePerPlayerThenOnlyChanges)
{
    NetworkView& view = NewView("Box");
    uint16_t port = StartServer();
    RawPeer a, b;
    Join(a, port);
    Join(b, port);

    // Each inner list is what one client must receive, in order. Nothing has moved yet, but a
    // player without an initial state gets one anyway.
    EXPECT_ROUND({ &a, &b }, { { 128 }, { 128 } });
    // The empty lists are a real check, because the round keeps listening for 150 ms for packets
    // that should not come.
    EXPECT_ROUND({ &a, &b }, { {}, {} });
    TransformOf(*view.GetGameObjectPtr()).SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_ROUND({ &a, &b }, { { 127 }, { 127 } });
    EXPECT_ROUND({ &a, &b }, { {}, {} });

    // Out of scope: nothing; back in scope: updates, not a new initial state.
    ASSERT_TRUE(view.SetScope(2, false));
    // Player 2 is b, the second to join. The view has to move here, because an unchanged view
    // would send nothing to either client and the scope would not show.
    TransformOf(*view.GetGameObjectPtr()).SetLocalPosition(Vector3f(4, 5, 6));
    EXPECT_ROUND({ &a, &b }, { { 127 }, {} });
    ASSERT_TRUE(view.SetScope(2, true));
    TransformOf(*view.GetGameObjectPtr()).SetLocalPosition(Vector3f(7, 8, 9));
    EXPECT_ROUND({ &a, &b }, { { 127 }, { 127 } });
}

TEST_F(NetworkViewTest, UnreliableSendsEveryRoundButNeverToTheOwner)
{
    NetworkView& view = NewView("Ship", kStateSyncUnreliable);
    uint16_t port = StartServer();
    RawPeer owner, other;
    Join(owner, port);
    Join(other, port);
    // Batch 1 is player 1's.
    view.SetViewID(NetworkViewID::Allocated(50));
    // 50 / 50 = 1 puts the ID in batch 1, so the first client to join is the owner. The ID is set
    // after the joins, when that player has an address to compare with.
    EXPECT_EQ(view.GetOwnerAddress(), m_Manager->GetPlayerAddress(1));

    EXPECT_ROUND({ &owner, &other }, { {}, { 128 } });
    // The view has not moved, yet the other client gets an update in each later round; in reliable
    // delta mode these rounds would be empty.
    EXPECT_ROUND({ &owner, &other }, { {}, { 127 } });
    EXPECT_ROUND({ &owner, &other }, { {}, { 127 } });
}

TEST_F(NetworkViewTest, ASendRateOf0SendsNothing)
{
    NewView("Still");
    uint16_t port = StartServer();
    RawPeer a;
    Join(a, port);
    // Set after the join, so the client is a full player and would otherwise get its initial state
    // in the next round.
    m_Manager->SetSendRate(0.0f);
    EXPECT_ROUND({ &a }, { {} });
    EXPECT_ROUND({ &a }, { {} });
}

TEST_F(NetworkViewTest, TheServerTakesStateOnlyFromTheOwnerAndOnlyWhole)
{
    NetworkView& sceneView = NewView("ServerOwned");
    NetworkView& playerView = NewView("PlayerOwned");
    uint16_t port = StartServer();
    RawPeer owner;
    Join(owner, port);
    sceneView.SetViewID(NetworkViewID::Scene(1));
    // The scene ID belongs to the server and 50 lies in player 1's batch, so the one client owns
    // only the second view.
    playerView.SetViewID(NetworkViewID::Allocated(50));
    Transform& sceneTransform = TransformOf(*sceneView.GetGameObjectPtr());
    Transform& playerTransform = TransformOf(*playerView.GetGameObjectPtr());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        NetKitBitStream message;
        const char* expected;
    };
    // Only x is bad. If it were applied, the position would no longer equal zero, because NaN
    // compares unequal to everything.
    TransformState poisoned = Pose(nan, 0, 0);
    NetKitBitStream cut = StateMessage(kStateInitial, NetworkViewID::Allocated(50), Pose(5, 5, 5));
    // Six bytes cut into the last of the ten floats, so the position at the front is complete and
    // only the tail is missing.
    NetKitBitStream shortened(cut.GetData(), cut.GetNumberOfBytesUsed() - 6);
    // The cases share one manager and one view, so they depend on each other: an accepted initial
    // state among them would spoil the update case. A null expected text means that only the
    // unchanged positions are checked.
    const Case refused[] = {
        { "state for the server's view", StateMessage(kStateInitial, sceneView.GetViewID(), Pose(9, 9, 9)),
            "Refused message 128 from" },
        { "update before any initial state", StateMessage(kStateUpdate, NetworkViewID::Allocated(50), Pose(9, 9, 9)),
            "but no initial state has ever been sent" },
        { "a NaN position", StateMessage(kStateInitial, NetworkViewID::Allocated(50), poisoned), nullptr },
        { "cut short", shortened, nullptr },
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ASSERT_TRUE(owner.Send(c.message));
        // A refused message has no visible effect to wait for in every case, so the manager is run
        // for at least 100 ms to let the packet arrive.
        for (int i = 0; i < 100; ++i)
        {
            m_Manager->NetworkUpdate();
            usleep(1000);
        }
        if (c.expected)
        {
            EXPECT_EQ(log.CountContaining(c.expected), 1u);
        }
        EXPECT_EQ(sceneTransform.GetLocalPosition(), Vector3f(0, 0, 0));
        EXPECT_EQ(playerTransform.GetLocalPosition(), Vector3f(0, 0, 0));
    }

    // A whole initial state from the owner is applied; an update after it
    // rides on that state.
    ASSERT_TRUE(owner.Send(StateMessage(kStateInitial, NetworkViewID::Allocated(50), Pose(1, 2, 3))));
    // The same owner and view as in the refused cases, so this also shows that earlier refusals do
    // not block a later good state.
    ASSERT_TRUE(PumpUntil([this] { m_Manager->NetworkUpdate(); },
        [&] { return playerTransform.GetLocalPosition() == Vector3f(1, 2, 3); }));
}

TEST_F(NetworkViewTest, AClientAppliesItsServersStateAndRefusesAnUpdateWithoutAnInitialState)
{
    NetworkView& view = NewView("Mirror");
    view.SetViewID(NetworkViewID::Scene(1));
    Transform& transform = TransformOf(*view.GetGameObjectPtr());
    // A raw peer plays the server here, so the test decides exactly which messages the manager
    // gets. It starts on port 0, which lets the system choose a free port, and the manager
    // connects to the port it reports.
    NetKitPeer rawServer(LoopbackKitSettings());
    ASSERT_TRUE(rawServer.Startup(4, 0));
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", rawServer.GetInternalAddress().port, 0, ""), kConnectionSucceeded);
    NetKitPacket request;
    // The request is kept for its sender, the address to which the lambda below sends its
    // messages.
    ASSERT_TRUE(WaitForPacket(rawServer, kInitializationRequest, &request, 3000, [this] { m_Manager->NetworkUpdate(); }));
    auto send = [&](const NetKitBitStream& message) {
        rawServer.Send(message, kNetKitHighPriority, kNetKitReliableOrdered, 0, request.sender, false);
    };
    send(MessageWords(kClientInitialization, { 1, 0, 1, 50, 2, 1, 2 }));
    // The state messages must wait until the manager has handled the reply and counts itself a
    // client.
    ASSERT_TRUE(PumpUntil([this] { m_Manager->NetworkUpdate(); }, [this] { return m_Manager->GetPeerType() == kClient; }));

    {
        LogCapture log;
        send(StateMessage(kStateUpdate, view.GetViewID(), Pose(4, 4, 4)));
        EXPECT_TRUE(PumpUntil([this] { m_Manager->NetworkUpdate(); },
            [&] { return log.Contains("but no initial state has ever been sent. Ignoring message."); }));
        // Checked after the log text has appeared, when the update is known to have been handled
        // and not merely to be still on its way.
        EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0, 0, 0));
    }
    send(StateMessage(kStateInitial, view.GetViewID(), Pose(1, 2, 3)));
    EXPECT_TRUE(PumpUntil([this] { m_Manager->NetworkUpdate(); },
        [&] { return transform.GetLocalPosition() == Vector3f(1, 2, 3); }));
    // The client never sends a view it does not own.
    ViewTestNow() += 10.0;
    m_Manager->NetworkUpdate();
    NetKitPacket packet;
    bool gotState = false;
    // Other packets may arrive as well, so for 100 ms every packet is read and only the two state
    // identifiers count.
    uint64_t end = NetKitGetTimeMS() + 100;
    while (NetKitGetTimeMS() < end)
    {
        while (rawServer.Receive(packet))
            gotState |= NetworkManager::GetPacketIdentifier(packet.data) == kStateUpdate
                || NetworkManager::GetPacketIdentifier(packet.data) == kStateInitial;
        usleep(1000);
    }
    EXPECT_FALSE(gotState);
}
