/*
 * Checks the crowd's behaviour from placing an agent to its arrival: slots and growth, steering
 * near and far from the goal, pushing apart, walls, crossing off-mesh connections, avoidance sets,
 * phase timers and direct control. The tests place agents, request goals, run updates with a time
 * step picked to make the result easy to work out by hand, and compare positions and velocities
 * with that result. An update moves the agent with the velocity it had before and then works out
 * the new one, so an effect on the position shows one update later. The occupied bit lives in the
 * mesh, not in the crowd.
 */
#include "NavCrowdTestContext.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshInterfaces.h"

#include <string>
#include <vector>

namespace
{
const uint8_t kAllSteering = kNavCrowdAvoidance | kNavCrowdSeparation | kNavCrowdVisibilityShortcuts | kNavCrowdTopologyReplan;

// Writes each timer start as +label and each stop as -label into one string, so a single
// comparison checks which phases ran, how often, in what order and how they nest. The other hooks
// do nothing.
class RecordingContext : public dtContext
{
public:
    void DoResetLog(int) override {}
    void DoLog(int) override {}
    void DoResetTimers(int) override {}
    void DoStartTimer(int label) override { calls += "+" + std::to_string(label); }
    void DoStopTimer(int label) override { calls += "-" + std::to_string(label); }
    int DoGetAccumulatedTime() override { return -1; }

    std::string calls;
};

uint16_t ConnectionState(TestCrowd& t, NavPolygonRef connection)
{
    uint16_t state = 0;
    t.mesh.TileSet().GetOffMeshConnectionState(connection, &state);
    return state;
}

// Runs until the agent is in state, at most limit updates; false when it never gets there.
bool RunUntilState(TestCrowd& t, int agent, uint8_t state, float dt, int limit = 200)
{
    // The state is tested before each update, so an agent already in it is left as it is and no
    // time passes.
    for (int i = 0; i < limit && t.Agent(agent).state != state; ++i)
        t.crowd->Update(dt, nullptr);
    return t.Agent(agent).state == state;
}
} // namespace

TEST(NavCrowd, AFifthAgentDoublesTheCapacityKeepingSlotsAndState)
{
    TestCrowd t(CorridorSoup(8));
    const NavCrowdAgentSettings settings = AgentSettings(0.2f, 2, kAllSteering);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i, t.Place(0.5f + float(i), 0.5f, settings));
    ASSERT_TRUE(t.RequestGoal(1, 7.5f, 0.5f));
    t.Run(5, 0.1f);
    // Position and path are copied out before the crowd grows. They are compared exactly
    // afterwards, since growing must carry the state over and not work it out again.
    const float x = t.Agent(1).position[0];
    const std::vector<NavPolygonRef> path = t.PathOf(1);
    ASSERT_EQ(kNavAgentWalking, t.Agent(1).state);
    ASSERT_GT(path.size(), 1u);

    EXPECT_EQ(4, t.Place(6.5f, 0.5f, settings));
    EXPECT_EQ(8, t.crowd->GetAgentCapacity());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(1, t.Agent(i).active) << i;
    EXPECT_EQ(0, t.Agent(5).active);
    EXPECT_EQ(x, t.Agent(1).position[0]);
    EXPECT_EQ(kNavAgentWalking, t.Agent(1).state);
    EXPECT_EQ(path, t.PathOf(1));

    // The moved slots walk on, and a retired slot is the next one taken.
    t.Run(60, 0.1f);
    EXPECT_NEAR(7.5f, t.Agent(1).position[0], 0.3f);
    // The retired slot is taken before a new one, so the capacity stays at 8 and the other agents
    // keep their indexes.
    t.crowd->RetireAgent(2);
    EXPECT_EQ(2, t.Place(3.5f, 0.5f, settings));
    EXPECT_EQ(8, t.crowd->GetAgentCapacity());
}

