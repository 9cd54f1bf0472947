// Network instantiation and destruction of the NetProbe prefab (a network
// view on its root, a child with a second view, the NetProbe script) between
// this process's network manager and raw kit peers on 127.0.0.1.
#include "ScriptedNetworkTest.h"

namespace
{
// Both travel as ordinary remote calls found by name, so a raw peer can send them the way it sends
// any script call.
const char kInstantiate[] = "__RPCNetworkInstantiate";
const char kDestroy[] = "__RPCNetworkDestroy";

// Only the first word differs between the GUIDs used here: 1 is NetProbe, 2 the prefab without
// views, and 9 is left out of the map on purpose.
PrefabAssetGUID Guid(uint32_t first)
{
    PrefabAssetGUID guid = NetProbeGuid();
    guid.data[0] = first;
    return guid;
}

// Player 1's instantiation of NetProbe with two IDs of its batch (50-99).
Message PlayerOnesProbe()
{
    Message own;
    own.guid = Guid(1);
    own.ids = { NetworkViewID::Allocated(50), NetworkViewID::Allocated(51) };
    return own;
}

class NetworkInstantiateTest : public ScriptedNetworkTest
{
protected:
    void SetUp() override
    {
        ScriptedNetworkTest::SetUp();
        m_Prefab = &MakeNetProbePrefab();
        m_Bare = &NewGameObject("Bare", false);
        // The map is set as a whole, so it is copied and extended; setting a new one would drop
        // NetProbe's entry.
        NetworkManager::AssetToPrefab map = m_Manager->GetAssetToPrefab();
        map[Guid(2)] = PPtr<Orrex::GameObject>(m_Bare);
        m_Manager->SetAssetToPrefab(map);
        // Drops what was traced during the setup, so that a test can compare the whole trace.
        Entries().clear();
    }

    static Transform& TransformOf(Orrex::GameObject& gameObject) { return *gameObject.GetTransformComponent(); }

    // The live views with allocated IDs, in the order of the manager's lists.
    std::vector<NetworkViewID> CloneViewIDs(const char* name)
    {
        std::vector<NetworkViewID> ids;
        // Tries the IDs 1 to 999 one by one, so the result rises by number and a view with a
        // higher ID is not found.
        for (int id = 1; id < 1000; ++id)
            if (NetworkView* view = m_Manager->FindViewQuietly(NetworkViewID::Allocated(uint32_t(id))))
            {
                Orrex::GameObject* owner = view->GetGameObjectPtr();
                // Looks one level up, which is enough for NetProbe: its second view sits on a
                // direct child of the root.
                Transform* parent = owner->GetTransformComponent()->GetParent();
                std::string root = parent != nullptr ? parent->GetGameObjectPtr()->GetName() : owner->GetName();
                if (root == name)
                    ids.push_back(view->GetViewID());
            }
        return ids;
    }

    std::vector<ReceivedCall> CallsNamed(const std::vector<ReceivedCall>& calls, const char* name)
    {
        std::vector<ReceivedCall> named;
        for (const ReceivedCall& call : calls)
            if (call.name == name)
                named.push_back(call);
        return named;
    }

    Orrex::GameObject* m_Prefab = nullptr;
    Orrex::GameObject* m_Bare = nullptr;
};
} // namespace

