// The scene registry and the cameras' culling over it: handles that move,
// removals while locked, became-visible and became-invisible over frames,
// layer distances and masks, recursive culls, flushes while rendering and
// scripts moving renderers from "OnWillRenderObject".

#include "RendererTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Camera/CullingDepth.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"

#include <functional>

using GameObjectTestContext::Deliveries;
using GameObjectTestContext::OnReceive;
using GameObjectTestContext::Received;

namespace
{
class SceneTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&device);
        GameObjectTestContext::ScriptProbeAnswer() = true;
    }
    void TearDown() override
    {
        // Callbacks capture locals of the test by reference. One left behind by a test that
        // stopped early would otherwise run during teardown, after those locals are gone.
        OnReceive() = nullptr;
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    // A registered box renderer at the position, with a script receiver
    // named after it.
    BoxRenderer& NewRegistered(const char* name, const Vector3f& position)
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        TransformOf(gameObject).SetPosition(position);
        RecordingComponent::AddTo(gameObject, ClassID::MonoBehaviour, name);
        BoxRenderer& renderer = NewBoxRenderer(gameObject);
        Renderer::UpdateAllRenderers();
        return renderer;
    }
    // The frame's scene steps around the camera loops.
    void RunFrame()
    {
        GetScene().NotifyInvisible();
        Renderer::UpdateAllRenderers();
        RenderAllCameras();
    }
    int CountDelivered(const std::string& message, const char* receiver) const
    {
        int count = 0;
        // Both names are compared as strings, by content and not by pointer.
        for (const Received& r : Deliveries())
            if (r.message == message && r.receiver->GetName() == std::string(receiver))
                ++count;
        return count;
    }
    RecordingGfxDevice device;
};
} // namespace

TEST_F(SceneTest, RemovingANodeMovesTheLastOneIntoItsSlot)
{
    BoxRenderer& a = NewRegistered("a", Vector3f(0, 0, 10));
    BoxRenderer& b = NewRegistered("b", Vector3f(0, 0, 20));
    BoxRenderer& c = NewRegistered("c", Vector3f(0, 0, 30));
    // The handles are a 0, b 1 and c 2. Removing a moves c from the last slot into slot 0, and b
    // keeps slot 1.
    a.SetEnabled(false);
    EXPECT_EQ(-1, a.GetSceneHandle());
    EXPECT_EQ(0, c.GetSceneHandle());
    EXPECT_EQ(&c, GetScene().GetNode(0).renderer);
    // The bounds are looked up by the same handle as the node, so they have to move along with it.
    EXPECT_EQ(Vector3f(0, 0, 30), GetScene().GetBounds(0).m_Center);
    c.SetEnabled(false); // b, now last, moves into slot 0
    EXPECT_EQ(0, b.GetSceneHandle());
    b.SetEnabled(false);
    EXPECT_EQ(0, GetScene().GetNodeCount());

    // The scene is empty now, so handle 0 is past the end and -1 is below the range. Each call
    // returns null and logs one error.
    LogCapture log;
    EXPECT_EQ(nullptr, GetScene().RemoveRenderer(0));
    EXPECT_EQ(nullptr, GetScene().RemoveRenderer(-1));
    EXPECT_EQ(2u, log.CountContaining("Invalid SceneHandle"));
    EXPECT_EQ("Runtime/Camera/Scene", log.Entries()[0].file);
}