TEST(NavCrowd, PlacingNeedsAPolygonWithinTheExtents)
{
    TestCrowd t(CorridorSoup(2));
    const float* extents = t.crowd->GetPlacingExtents();
    // With the default maximum radius of 0.5 these are 2, 1.5 and 2 times the radius.
    EXPECT_FLOAT_EQ(1.0f, extents[0]);
    EXPECT_FLOAT_EQ(0.75f, extents[1]);
    EXPECT_FLOAT_EQ(1.0f, extents[2]);
    const NavCrowdAgentSettings settings = AgentSettings(0.2f, 2, 0);
    // The mesh ends at x = 2. A point at 5 is 3 away, past the reach of 1, while 2.5 is only 0.5
    // away and is moved to the edge.
    EXPECT_EQ(-1, t.Place(5, 0.5f, settings));
    const int near = t.Place(2.5f, 0.5f, settings);
    ASSERT_EQ(0, near);
    // Snapped onto the mesh, idle.
    EXPECT_FLOAT_EQ(2.0f, t.Agent(near).position[0]);
    EXPECT_EQ(kNavAgentIdle, t.Agent(near).state);
    // Indexes out of range give null: slot 4 in a crowd of 4, a negative slot, and an avoidance
    // set past the last one, 7.
    EXPECT_EQ(nullptr, t.crowd->AgentAt(4));
    EXPECT_EQ(nullptr, t.crowd->GetLinkTraversal(-1));
    EXPECT_EQ(nullptr, t.crowd->GetAvoidanceSettings(8));
}

TEST(NavCrowd, ArrivingLandsOnTheGoalAndNearItTheAgentSlows)
{
    struct Case
    {
        const char* name;
        float radius;
        float speedBefore; // along x, set before the update
        float distance;    // to the goal along x
        float dt;
        bool arrives;
        float desiredSpeed; // max speed 2
    };
    // In the first two cases the step is 10 x 0.1 = 1, longer than the way to the goal. In the
    // others the speed is 2 x min(1, 3 d / 2r). With r = 0.5 a distance of 0.1 gives 2 x 0.3 =
    // 0.6, while 0.8 would give a factor of 2.4 and is held at full speed.
    const Case cases[] = {
        {"the step overshoots the goal", 0.5f, 10, 0.05f, 0.1f, true, 0},
        {"a small fast agent passes within the step", 0.1f, 10, 0.6f, 0.1f, true, 0},
        {"a tenth of a radius: 3 d / 2r", 0.5f, 0, 0.1f, 0.01f, false, 2 * 0.3f},
        {"a fifth of a radius", 0.5f, 0, 0.2f, 0.01f, false, 2 * 0.6f},
        {"beyond two thirds of the slowing range: full speed", 0.5f, 0, 0.8f, 0.01f, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One big square, so that the goal lies in the agent's own polygon and no corner comes
        // between them.
        TestCrowd t(Soup(4, 4, Json::array({Square(0, 0, 4)})));
        const int agent = t.Place(1, 2, AgentSettings(c.radius, 2, 0));
        ASSERT_TRUE(t.RequestGoal(agent, 1 + c.distance, 2));
        const float velocity[3] = {c.speedBefore, 0, 0};
        t.crowd->SetAgentVelocity(agent, velocity);
        t.crowd->Update(c.dt, nullptr);
        const NavCrowdAgent& a = t.Agent(agent);
        EXPECT_EQ(1, a.directMove);
        EXPECT_NEAR(c.desiredSpeed, a.desiredSpeed, 1e-4f);
        if (c.arrives)
        {
            // The agent is put on the goal itself and stopped, and does not run past it to come
            // back.
            EXPECT_FLOAT_EQ(1 + c.distance, a.position[0]);
            EXPECT_EQ(0, NavVLen(a.velocity));
        }
        else
        {
            // The desired velocity is taken as it is, without the acceleration limit.
            EXPECT_NEAR(c.desiredSpeed, a.velocity[0], 1e-4f);
        }
    }
}

TEST(NavCrowd, FarFromTheGoalVelocityFollowsTheAccelerationLimit)
{
    TestCrowd t(CorridorSoup(6));
    const int agent = t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, 0));
    ASSERT_TRUE(t.RequestGoal(agent, 5.5f, 0.5f));
    t.crowd->Update(0.1f, nullptr);
    const NavCrowdAgent& a = t.Agent(agent);
    EXPECT_EQ(0, a.directMove);
    EXPECT_FLOAT_EQ(2, a.desiredSpeed);
    // Moved with the velocity from before (0), then 0.1 s of 8 per second.
    EXPECT_FLOAT_EQ(0.5f, a.position[0]);
    EXPECT_NEAR(0.8f, a.velocity[0], 1e-5f);
    t.crowd->Update(0.1f, nullptr);
    // The 0.8 from the first update now moves the agent: 0.5 + 0.8 x 0.1 = 0.58.
    EXPECT_NEAR(0.58f, a.position[0], 1e-5f);
    // Measured from the way covered, 0.08 in 0.1 s, and so one update behind the velocity.
    EXPECT_NEAR(0.8f, a.measuredVelocity[0], 1e-4f);
}