TEST_F(NetworkInstantiateTest, TheServersCloneAndEveryPeersMessageCarryTheSameViewIDsInDepthFirstOrder)
{
    uint16_t port = StartServer();
    // One peer joins before the instantiation and gets it live, the other joins after it and has
    // to get it from the buffer.
    RawPeer b, late;
    Join(b, port);
    Object* clone = m_Manager->Instantiate(m_Prefab, Vector3f(4, 5, 6), Quaternionf(), 3);
    ASSERT_NE(clone, nullptr);
    Orrex::GameObject& root = *static_cast<Orrex::GameObject*>(clone);
    EXPECT_STREQ(root.GetName(), "NetProbe(Clone)");
    EXPECT_EQ(TransformOf(root).GetPosition(), Vector3f(4, 5, 6));
    std::vector<NetworkViewID> ids = CloneViewIDs("NetProbe(Clone)");
    ASSERT_EQ(ids.size(), 2u);
    // Depth first means the parent before its child, so the view on the root must hold the first
    // of the two IDs.
    const NetworkView* rootView = static_cast<NetworkView*>(root.GetComponentAtIndex(1));
    ASSERT_NE(rootView, nullptr);
    EXPECT_EQ(rootView->GetViewID(), ids[0]);
    EXPECT_EQ(Entries(), Trace { "NetProbe.OnNetworkInstantiate from 0" });

    std::vector<ReceivedCall> sent = CallsNamed(Drain({ &b })[0], kInstantiate);
    ASSERT_EQ(sent.size(), 1u);
    Message message;
    ASSERT_TRUE(Read(sent[0].parameters, message));
    EXPECT_EQ(message.group, 3);
    EXPECT_EQ(message.guid, Guid(1));
    // 255 stands for the game object as a whole. The next test instantiates a component and finds
    // that component's index here instead.
    EXPECT_EQ(message.component, 255);
    EXPECT_EQ(message.ids, ids);
    ASSERT_EQ(m_Manager->GetBufferedCalls().size(), 1u);
    // The buffered call is filed under the first ID, the one of the root's view.
    EXPECT_EQ(m_Manager->GetBufferedCalls()[0].viewID, ids[0]);
    // A later player gets exactly the one buffered instantiation.
    EXPECT_EQ(CallsNamed(Join(late, port), kInstantiate).size(), 1u);
}

TEST_F(NetworkInstantiateTest, APrefabWithoutViewsSendsNoIDsAndAComponentClonesItsIndex)
{
    uint16_t port = StartServer();
    RawPeer b;
    Join(b, port);
    ASSERT_NE(m_Manager->Instantiate(m_Bare, Vector3f(), Quaternionf(), 0), nullptr);
    ASSERT_EQ(m_Manager->GetBufferedCalls().size(), 1u);
    // Without a view there is no ID to file the call under, yet it is buffered all the same.
    EXPECT_TRUE(m_Manager->GetBufferedCalls()[0].viewID.IsUnassigned());

    // Giving a component clones the whole prefab and returns the matching component of the clone.
    // That is why the message has the index 1 but still carries both view IDs.
    Object* part = m_Manager->Instantiate(m_Prefab->GetComponentAtIndex(1), Vector3f(), Quaternionf(), 0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetClassID(), ClassID::NetworkView);
    std::vector<ReceivedCall> sent = CallsNamed(Drain({ &b })[0], kInstantiate);
    ASSERT_EQ(sent.size(), 2u);
    Message bare, component;
    ASSERT_TRUE(Read(sent[0].parameters, bare));
    ASSERT_TRUE(Read(sent[1].parameters, component));
    EXPECT_EQ(bare.count, 0);
    EXPECT_EQ(component.component, 1);
    EXPECT_EQ(component.ids.size(), 2u);

    LogCapture log;
    // This object exists in the scene but is not in the asset map, so there is no GUID that could
    // name it to the other peers.
    Orrex::GameObject& stranger = NewGameObject("Stranger");
    EXPECT_EQ(m_Manager->Instantiate(&stranger, Vector3f(), Quaternionf(), 0), nullptr);
    EXPECT_EQ(log.CountContaining("The object Stranger must be a prefab in the project view."), 1u);
    m_Manager->Disconnect(0, true);
    EXPECT_EQ(m_Manager->Instantiate(m_Prefab, Vector3f(), Quaternionf(), 0), nullptr);
    EXPECT_EQ(log.CountContaining("Failed Network.Instantiate because we are not connected."), 1u);
}