TEST_F(SceneTest, WhileLockedAdditionsAreRefusedAndRemovalsWaitHighestFirst)
{
    std::vector<BoxRenderer*> renderers;
    for (int i = 0; i < 8; ++i)
        renderers.push_back(&NewRegistered(("r" + std::to_string(i)).c_str(), Vector3f(0, 0, 10)));
    GetScene().LockRendererList(true);
    // A refused addition returns -1, the same value as the handle of an unregistered renderer.
    EXPECT_EQ(-1, GetScene().AddRenderer(*renderers[0]));
    // Given out of order, so that the result depends on how the pending removals are sorted and
    // not on how they were asked for.
    for (int handle : {3, 7, 5})
        GetScene().RemoveRenderer(handle);
    EXPECT_EQ(8, GetScene().GetNodeCount());
    // Until the removal is applied the node only carries a mark. It keeps its slot, so the handles
    // of the other nodes stay valid during the lock.
    EXPECT_TRUE(GetScene().GetNode(7).disabled);
    GetScene().LockRendererList(false);

    LogCapture log;
    GetScene().ApplyPendingRemovals();
    // 7 goes first (it is last), then 6 moves into 5, then that node into 3.
    EXPECT_EQ(0u, log.Count());
    ASSERT_EQ(5, GetScene().GetNodeCount());
    // Slot 3 ends up with r6, which moved twice, from 6 to 5 and from 5 to 3. Had 3 been removed
    // first, r7 would have moved into it and the pending handle 7 would have pointed past the end.
    const int expected[] = {0, 1, 2, 6, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(renderers[expected[i]], GetScene().GetNode(i).renderer) << i;
    EXPECT_EQ(3, renderers[6]->GetSceneHandle());
}

TEST_F(SceneTest, ARendererSeenInTwoFramesBecomesVisibleOnceAndInvisibleOnceAfter)
{
    NewCamera("camera");
    BoxRenderer& seen = NewRegistered("seen", Vector3f(0, 0, 10));
    BoxRenderer& behind = NewRegistered("behind", Vector3f(0, 0, -10));
    // Drops whatever was delivered while the objects were set up, so the counts below cover only
    // the frames.
    Deliveries().clear();
    RunFrame();
    // The second frame sees the same renderer again and must not send another message.
    RunFrame();
    EXPECT_EQ(1, CountDelivered("OnBecameVisible", "seen"));
    EXPECT_EQ(0, CountDelivered("OnBecameInvisible", "seen"));
    EXPECT_TRUE(seen.IsVisibleInScene());
    EXPECT_FALSE(behind.IsVisibleInScene());
    EXPECT_EQ(0, CountDelivered("OnBecameVisible", "behind"));

    TransformOf(*seen.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -50));
    RunFrame(); // not seen in frame 3
    // The notification step of frame 3 ran before the cull that missed the renderer, so nothing
    // has been sent yet.
    EXPECT_EQ(0, CountDelivered("OnBecameInvisible", "seen"));
    GetScene().NotifyInvisible();
    EXPECT_EQ(1, CountDelivered("OnBecameInvisible", "seen"));
    EXPECT_FALSE(seen.IsVisibleInScene());
    // The renderer already counts as invisible, so a further step sends nothing.
    GetScene().NotifyInvisible();
    EXPECT_EQ(1, CountDelivered("OnBecameInvisible", "seen"));
}

TEST_F(SceneTest, BecameInvisibleReachesEachNodeThatLeftOnceWhenACallbackRemovesAnother)
{
    NewCamera("camera");
    std::vector<BoxRenderer*> renderers;
    for (int i = 0; i < 40; ++i)
        renderers.push_back(&NewRegistered(("r" + std::to_string(i)).c_str(), Vector3f(0, 0, 10)));
    // Two frames bring all 40 renderers into the settled visible state before any of them leaves.
    RunFrame();
    RunFrame();
    for (int i : {5, 17, 30})
        TransformOf(*renderers[i]->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -50));
    // This frame misses r5, r17 and r30. Their messages are due at the next NotifyInvisible, which
    // the test calls by hand once its callback is in place.
    RunFrame();
    Deliveries().clear();
    // Telling r5 removes r20: the last node, r39, moves into its slot.
    OnReceive() = [&](const Received& r) {
        // The removal happens in the middle of the notification walk. The list is not locked here,
        // so r39 moves from slot 39 to slot 20 at once, while the walk is still going on.
        if (r.message == "OnBecameInvisible" && r.receiver->GetName() == std::string("r5"))
            renderers[20]->SetEnabled(false);
    };
    GetScene().NotifyInvisible();
    OnReceive() = nullptr;
    EXPECT_EQ(39, GetScene().GetNodeCount());
    // r20 is left out because it was disabled during the walk. The three that left must be told
    // exactly once and the others not at all, r39 included.
    for (int i = 0; i < 40; ++i)
        if (i != 20)
        {
            EXPECT_EQ(i == 5 || i == 17 || i == 30 ? 1 : 0, CountDelivered("OnBecameInvisible", ("r" + std::to_string(i)).c_str())) << i;
        }

    // The moved node kept its visibility: it is not told again while seen,
    // and is told once when it leaves.
    Renderer::UpdateAllRenderers();
    RenderAllCameras();
    // Had the visibility state stayed behind in slot 39, r39 would look newly seen here and be
    // told again.
    EXPECT_EQ(0, CountDelivered("OnBecameVisible", "r39"));
    TransformOf(*renderers[39]->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -50));
    RunFrame();
    GetScene().NotifyInvisible();
    EXPECT_EQ(1, CountDelivered("OnBecameInvisible", "r39"));
    // Two more notification steps have run since r17 was told, and its count is still 1.
    EXPECT_EQ(1, CountDelivered("OnBecameInvisible", "r17"));
}

