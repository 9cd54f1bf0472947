// The off-mesh link component over a mesh with one baked connection.

// Before the soup helpers, whose OffMeshLink function hides the class.
#include "Runtime/NavMesh/OffMeshLink.h"
// Link is the component in this file, while OffMeshLink further down builds a connection for a
// soup.
typedef OffMeshLink Link;

#include "NavMeshEngineTestContext.h"

#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <cstring>
#include <vector>

using GameObjectTestContext::Add;
using GameObjectTestContext::NewGameObject;

namespace
{
class OffMeshLinkTest : public NavMeshEngineTest
{
protected:
    // Two squares bridged by one link, in the crowd.
    void LoadBridge()
    {
        // The squares do not touch, so the connection from x = 0.5 to x = 3.5, three units long,
        // is the only way across.
        m_Mesh = &NewNavMesh(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}),
                                  Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f})})));
        LoadSettings(m_Mesh);
        // The same soup is built a second time only to read the connection's reference, which is
        // then used on m_Mesh. The two soups must stay identical or m_Ref would name something
        // else.
        TestNavMesh probe(BuildBlob(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}),
                                         Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f})}))));
        m_Ref = probe.OffMeshConnections().at(0);
    }

    Link& NewLink(NavPolygonRef ref)
    {
        // The reference is set before PostLoad because loading is what registers the component
        // with its connection.
        Link& link = static_cast<Link&>(Add(NewGameObject("link"), ClassID::OffMeshLink));
        link.SetConnectionRef(ref);
        link.PostLoad(1);
        return link;
    }

    uint16_t State()
    {
        uint16_t state = 0;
        // The expectation fails if m_Ref does not name a connection, so a state of 0 is not
        // mistaken for a real one.
        EXPECT_TRUE(NavStatusSucceeded(m_Mesh->GetNavMeshTileSet()->GetOffMeshConnectionState(m_Ref, &state)));
        return state;
    }
    // The tile set's change counter shows whether a call wrote to the mesh at all, even where the
    // flags would look the same.
    int32_t Counter() { return m_Mesh->GetNavMeshTileSet()->GetChangeCounter(); }

    NavMesh* m_Mesh = nullptr;
    NavPolygonRef m_Ref = 0;
};
} // namespace

TEST_F(OffMeshLinkTest, AnUnbakedLinkTouchesNothing)
{
    LoadBridge();
    const int32_t counter = Counter();
    Link& link = NewLink(Link::kNotBaked);
    // A baked connection starts out activated, without a stored user ID or a cost override.
    EXPECT_EQ(kNavOffMeshActivated, State());
    EXPECT_EQ(counter, Counter());
    EXPECT_FALSE(link.GetOccupied());
}

TEST_F(OffMeshLinkTest, LoadingRegistersTheComponentAndItsState)
{
    LoadBridge();
    Link& link = static_cast<Link&>(Add(NewGameObject("link"), ClassID::OffMeshLink));
    link.SetConnectionRef(m_Ref);
    // The cost is set before loading, so PostLoad has to carry it to the mesh together with the
    // user ID.
    link.SetCostOverride(4.0f);
    link.PostLoad(1);
    EXPECT_EQ(kNavOffMeshActivated | kNavOffMeshUserIDStored | kNavOffMeshCostOverride, State());
    uint32_t userID = 0;
    ASSERT_TRUE(NavStatusSucceeded(m_Mesh->GetNavMeshTileSet()->GetOffMeshConnectionUserID(m_Ref, &userID)));
    EXPECT_EQ(uint32_t(link.GetInstanceID()), userID);
    // The stored ID leads back to the component. The ID of a live object of another class gives
    // null, and so does 0.
    EXPECT_EQ(&link, FindOffMeshLink(link.GetInstanceID()));
    EXPECT_EQ(nullptr, FindOffMeshLink(m_Mesh->GetInstanceID()));
    EXPECT_EQ(nullptr, FindOffMeshLink(0));
}

TEST_F(OffMeshLinkTest, ActivationAndCostReachTheMeshOnlyWhenTheyChange)
{
    LoadBridge();
    Link& link = NewLink(m_Ref);
    const int32_t counter = Counter();
    // The link is active already, so setting the same value must not touch the mesh.
    link.SetActivated(true);
    EXPECT_EQ(counter, Counter());
    link.SetActivated(false);
    EXPECT_FALSE(link.GetActivated());
    EXPECT_NE(counter, Counter());
    EXPECT_EQ(0, State() & kNavOffMeshActivated);

    link.SetCostOverride(3.0f);
    EXPECT_NE(0, State() & kNavOffMeshCostOverride);
    // A negative cost takes the override off the connection, while the component still returns the
    // -1 it was given.
    link.SetCostOverride(-1.0f);
    EXPECT_EQ(-1.0f, link.GetCostOverride());
    EXPECT_EQ(0, State() & kNavOffMeshCostOverride);
}