TEST_F(NetworkInstantiateTest, AClientsInstantiationIsClonedRelayedAndBufferedOnlyWithItsOwnIDs)
{
    uint16_t port = StartServer();
    RawPeer a, b;
    Join(a, port);
    Join(b, port);
    // Batch 1 is player 1's, batch 2 player 2's, batch 0 the server's.
    Message own = PlayerOnesProbe();
    ASSERT_TRUE(a.Call(kInstantiate, Write(own)));
    std::vector<std::vector<ReceivedCall>> calls = Drain({ &a, &b });
    // The server's clone takes the IDs that the message brought instead of allocating its own, so
    // all peers agree on them.
    EXPECT_EQ(CloneViewIDs("NetProbe(Clone)"), own.ids);
    EXPECT_EQ(Entries(), Trace { "NetProbe.OnNetworkInstantiate from 1" });
    // The sender has made its clone already, so the server relays the call to the others only.
    EXPECT_TRUE(CallsNamed(calls[0], kInstantiate).empty());
    ASSERT_EQ(CallsNamed(calls[1], kInstantiate).size(), 1u);
    ASSERT_EQ(m_Manager->GetBufferedCalls().size(), 1u);
    EXPECT_EQ(m_Manager->GetBufferedCalls()[0].player, 1);

    struct Case
    {
        const char* name;
        Message message;
        const char* error;
    };
    // Every case starts as a copy of the accepted message and spoils one thing. inUse stays as it
    // is: 50 and 51 were free the first time and are taken by now.
    Message serverBatch = own, inUse = own, repeated = own, hugeCount = own, negative = own, group = own, missing = own,
            scene = own;
    serverBatch.ids = { NetworkViewID::Allocated(1), NetworkViewID::Allocated(2) };
    // 52 is free and belongs to player 1, so only its being named twice can cause the refusal.
    repeated.ids = { NetworkViewID::Allocated(52), NetworkViewID::Allocated(52) };
    hugeCount.count = 0x7FFFFFFF;
    negative.count = -1 & 0x7FFFFFFF;
    negative.ids.clear();
    negative.count = 0;
    // 32 is the first group past the range. The IDs 53 and 54 are unused, so that the group is the
    // only thing wrong.
    group.group = 32;
    group.ids = { NetworkViewID::Allocated(53), NetworkViewID::Allocated(54) };
    // One ID of the two would be acceptable; a single bad one has to refuse the whole message.
    scene.ids = { NetworkViewID::Scene(7), NetworkViewID::Allocated(55) };
    missing.guid = Guid(9);
    missing.ids = { NetworkViewID::Allocated(56), NetworkViewID::Allocated(57) };
    const Case refused[] = {
        { "the server's IDs", serverBatch, "is not the sender's to use" },
        { "IDs in use", inUse, "is not the sender's to use" },
        { "a repeated ID", repeated, "is not the sender's to use" },
        { "a scene ID", scene, "is not the sender's to use" },
        { "2^31-1 IDs", hugeCount, "names more view IDs than it holds" },
        { "a group past 31", group, "a group outside 0-31" },
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        Entries().clear();
        LogCapture log;
        ASSERT_TRUE(a.Call(kInstantiate, Write(c.message)));
        calls = Drain({ &a, &b });
        // One refusal means one log line, no script call, nothing relayed and a buffer that still
        // holds just the first instantiation.
        EXPECT_EQ(log.CountContaining(c.error), 1u);
        EXPECT_TRUE(Entries().empty());
        EXPECT_TRUE(CallsNamed(calls[1], kInstantiate).empty());
        EXPECT_EQ(m_Manager->GetBufferedCalls().size(), 1u);
    }
    // A count of -1 on the wire.
    {
        // The message has no IDs, so its count is the last four bytes; they are cut off and
        // replaced by 0xFFFFFFFF, which reads as -1.
        NetKitBitStream minusOne = Write(negative);
        NetKitBitStream forged;
        forged.WriteBytes(minusOne.GetData(), minusOne.GetNumberOfBytesUsed() - 4);
        forged.WriteUInt32(0xFFFFFFFFu);
        LogCapture log;
        ASSERT_TRUE(a.Call(kInstantiate, forged));
        Drain({ &a });
        EXPECT_EQ(log.CountContaining("names more view IDs than it holds"), 1u);
        EXPECT_EQ(m_Manager->GetBufferedCalls().size(), 1u);
    }
    // An asset nobody has: created nowhere, though relayed as sent.
    LogCapture log;
    // The IDs 56 and 57 are free and the sender's own, so the message passes those checks and
    // fails only when the asset is looked up.
    ASSERT_TRUE(a.Call(kInstantiate, Write(missing)));
    Drain({ &a, &b });
    EXPECT_EQ(log.CountContaining("Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"), 1u);
}