TEST_F(SceneTest, TheCamerasVisibleNodesFollowItsMaskAndLayerDistances)
{
    Camera& camera = NewCamera("camera");
    BoxRenderer& near = NewRegistered("near", Vector3f(0, 0, 10));
    BoxRenderer& far = NewRegistered("far", Vector3f(0, 0, 100));
    far.GetGameObjectPtr()->SetLayer(4);
    // Runs after the layer change so that the scene is up to date before the first cull.
    Renderer::UpdateAllRenderers();

    struct Case
    {
        const char* name;
        uint32_t mask;
        // A distance of 0 means no limit for the layer. The far box spans z 99 to 101, so 50 culls
        // it and 200 does not.
        float layer4Distance;
        bool spherical;
        size_t visible;
    } const kCases[] = {
        {"everything", 0xFFFFFFFFu, 0, false, 2},
        {"mask 0", 0, 0, false, 0},
        {"layer 4 masked out", ~(1u << 4), 0, false, 1},
        {"planar 50 culls the far box", 0xFFFFFFFFu, 50, false, 1},
        {"planar 200 keeps it", 0xFFFFFFFFu, 200, false, 2},
        {"spherical 50 culls it", 0xFFFFFFFFu, 50, true, 1},
        {"spherical 0 never culls", 0xFFFFFFFFu, 0, true, 2},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        camera.SetCullingMask(c.mask);
        // The other 31 layers keep 0, so the near box is never culled by distance.
        float distances[32] = {};
        distances[4] = c.layer4Distance;
        camera.SetLayerCullDistances(distances);
        camera.SetLayerCullSpherical(c.spherical);
        camera.Cull();
        EXPECT_EQ(c.visible, camera.GetVisibleNodes().size());
        // The near box goes only when everything is masked out. In the other rows it is the first
        // node, whether or not the far one follows.
        if (!camera.GetVisibleNodes().empty())
        {
            EXPECT_EQ(&near, camera.GetVisibleNodes()[0].renderer);
        }
    }
}

TEST_F(SceneTest, ARecursiveCullOfTheSameCameraIsRefusedOnceAndTheDepthComesBack)
{
    Camera& camera = NewCamera("camera");
    NewRegistered("seen", Vector3f(0, 0, 10));
    LogCapture log;
    int depthInside = -1;
    OnReceive() = [&](const Received& r) {
        if (r.message != "OnBecameVisible")
            return;
        // Read before the nested cull, so it is the depth of the outer cull alone.
        depthInside = GetCullingAndRenderingDepth();
        // Asks the camera to cull again while its own cull is still sending messages. The inner
        // call has to log and return without touching the outer result.
        camera.CullForced();
    };
    camera.Cull();
    OnReceive() = nullptr;
    EXPECT_EQ(1u, log.CountContaining("Recursive culling with the same camera is not possible"));
    EXPECT_EQ("Runtime/Camera/Culler", log.Entries()[0].file);
    EXPECT_EQ(2, depthInside);
    // The refused call must leave the depth balanced; a count that stayed above 0 would make later
    // flushes look as if they happened during rendering.
    EXPECT_EQ(0, GetCullingAndRenderingDepth());
    // The first cull's output stands.
    EXPECT_EQ(1u, camera.GetVisibleNodes().size());
    log.Clear();
    // Outside rendering a flush is normal and logs nothing.
    FlushAllCullers();
    EXPECT_EQ(0u, log.Count());
}

TEST_F(SceneTest, DisablingACameraThatHoldsNodesWhileAnotherRendersFlushesWithTheMessage)
{
    Camera& first = NewCamera("first");
    Camera& second = NewCamera("second");
    // The higher depth makes the second camera render after the first, so the first still holds
    // its visible nodes when the callback disables it.
    second.SetDepth(1);
    RecordingComponent::AddTo(*second.GetGameObjectPtr(), ClassID::MonoBehaviour, "second");
    NewRegistered("seen", Vector3f(0, 0, 10));
    LogCapture log;
    OnReceive() = [&](const Received& r) {
        if (r.message == "OnPreRender" && r.receiver->GetName() == std::string("second"))
            first.SetEnabled(false);
    };
    RunFrame();
    OnReceive() = nullptr;
    EXPECT_EQ(1u, log.CountContaining("Flushing Culler but we havent completed rendering. Are you setting "
                                      "material.shader inside of a Render call?"));
    // The flush empties the list of the camera that was disabled, while the one being rendered
    // keeps its node.
    EXPECT_TRUE(first.GetVisibleNodes().empty());
    EXPECT_EQ(1u, second.GetVisibleNodes().size());
}