TEST_F(OffMeshLinkTest, WithoutAMeshTheValuesAreStillStored)
{
    // LoadBridge is not called here, so the reference 7 has no mesh to be looked up in.
    Link& link = NewLink(7);
    link.SetActivated(false);
    link.SetCostOverride(2.0f);
    EXPECT_FALSE(link.GetActivated());
    EXPECT_EQ(2.0f, link.GetCostOverride());
    EXPECT_FALSE(link.GetOccupied());
}

TEST_F(OffMeshLinkTest, OccupiedReadsTheCrowdsConnection)
{
    LoadBridge();
    Link& link = NewLink(m_Ref);
    EXPECT_FALSE(link.GetOccupied());
    // The flag is set on the mesh behind the component's back, so GetOccupied has to read it there
    // and cannot rely on a copy of its own.
    m_Mesh->GetNavMeshTileSet()->SetOffMeshConnectionOccupied(m_Ref, true);
    EXPECT_TRUE(link.GetOccupied());
    // A reference that matches no connection counts as not occupied.
    link.SetConnectionRef(m_Ref + 1000);
    EXPECT_FALSE(link.GetOccupied());
}

TEST_F(OffMeshLinkTest, AnAgentOnTheLinkSeesItsDataAndSwitchesItThroughTheComponent)
{
    LoadBridge();
    StartFrameClock();
    SetIsPlaying(true);
    Link& link = NewLink(m_Ref);
    Orrex::GameObject& walker = NewGameObject("walker");
    // The walker is moved before it gets its agent, so the agent is created at the link's start.
    walker.GetTransformComponent()->SetPosition(Vector3f(0.5f, 0, 0.5f));
    NavMeshAgent& agent = static_cast<NavMeshAgent&>(Add(walker, ClassID::NavMeshAgent));
    uint32_t words[10];
    agent.GetCurrentOffMeshLinkData(words);
    // Away from a link all ten words are written as 0.
    EXPECT_EQ(std::vector<uint32_t>(10, 0u), std::vector<uint32_t>(words, words + 10));

    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 0.5f)));
    // Stops after two seconds of play at the latest, so an agent that does not reach the link
    // fails the assertion below and does not hang the test.
    for (int frame = 0; frame < 60 && !agent.IsOnOffMeshLink(); ++frame)
        StepFrame();
    ASSERT_TRUE(agent.IsOnOffMeshLink());
    agent.GetCurrentOffMeshLinkData(words);
    EXPECT_EQ(1u, words[0]);
    EXPECT_EQ(1u, words[1]);
    // Word 2 carries the component's instance ID. Words 4 to 6 and 7 to 9 hold the bits of the
    // start and end points, which are copied out as floats.
    EXPECT_EQ(uint32_t(link.GetInstanceID()), words[2]);
    float start[3];
    float end[3];
    std::memcpy(start, &words[4], sizeof(start));
    std::memcpy(end, &words[7], sizeof(end));
    EXPECT_NEAR(0.5f, start[0], 0.01f);
    EXPECT_NEAR(3.5f, end[0], 0.01f);
    EXPECT_TRUE(link.GetOccupied());

    // The agent's call has to arrive in both places, the component's own value and the
    // connection's state.
    agent.ActivateCurrentOffMeshLink(false);
    EXPECT_FALSE(link.GetActivated());
    EXPECT_EQ(0, State() & kNavOffMeshActivated);
}

namespace
{
// Adds to the bridge a running clock, play mode and a registered link, so that agents can cross
// from the first line of a test.
class OffMeshLinkCrossingTest : public OffMeshLinkTest
{
protected:
    void SetUp() override
    {
        OffMeshLinkTest::SetUp();
        LoadBridge();
        StartFrameClock();
        SetIsPlaying(true);
        m_Link = &NewLink(m_Ref);
    }

    NavMeshAgent& NewWalker(float x, float z, float radius = 0.5f)
    {
        Orrex::GameObject& walker = NewGameObject("walker");
        walker.GetTransformComponent()->SetPosition(Vector3f(x, 0, z));
        NavMeshAgent& agent = static_cast<NavMeshAgent&>(Add(walker, ClassID::NavMeshAgent));
        agent.SetRadius(radius);
        return agent;
    }
    // The agent must be in the crowd, because its handle is used as the slot index unchecked.
    const NavCrowdAgent& SlotOf(const NavMeshAgent& agent) { return *Manager().GetCrowd()->AgentAt(agent.GetCrowdHandle()); }

    Link* m_Link = nullptr;
};
} // namespace