TEST(NavCrowd, CoincidentAgentsArePushedSidewaysOppositeWays)
{
    struct Case
    {
        const char* name;
        bool stopped;
        float push; // each agent, sideways to its desired velocity (1, 0, 0)
    };
    // Radii small enough that one push parts them: only the first of the
    // four iterations acts.
    const Case cases[] = {{"desired velocity (1, 0, 0)", false, 0.01f}, {"desired velocity zero", true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCrowd t(Soup(4, 4, Json::array({Square(0, 0, 4)})));
        // Two pushes of 0.01 leave the agents 0.02 apart, more than the 0.008 their radii add up
        // to, so the later iterations find nothing left to part.
        const NavCrowdAgentSettings settings = AgentSettings(0.004f, 1, kNavCrowdAvoidance);
        const int a = t.Place(1, 2, settings), b = t.Place(1, 2, settings);
        ASSERT_TRUE(t.RequestGoal(a, 3.5f, 2));
        ASSERT_TRUE(t.RequestGoal(b, 3.5f, 2));
        if (c.stopped)
        {
            // Stopped after the requests, which would otherwise set the agents walking again. With
            // no desired velocity there is no sideways direction, and the push is 0.
            t.crowd->StopAgent(a);
            t.crowd->StopAgent(b);
        }
        t.crowd->Update(0.1f, nullptr);
        // Checked in both cases, so that a push of 0 cannot come from the agents having missed
        // each other.
        EXPECT_EQ(1, t.Agent(a).neighbourCount);
        // The lower slot goes to -z, the higher one to +z.
        EXPECT_NEAR(2 - c.push, t.Agent(a).position[2], 1e-6f);
        EXPECT_NEAR(2 + c.push, t.Agent(b).position[2], 1e-6f);
        // Still at the start along x: the agents had no velocity before this update, so the push
        // is the only thing that could move them.
        EXPECT_FLOAT_EQ(1, t.Agent(a).position[0]);
        EXPECT_FLOAT_EQ(1, t.Agent(b).position[0]);
    }
}

TEST(NavCrowd, TheBoundaryStaysEmptyWhileThePathIsOnePolygon)
{
    // An L: three squares along x, then two up along z.
    const Json l = Soup(3, 3, Json::array({Square(0, 0, 1), Square(1, 0, 1), Square(2, 0, 1), Square(2, 1, 1), Square(2, 2, 1)}));
    struct Case
    {
        const char* name;
        float goalX, goalZ;
        bool walls;
    };
    const Case cases[] = {{"goal in the own polygon", 0.8f, 0.5f, false}, {"goal round the corner", 2.5f, 2.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCrowd t(l);
        const int agent = t.Place(0.3f, 0.5f, AgentSettings(0.2f, 1, kNavCrowdAvoidance));
        ASSERT_TRUE(t.RequestGoal(agent, c.goalX, c.goalZ));
        // Walls are looked for again once the agent is a quarter of its
        // range from where it last looked.
        int most = 0;
        for (int i = 0; i < 30; ++i)
        {
            t.crowd->Update(0.05f, nullptr);
            // The highest count of the whole run is kept, as the number of walls can fall again
            // while the agent walks. For the goal in its own polygon a highest count of 0 shows
            // that no update found a wall.
            most = std::max(most, t.Agent(agent).boundary.GetSegmentCount());
        }
        EXPECT_EQ(c.walls, most > 0);
    }
}

TEST(NavCrowd, AnOccupiedConnectionMakesTheAgentWaitThenItCrosses)
{
    TestCrowd t(GapSoup());
    const int agent = t.Place(0.3f, 0.5f, AgentSettings(0.1f, 1, kNavCrowdTraverseOffMesh));
    const NavPolygonRef connection = t.mesh.OffMeshConnections().at(0);
    // Set by hand, as if another agent were crossing, before the agent gets there.
    ASSERT_EQ(kNavSuccess, t.mesh.TileSet().SetOffMeshConnectionOccupied(connection, true));
    ASSERT_TRUE(t.RequestGoal(agent, 2.5f, 0.5f));
    ASSERT_TRUE(RunUntilState(t, agent, kNavAgentWaiting, 0.1f));
    // Two more seconds show that waiting lasts: the agent stands still on the near side, short of
    // the edge at x = 1.
    t.Run(20, 0.1f);
    EXPECT_EQ(kNavAgentWaiting, t.Agent(agent).state);
    EXPECT_EQ(0, t.Agent(agent).desiredSpeed);
    EXPECT_EQ(0, NavVLen(t.Agent(agent).velocity));
    EXPECT_LT(t.Agent(agent).position[0], 1.0f);

    ASSERT_EQ(kNavSuccess, t.mesh.TileSet().SetOffMeshConnectionOccupied(connection, false));
    // One update is enough to notice the free connection. The agent then sets the occupied bit
    // itself and clears it when it has crossed.
    t.crowd->Update(0.1f, nullptr);
    EXPECT_EQ(kNavAgentTraversing, t.Agent(agent).state);
    EXPECT_NE(0, ConnectionState(t, connection) & kNavOffMeshOccupied);
    ASSERT_TRUE(RunUntilState(t, agent, kNavAgentWalking, 0.1f));
    EXPECT_EQ(0, ConnectionState(t, connection) & kNavOffMeshOccupied);
    t.Run(30, 0.1f);
    EXPECT_NEAR(2.5f, t.Agent(agent).position[0], 0.01f);
}

TEST(NavCrowd, ATraversalTakesItsLengthOverTwiceTheSpeed)
{
    TestCrowd t(GapSoup());
    const float radius = 0.1f, speed = 1, dt = 0.07f;
    const int agent = t.Place(0.3f, 0.5f, AgentSettings(radius, speed, kNavCrowdTraverseOffMesh));
    ASSERT_TRUE(t.RequestGoal(agent, 2.5f, 0.5f));
    ASSERT_TRUE(RunUntilState(t, agent, kNavAgentTraversing, dt));
    // A copy, because the crowd goes on changing its own record while the start, entry and end
    // points are needed for each comparison below.
    const NavCrowdLinkTraversal traversal = *t.crowd->GetLinkTraversal(agent);
    const float length = NavVDist2D(traversal.startPoint, traversal.endPoint);
    ASSERT_FLOAT_EQ(length, traversal.length);
    ASSERT_NEAR(1.2f, length, 0.01f);
    // The first stretch leads from where the agent stood to the start of the connection. Here it
    // is min(0.225, 0.18) = 0.18 of a length of 1.2.
    const float approach = std::min(2.25f * radius, 0.15f * length);

    // The update that began the traversal also took its first step.
    int updates = 1;
    while (t.Agent(agent).state == kNavAgentTraversing && updates < 100)
    {
        // elapsed counts distance and not time: twice the speed of 1 for 0.07 s adds 0.14 per
        // update. After the first update 0.14 is still on the approach. After the second, 0.28 is
        // (0.28 - 0.18) / (1.2 - 0.18), about a tenth of the way across.
        const float elapsed = float(updates) * dt * 2 * speed;
        SCOPED_TRACE(updates);
        EXPECT_NEAR(elapsed, t.crowd->GetLinkTraversal(agent)->elapsed, 1e-4f);
        float expected[3];
        if (elapsed < approach)
            NavVLerp(expected, traversal.entryPoint, traversal.startPoint, elapsed / approach);
        else
            NavVLerp(expected, traversal.startPoint, traversal.endPoint, (elapsed - approach) / (length - approach));
        EXPECT_NEAR(expected[0], t.Agent(agent).position[0], 1e-4f);
        EXPECT_EQ(0, NavVLen(t.Agent(agent).velocity));
        t.crowd->Update(dt, nullptr);
        ++updates;
    }
    // 0.6 s in steps of 0.07 s: done in the ninth update.
    EXPECT_EQ(9, updates);
    EXPECT_EQ(0, t.crowd->GetLinkTraversal(agent)->active);
    // The last step would reach 1.26 and is cut to the length.
    EXPECT_FLOAT_EQ(length, t.crowd->GetLinkTraversal(agent)->elapsed);
}

TEST(NavCrowd, WithoutAutomaticTraversalTheAgentWaitsForItsOwner)
{
    TestCrowd t(GapSoup());
    // Without the traversal flag the agent still enters the traversing state at the connection,
    // but updates leave it where it stands until CompleteLinkTraversal is called.
    const int agent = t.Place(0.3f, 0.5f, AgentSettings(0.1f, 1, 0));
    ASSERT_TRUE(t.RequestGoal(agent, 2.5f, 0.5f));
    ASSERT_TRUE(RunUntilState(t, agent, kNavAgentTraversing, 0.1f));
    const float x = t.Agent(agent).position[0];
    t.Run(5, 0.1f);
    EXPECT_EQ(x, t.Agent(agent).position[0]);
    EXPECT_EQ(kNavAgentTraversing, t.Agent(agent).state);
    float end[3];
    // Copied before the call that ends the traversal, so the comparison does not rest on what the
    // record holds afterwards.
    NavVCopy(end, t.crowd->GetLinkTraversal(agent)->endPoint);
    t.crowd->CompleteLinkTraversal(agent);
    EXPECT_EQ(kNavAgentWalking, t.Agent(agent).state);
    EXPECT_EQ(0, ConnectionState(t, t.mesh.OffMeshConnections().at(0)) & kNavOffMeshOccupied);
    // Completed by its owner, it stands on the far end, where its corridor goes on.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(end[axis], t.Agent(agent).position[axis]) << axis;
    EXPECT_GT(t.Agent(agent).position[0], 1.0f);
}

TEST(NavCrowd, EndingATraversalReleasesOnlyAConnectionStillBeingCrossed)
{
    enum Operation
    {
        kRetire,
        kResetTarget,
        kSetPath,
        kComplete,
    };
    struct Case
    {
        const char* name;
        Operation operation;
        bool finishFirst;
        bool occupiedAfter;
    };
    // After a finished crossing the bit is another agent's, set here by hand.
    const Case cases[] = {
        {"retire mid-traversal: released", kRetire, false, false},
        {"retire after the crossing: kept", kRetire, true, true},
        {"reset target mid-traversal: released", kResetTarget, false, false},
        {"reset target after the crossing: kept", kResetTarget, true, true},
        {"new path mid-traversal: released", kSetPath, false, false},
        {"new path after the crossing: kept", kSetPath, true, true},
        {"complete mid-traversal: released", kComplete, false, false},
        {"complete after the crossing: kept", kComplete, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCrowd t(GapSoup());
        const int agent = t.Place(0.3f, 0.5f, AgentSettings(0.1f, 1, kNavCrowdTraverseOffMesh));
        const NavPolygonRef connection = t.mesh.OffMeshConnections().at(0);
        ASSERT_TRUE(t.RequestGoal(agent, 2.5f, 0.5f));
        ASSERT_TRUE(RunUntilState(t, agent, kNavAgentTraversing, 0.1f));
        if (c.finishFirst)
        {
            ASSERT_TRUE(RunUntilState(t, agent, kNavAgentWalking, 0.1f));
            // The agent cleared the bit when it finished, so from here it stands for someone
            // else's crossing. Ending this agent's traversal once more must not free the
            // connection under that other agent.
            ASSERT_EQ(kNavSuccess, t.mesh.TileSet().SetOffMeshConnectionOccupied(connection, true));
        }
        // The bit is set in both variants, so if it is clear at the end, the operation cleared it.
        ASSERT_NE(0, ConnectionState(t, connection) & kNavOffMeshOccupied);
        const NavPolygonRef here = t.Agent(agent).corridor.GetFirstPolygon();
        switch (c.operation)
        {
        case kRetire:
            t.crowd->RetireAgent(agent);
            EXPECT_EQ(0, t.Agent(agent).active);
            break;
        case kResetTarget:
            t.crowd->ResetAgentTarget(agent);
            break;
        case kSetPath:
            // The shortest path that can be given: the polygon the agent is on, with its own
            // position as the goal.
            t.crowd->SetAgentPath(agent, t.Agent(agent).position, &here, 1, false);
            break;
        case kComplete:
            t.crowd->CompleteLinkTraversal(agent);
            // True in both variants. After a finished crossing the agent walks already, and
            // completing again changes nothing.
            EXPECT_EQ(kNavAgentWalking, t.Agent(agent).state);
            break;
        }
        // Holds after a retirement too: the slot's record can still be read and no longer counts
        // as active.
        EXPECT_EQ(0, t.crowd->GetLinkTraversal(agent)->active);
        EXPECT_EQ(c.occupiedAfter, (ConnectionState(t, connection) & kNavOffMeshOccupied) != 0);
    }
}

TEST(NavCrowd, AvoidanceTypesPickTheirSetAndInvalidOnesSetZero)
{
    struct Case
    {
        const char* name;
        uint8_t type;
        bool biased; // planned = desired x bias: set 0 here has depth 0
    };
    const Case cases[] = {{"set 0", 0, true}, {"set 5 keeps the defaults", 5, false}, {"type 9 uses set 0", 9, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCrowd t(CorridorSoup(8));
        // Keeps the defaults apart from the depth, and goes into set 0 alone. A planned velocity
        // of 0.7 times the desired one therefore gives away that set 0 was used.
        NavAvoidanceSettings shallow;
        shallow.ringDepth = 0;
        t.crowd->SetAvoidanceSettings(0, shallow);
        // Type 9 lies past the last set, 7, and is expected to act like type 0.
        const int agent = t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, kNavCrowdAvoidance, c.type));
        ASSERT_TRUE(t.RequestGoal(agent, 7.5f, 0.5f));
        t.crowd->Update(0.1f, nullptr);
        const NavCrowdAgent& a = t.Agent(agent);
        ASSERT_NEAR(2, a.desiredVelocity[0], 1e-5f);
        // Biased means 2 x 0.7 = 1.4, which is more than 0.3 away from 2, so the two outcomes
        // cannot be mistaken for each other.
        if (c.biased)
            EXPECT_FLOAT_EQ(2 * 0.7f, a.plannedVelocity[0]);
        else
            EXPECT_NEAR(2, a.plannedVelocity[0], 0.3f);
    }
}

TEST(NavCrowd, UpdatePhasesAreTimedOnlyWhileTimersAreOn)
{
    TestCrowd t(CorridorSoup(2));
    t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, kAllSteering));
    RecordingContext context;
    t.crowd->Update(0.1f, &context);
    // Each timer stops before the next one starts, so no phase lies inside another. Labels 1 and 3
    // come twice, because two separate stretches of the update are counted under each.
    EXPECT_EQ("+2-2+1-1+3-3+1-1+4-4+3-3", context.calls);
    context.calls.clear();
    // With the flag off the base class no longer passes timer calls on to the hooks, so the string
    // cleared above stays empty.
    context.m_TimerEnabled = false;
    t.crowd->Update(0.1f, &context);
    EXPECT_EQ("", context.calls);
}