TEST_F(SceneTest, AScriptMovingItsRendererFromOnWillRenderObjectIsSeenInTheVisibleNode)
{
    Camera& camera = NewCamera("camera");
    BoxRenderer& moved = NewRegistered("moved", Vector3f(0, 0, 10));
    Orrex::GameObject& gameObject = *moved.GetGameObjectPtr();
    // NewRegistered returns only the renderer, so the script has to be found among the components
    // of the object.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (RecordingComponent* script = dynamic_cast<RecordingComponent*>(gameObject.GetComponentAtIndex(i)))
            script->supportedMessages = Orrex::kWantsWillRenderObject;
    // The object has to work out again which messages it wants, and the pass after that brings the
    // answer into the scene node. The assertion below stops the test if the flag did not arrive,
    // since the callback would then never run.
    gameObject.SetSupportedMessagesDirty();
    Renderer::UpdateAllRenderers();
    ASSERT_TRUE(GetScene().GetNode(moved.GetSceneHandle()).needsWillRender);

    int calls = 0;
    OnReceive() = [&](const Received& r) {
        if (r.message != "OnWillRenderObject")
            return;
        ++calls;
        // The registry is locked while scripts run: no new nodes.
        EXPECT_EQ(-1, GetScene().AddRenderer(moved));
        TransformOf(gameObject).SetPosition(Vector3f(0, 3, 12));
    };
    camera.Cull();
    OnReceive() = nullptr;
    EXPECT_EQ(1, calls);
    ASSERT_EQ(1u, camera.GetVisibleNodes().size());
    // The object moved after the cull had picked it, so the node has to take over the new
    // transform. With the old one the centre would still be at 0, 0, 10.
    EXPECT_EQ(Vector3f(0, 3, 12), camera.GetVisibleNodes()[0].worldAABB.m_Center);
    // Row 2, column 3 holds the z translation: the matrix is renewed together with the bounds.
    EXPECT_FLOAT_EQ(12.0f, camera.GetVisibleNodes()[0].worldMatrix.Get(2, 3));
}

TEST_F(SceneTest, ARendererDestroyedWhileACameraRendersLeavesNoNodePointingAtIt)
{
    Camera& camera = NewCamera("camera");
    RecordingComponent::AddTo(*camera.GetGameObjectPtr(), ClassID::MonoBehaviour, "camera");
    BoxRenderer& doomed = NewRegistered("doomed", Vector3f(0, 0, 10));
    LogCapture log;
    OnReceive() = [&](const Received& r) {
        // By the time of this message the camera has culled and its list holds the renderer.
        // Destroying the renderer must therefore flush the list, or the camera would go on to draw
        // through a dead pointer.
        if (r.message == "OnPreRender")
            DestroyGameObjectHierarchy(*doomed.GetGameObjectPtr());
    };
    RunFrame();
    OnReceive() = nullptr;
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
    EXPECT_EQ(1u, log.CountContaining("Flushing Culler but we havent completed rendering."));
}

TEST_F(SceneTest, ARendererDestroyedFromAnotherBecameVisibleCallbackIsSkippedAndItsNodeGoesAfterTheCamera)
{
    NewCamera("camera");
    // Created first, so it gets handle 0 and the victim handle 1.
    NewRegistered("first", Vector3f(0, 0, 10));
    BoxRenderer& victim = NewRegistered("victim", Vector3f(0, 0, 20));
    Orrex::GameObject* victimObject = victim.GetGameObjectPtr();
    int nodesDuringCallback = -1;
    int victimBecameVisible = 0;
    bool destroyed = false;
    OnReceive() = [&](const Received& r) {
        if (r.message != "OnBecameVisible")
            return;
        if (destroyed)
        {
            ++victimBecameVisible; // nothing else is left to be told
            return;
        }
        // Nodes are told in handle order: "first" before the victim.
        ASSERT_EQ(std::string("first"), r.receiver->GetName());
        // Set before the destruction, so that a message sent in the course of it would already be
        // counted against the victim.
        destroyed = true;
        DestroyGameObjectHierarchy(*victimObject);
        nodesDuringCallback = GetScene().GetNodeCount();
    };
    RunFrame();
    OnReceive() = nullptr;
    ASSERT_TRUE(destroyed);
    // Locked during the notifications: the node stays, disabled, until the
    // render manager applies the removal after the camera.
    EXPECT_EQ(2, nodesDuringCallback);
    // The victim's node has been removed by the end of the frame, without another update pass.
    EXPECT_EQ(1, GetScene().GetNodeCount());
    EXPECT_EQ(0, victimBecameVisible);
}