TEST_F(OffMeshLinkCrossingTest, ACrossingTakesTheLinksLengthOverTwiceTheSpeed)
{
    struct Case
    {
        float speed;
        int framesOnLink; // 3 / (2 s / 30), rounded down
    };
    // At speed 3.5 a frame covers 7 / 30, about 0.233, and 3 / 0.233 is 12.86, so 12 frames. At
    // speed 2 it covers 4 / 30, and 3 / 0.133 is 22.5, so 22.
    const Case cases[] = {{3.5f, 12}, {2.0f, 22}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        NavMeshAgent& agent = NewWalker(0.5f, 0.5f);
        agent.SetSpeed(c.speed);
        ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 0.5f)));
        for (int frame = 0; frame < 60 && !agent.IsOnOffMeshLink(); ++frame)
            StepFrame();
        ASSERT_TRUE(agent.IsOnOffMeshLink());
        // The loop above ended on a frame with the agent already on the link, so that frame is the
        // first one counted. The frame on which it leaves is not counted, because the break comes
        // before the increment.
        int frames = 1;
        while (frames < 100)
        {
            StepFrame();
            if (!agent.IsOnOffMeshLink())
                break;
            ++frames;
        }
        EXPECT_EQ(c.framesOnLink, frames);
        EXPECT_GT(agent.GetGameObjectPtr()->GetTransformComponent()->GetPosition().x, 3.0f);
        EXPECT_FALSE(m_Link->GetOccupied());
        // The next case puts its walker on the same start point, so this one is switched off
        // first.
        agent.SetEnabled(false);
    }
}

TEST_F(OffMeshLinkCrossingTest, ASecondAgentWaitsWhileTheLinkIsOccupied)
{
    // Centres 0.4 apart with radii of 0.2 leave the two just touching, side by side on the first
    // square.
    NavMeshAgent& first = NewWalker(0.5f, 0.3f, 0.2f);
    NavMeshAgent& second = NewWalker(0.5f, 0.7f, 0.2f);
    ASSERT_TRUE(first.SetDestination(Vector3f(3.5f, 0, 0.3f)));
    ASSERT_TRUE(second.SetDestination(Vector3f(3.5f, 0, 0.7f)));
    bool waited = false;
    for (int frame = 0; frame < 200; ++frame)
    {
        StepFrame();
        const bool firstOn = SlotOf(first).state == kNavAgentTraversing;
        const bool secondOn = SlotOf(second).state == kNavAgentTraversing;
        EXPECT_FALSE(firstOn && secondOn) << "frame " << frame;
        if (firstOn || secondOn)
        {
            EXPECT_TRUE(m_Link->GetOccupied()) << "frame " << frame;
        }
        // Which of the two goes first is left open. What counts is a frame on which one crosses
        // while the other is in the waiting state.
        if ((firstOn && SlotOf(second).state == kNavAgentWaiting) || (secondOn && SlotOf(first).state == kNavAgentWaiting))
            waited = true;
    }
    EXPECT_TRUE(waited);
    // Both must end up on the far square, so the one that waited was let across once the link was
    // free.
    EXPECT_GT(first.GetGameObjectPtr()->GetTransformComponent()->GetPosition().x, 3.0f);
    EXPECT_GT(second.GetGameObjectPtr()->GetTransformComponent()->GetPosition().x, 3.0f);
    EXPECT_FALSE(m_Link->GetOccupied());
}

TEST_F(OffMeshLinkCrossingTest, DeactivatingTheLinkMakesPathsStaleAndResettingReleasesIt)
{
    NavMeshAgent& agent = NewWalker(0.5f, 0.5f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 0.5f)));
    // Two frames give the agent time to get its path, which the next assertion requires.
    StepFrame();
    StepFrame();
    ASSERT_TRUE(agent.HasPath());
    EXPECT_FALSE(agent.IsPathStale());
    m_Link->SetActivated(false);
    // The path turns stale as soon as the link is switched, with no frame in between.
    EXPECT_TRUE(agent.IsPathStale());
    m_Link->SetActivated(true);

    // A script reset in the middle of a crossing frees the link.
    agent.SetAutoTraverseOffMeshLink(false);
    // With automatic crossing off the agent does not finish the link by itself, so the reset below
    // is sure to come in the middle of the crossing.
    for (int frame = 0; frame < 60 && !agent.IsOnOffMeshLink(); ++frame)
        StepFrame();
    ASSERT_TRUE(agent.IsOnOffMeshLink());
    EXPECT_TRUE(m_Link->GetOccupied());
    agent.ResetPath();
    // No frame runs after ResetPath, so the call itself has to release the link.
    EXPECT_FALSE(m_Link->GetOccupied());
}