TEST(NavCrowd, DirectControl)
{
    TestCrowd t(CorridorSoup(4));
    const int agent = t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, 0));
    const float inside[3] = {2.5f, 0, 0.5f};
    // Moves the agent through its corridor and at once, without an update. The goal stays in
    // square 0, so the corridor grows at its front and runs back from the new square: 2, 1, 0.
    t.crowd->MoveAgent(agent, inside);
    EXPECT_FLOAT_EQ(2.5f, t.Agent(agent).position[0]);
    EXPECT_EQ(std::vector<NavPolygonRef>({t.mesh.PolygonAt(2.5f, 0, 0.5f), t.mesh.PolygonAt(1.5f, 0, 0.5f), t.mesh.PolygonAt(0.5f, 0, 0.5f)}),
              t.PathOf(agent));
    // Beyond the mesh the corridor stops at its rim.
    const float outside[3] = {2.5f, 0, 3};
    // The row is one square deep, so a move to z = 3 ends at its edge, z = 1.
    t.crowd->MoveAgent(agent, outside);
    EXPECT_FLOAT_EQ(1, t.Agent(agent).position[2]);
    // Setting the position alone leaves the corridor.
    const float point[3] = {0.5f, 0, 0.5f};
    t.crowd->SetAgentPosition(agent, point);
    EXPECT_FLOAT_EQ(0.5f, t.Agent(agent).position[0]);
    EXPECT_FLOAT_EQ(2.5f, t.Agent(agent).corridor.GetPosition()[0]);
    // Compares addresses, not coordinates: the steering target is the corridor's own goal, even
    // now that agent and corridor stand in different places.
    EXPECT_EQ(t.Agent(agent).corridor.GetGoal(), t.crowd->GetSteeringTarget(&t.Agent(agent)));
    // A stamp of 0 marks the corridor as stale. It is set by the call itself, so no update is
    // needed to see it.
    t.crowd->MarkCorridorStale(agent);
    EXPECT_EQ(0, t.Agent(agent).corridor.GetChangeStamp());
}
