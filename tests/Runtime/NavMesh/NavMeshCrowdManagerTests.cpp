// The crowd manager's rebuilds, layer costs, avoidance sets and the frame
// step.

#include "NavMeshEngineTestContext.h"

#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"

namespace
{
class NavMeshCrowdManagerTest : public NavMeshEngineTest
{
protected:
    void SetUp() override
    {
        NavMeshEngineTest::SetUp();
        StartFrameClock();
    }
    // The time scale is passed on, so a test can hold time still with 0.
    void Frame(float timeScale) { StepFrame(timeScale); }
};

Json OpenSoup(float agentRadius, bool heightMesh = false)
{
    Json soup = Soup(8, 8, Json::array({Square(0, 0, 8)}));
    // The climb of 0.4 returns in the height hook's test, where the lift is worked out from it.
    soup["agent"] = {{"height", 2}, {"radius", agentRadius}, {"climb", 0.4}};
    soup["heightMesh"] = heightMesh;
    return soup;
}
} // namespace

TEST_F(NavMeshCrowdManagerTest, TheCrowdsRadiusIsTenAgentRadii)
{
    LoadSettings(&NewNavMesh(OpenSoup(0.4f)));
    // An agent radius of 0.4 gives a maximum of 10 * 0.4 = 4, hence 2 * 4 = 8 across and 1.5 * 4 =
    // 6 in height.
    const float* extents = Manager().GetCrowd()->GetPlacingExtents();
    // The crowd's placing box is 2 x, 1.5 x and 2 x its maximum radius.
    EXPECT_FLOAT_EQ(8.0f, extents[0]);
    EXPECT_FLOAT_EQ(6.0f, extents[1]);
    EXPECT_FLOAT_EQ(8.0f, extents[2]);
}

TEST_F(NavMeshCrowdManagerTest, AvoidanceSetsOneToFourRefineSetZero)
{
    LoadSettings(&NewNavMesh(OpenSoup(0.5f)));
    const NavCrowd& crowd = *Manager().GetCrowd();
    const NavAvoidanceSettings& base = *crowd.GetAvoidanceSettings(0);
    // Row i belongs to set i + 1 and holds its ring divisions, ring count and ring depth.
    const uint8_t expected[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i + 1);
        const NavAvoidanceSettings& set = *crowd.GetAvoidanceSettings(i + 1);
        EXPECT_EQ(expected[i][0], set.ringDivisions);
        EXPECT_EQ(expected[i][1], set.ringCount);
        EXPECT_EQ(expected[i][2], set.ringDepth);
        // The sets differ from set 0 only in their sampling pattern; these three values have to be
        // the same as in the base.
        EXPECT_EQ(base.velocityBias, set.velocityBias);
        EXPECT_EQ(base.horizonTime, set.horizonTime);
        EXPECT_EQ(base.gridSize, set.gridSize);
    }
}

TEST_F(NavMeshCrowdManagerTest, TheHeightHookIsInstalledOnlyWhenTheMeshNeedsIt)
{
    struct Case
    {
        bool heightMesh;
        bool heightmaps;
        bool hooked;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.heightMesh << c.heightmaps);
        NavMesh& mesh = NewNavMesh(OpenSoup(0.5f, c.heightMesh));
        // One empty entry is enough, since having heightmaps at all is what counts. They are set
        // before the settings are loaded, because the hook is chosen during the hand-over.
        if (c.heightmaps)
            mesh.SetHeightmaps(HeightmapDataVector(1));
        LoadSettings(&mesh);
        const dtHeightQuery* hook = Manager().GetQuery()->GetHeightQuery();
        EXPECT_EQ(c.hooked, hook != nullptr);
        if (c.hooked)
        {
            EXPECT_FLOAT_EQ(1.05f * 0.4f, Manager().GetHeightQuery()->GetLift());
        }
    }
}

TEST_F(NavMeshCrowdManagerTest, ANewLayerCostReachesOnlyTheFiltersThatDiffer)
{
    LoadSettings(&NewNavMesh(OpenSoup(0.5f)));
    NavCrowd& crowd = *Manager().GetCrowd();
    const int same = PlaceRawAgent(1, 1);
    const int other = PlaceRawAgent(5, 5);
    ASSERT_GE(same, 0);
    ASSERT_GE(other, 0);
    // One filter already has the coming cost of 4 and the other holds 1. The stamps are taken
    // after these writes, so that any later change is due to the update.
    crowd.AgentFilter(crowd.AgentAt(same))->SetAreaCost(3, 4.0f);
    crowd.AgentFilter(crowd.AgentAt(other))->SetAreaCost(3, 1.0f);
    const int32_t sameStamp = crowd.AgentAt(same)->corridor.GetChangeStamp();
    const int32_t otherStamp = crowd.AgentAt(other)->corridor.GetChangeStamp();

    Manager().UpdateLayerCost(3, 4.0f);
    EXPECT_EQ(4.0f, crowd.AgentFilter(crowd.AgentAt(other))->GetAreaCost(3));
    // An unchanged stamp shows that an agent whose cost was already right keeps its corridor
    // untouched; the other agent's stamp has to move.
    EXPECT_EQ(sameStamp, crowd.AgentAt(same)->corridor.GetChangeStamp());
    EXPECT_NE(otherStamp, crowd.AgentAt(other)->corridor.GetChangeStamp());
}

TEST_F(NavMeshCrowdManagerTest, PausedTimeStepsNothing)
{
    LoadSettings(&NewNavMesh(OpenSoup(0.5f)));
    NavCrowd& crowd = *Manager().GetCrowd();
    const int agent = PlaceRawAgent(1, 1);
    const float goal[3] = {6, 0, 6};
    NavPolygonRef goalRef = 0;
    float snapped[3];
    // A goal needs a polygon as well as a point, so the nearest polygon is looked up with the
    // agent's own filter and the snapped point is used.
    Manager().GetQuery()->FindNearestPolygon(goal, crowd.GetPlacingExtents(), crowd.AgentFilter(crowd.AgentAt(agent)),
                                             &goalRef, snapped);
    ASSERT_TRUE(crowd.RequestAgentGoal(agent, goalRef, snapped));
    Frame(1.0f);
    Frame(1.0f);
    const Vector3f moving(crowd.AgentAt(agent)->position);
    const Vector3f velocity(crowd.AgentAt(agent)->velocity);
    // The agent must be under way before time stops, or the comparison below would pass for one
    // that never moved.
    ASSERT_NE(Vector3f(1, 0, 1), moving);

    Frame(0.0f);
    EXPECT_EQ(moving, Vector3f(crowd.AgentAt(agent)->position));
    // The velocity is kept through the pause and not zeroed, so the walk goes on when time runs
    // again.
    EXPECT_EQ(velocity, Vector3f(crowd.AgentAt(agent)->velocity));
    Frame(1.0f);
    EXPECT_NE(moving, Vector3f(crowd.AgentAt(agent)->position));
}