TEST_F(NetworkInstantiateTest, AMessageWithTooFewIDsStillClonesAndTheViewsThatGotOneKeepIt)
{
    uint16_t port = StartServer();
    RawPeer a;
    Join(a, port);
    Message one;
    one.guid = Guid(1);
    // The prefab has two views. The root comes first and gets 50; the child is left without an ID,
    // so the list below finds one view.
    one.ids = { NetworkViewID::Allocated(50) };
    LogCapture log;
    ASSERT_TRUE(a.Call(kInstantiate, Write(one)));
    Drain({ &a });
    EXPECT_EQ(log.CountContaining("Network.Instantiate received non-matching number of view id's as contained in prefab"), 1u);
    EXPECT_EQ(CloneViewIDs("NetProbe(Clone)"), one.ids);
}

TEST_F(NetworkInstantiateTest, OnlyTheOwnersDestroyIsTakenAndPassedOn)
{
    uint16_t port = StartServer();
    RawPeer a, b;
    Join(a, port);
    Join(b, port);
    Message own = PlayerOnesProbe();
    ASSERT_TRUE(a.Call(kInstantiate, Write(own)));
    Drain({ &a, &b });
    Object* serverOwned = m_Manager->Instantiate(m_Prefab, Vector3f(), Quaternionf(), 0);
    ASSERT_NE(serverOwned, nullptr);
    // The list rises by number, so the server's ID 1 stands before player 1's 50 and 51 even
    // though the server's clone was made later. The next line makes sure of it.
    NetworkViewID serverID = CloneViewIDs("NetProbe(Clone)")[0];
    ASSERT_EQ(serverID, NetworkViewID::Allocated(1));
    // Takes the server's instantiation off both peers, so that the drains below hold only what the
    // destroy calls cause.
    Drain({ &a, &b });

    // B destroying A's object, and A the server's, are refused.
    NetKitBitStream ofA, ofServer;
    own.ids[0].Write(ofA);
    serverID.Write(ofServer);
    {
        LogCapture log;
        ASSERT_TRUE(b.Call(kDestroy, ofA));
        ASSERT_TRUE(a.Call(kDestroy, ofServer));
        std::vector<std::vector<ReceivedCall>> calls = Drain({ &a, &b });
        // Delayed calls are run before looking, so that a destruction merely put off would be
        // caught by the two checks that the views still exist.
        RunDelayedCalls(~0);
        EXPECT_EQ(log.CountContaining("Refused call '__RPCNetworkDestroy'"), 2u);
        EXPECT_TRUE(CallsNamed(calls[0], kDestroy).empty());
        EXPECT_TRUE(CallsNamed(calls[1], kDestroy).empty());
        EXPECT_NE(m_Manager->FindViewQuietly(own.ids[0]), nullptr);
        EXPECT_NE(m_Manager->FindViewQuietly(serverID), nullptr);
    }
    ASSERT_TRUE(a.Call(kDestroy, ofA));
    std::vector<std::vector<ReceivedCall>> calls = Drain({ &a, &b });
    Frame();
    EXPECT_EQ(m_Manager->FindViewQuietly(own.ids[0]), nullptr);
    // As with instantiation, the sender gets no copy of its own call, while the other player gets
    // exactly one.
    EXPECT_TRUE(CallsNamed(calls[0], kDestroy).empty());
    ASSERT_EQ(CallsNamed(calls[1], kDestroy).size(), 1u);

    // The server destroys what player 0 owns, and tells everyone.
    m_Manager->DestroyPlayerObjects(0);
    calls = Drain({ &a, &b });
    Frame();
    EXPECT_EQ(m_Manager->FindViewQuietly(serverID), nullptr);
    // The server's clone has two views that belong to player 0, and each peer gets one destroy
    // call for each of them.
    EXPECT_EQ(CallsNamed(calls[0], kDestroy).size(), 2u);
    EXPECT_EQ(CallsNamed(calls[1], kDestroy).size(), 2u);
    LogCapture log;
    // Player 5 has never joined and owns nothing, which ends in a log line and no destruction.
    m_Manager->DestroyPlayerObjects(5);
    EXPECT_EQ(log.CountContaining("No objects for the given player ID were deleted 5"), 1u);
}
