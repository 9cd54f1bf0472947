/*
 * Follows an agent's goal from the request to the corridor it walks. A request or a nudge leaves a
 * move request behind, and Update searches and writes the result into the corridor, so the tests
 * make their calls, run a chosen number of updates and then compare the request, the agent's state
 * and the corridor's polygons. In a row of squares the expected path is simply a range of squares.
 * A search budget of 2 holds a request open where a test has to act in the middle of the search.
 */
#include "NavCrowdTestContext.h"

#include "External/Detour/Include/NavMeshGeometry.h"

#include <vector>

namespace
{
// Updates until the agent has no move request, and returns whether that happened within the limit.
// Without a request it returns true and runs no update. A request that fails goes away as well, so
// true does not mean that a path was found: callers check the path afterwards.
bool RunUntilServed(TestCrowd& t, int agent, int limit = 100)
{
    for (int i = 0; i < limit && t.crowd->MoveRequestOf(agent) != nullptr; ++i)
        t.crowd->Update(0.1f, nullptr);
    return t.crowd->MoveRequestOf(agent) == nullptr;
}

// The polygons of a row of unit squares, both ends included: from 0 to 6 gives seven. Each is
// looked up at the middle of its square, away from the shared edges where two polygons would
// match.
std::vector<NavPolygonRef> RowPolygons(TestCrowd& t, int from, int to)
{
    std::vector<NavPolygonRef> refs;
    for (int x = from; x <= to; ++x)
        refs.push_back(t.mesh.PolygonAt(float(x) + 0.5f, 0, 0.5f));
    return refs;
}
} // namespace

TEST(NavCrowdGoals, RequestsNeedAPolygonAndASlot)
{
    TestCrowd t(CorridorSoup(4));
    const int agent = t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, 0));
    const float goal[3] = {3.5f, 0, 0.5f};
    // Three ways to be refused: polygon 0, which is no polygon, slot 4 in a crowd of capacity 4,
    // whose slots are 0 to 3, and a negative slot.
    EXPECT_FALSE(t.crowd->RequestAgentGoal(agent, 0, goal));
    EXPECT_FALSE(t.crowd->RequestAgentGoal(4, t.mesh.PolygonAt(3.5f, 0, 0.5f), goal));
    EXPECT_FALSE(t.crowd->NudgeAgentGoal(-1, t.mesh.PolygonAt(3.5f, 0, 0.5f), goal));
    // A refused call must leave no trace, neither a queued request nor a change of the agent's
    // state.
    EXPECT_EQ(0, t.crowd->GetMoveRequestCount());
    EXPECT_EQ(kNavAgentIdle, t.Agent(agent).state);
}

TEST(NavCrowdGoals, TwoRequestsInOneFrameLeaveTheSecondGoal)
{
    TestCrowd t(CorridorSoup(8));
    const int agent = t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, 0));
    ASSERT_TRUE(t.RequestGoal(agent, 3.5f, 0.5f));
    ASSERT_TRUE(t.RequestGoal(agent, 6.5f, 0.5f));
    // An agent has one request at a time: the second call takes over the first one's place, so the
    // count stays 1. The agent already counts as walking, before any search has run.
    EXPECT_EQ(1, t.crowd->GetMoveRequestCount());
    EXPECT_EQ(kNavMoveRequestRequesting, t.crowd->MoveRequestOf(agent)->state);
    EXPECT_EQ(kNavAgentWalking, t.Agent(agent).state);
    EXPECT_EQ(1, t.Agent(agent).requestPending);
    // The default budget of 100 is enough to search and serve these eight squares within one
    // update.
    t.crowd->Update(0.1f, nullptr);
    EXPECT_EQ(0, t.crowd->GetMoveRequestCount());
    EXPECT_EQ(0, t.Agent(agent).requestPending);
    EXPECT_EQ(RowPolygons(t, 0, 6), t.PathOf(agent));
    EXPECT_FLOAT_EQ(6.5f, t.Agent(agent).corridor.GetGoal()[0]);
}

TEST(NavCrowdGoals, ANudgeDuringTheSearchWalksTheGoalAndExtendsThePathUpTo32)
{
    // A budget of 2 iterations keeps the search running for several updates.
    TestCrowd t(CorridorSoup(80), 4, 0.5f, 2);
    const int agent = t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, 0));
    ASSERT_TRUE(t.RequestGoal(agent, 20.5f, 0.5f));
    t.crowd->Update(0.1f, nullptr);
    ASSERT_EQ(kNavMoveRequestWaitingForPath, t.crowd->MoveRequestOf(agent)->state);
    // Three walks of 15 squares: the temporary path holds 16, 31, then 32 polygons.
    for (float x : {35.5f, 50.5f, 65.5f})
    {
        const float point[3] = {x, 0, 0.5f};
        ASSERT_TRUE(t.crowd->NudgeAgentGoal(agent, t.mesh.PolygonAt(x, 0, 0.5f), point));
        t.crowd->Update(0.1f, nullptr);
        ASSERT_NE(nullptr, t.crowd->MoveRequestOf(agent)) << "the search ended early";
        EXPECT_EQ(kNavMoveRequestWaitingForPath, t.crowd->MoveRequestOf(agent)->state);
    }
    // The walks would add up to 1 + 15 + 15 + 15 = 46 polygons, and the temporary path stops at
    // 32.
    EXPECT_EQ(32, t.crowd->MoveRequestOf(agent)->temporaryCount);
    ASSERT_TRUE(RunUntilServed(t, agent));
    // The search gives squares 0 to 20. The temporary path starts on square 20 and its 32 polygons
    // end on 51, and joining the two at the shared square gives 0 to 51.
    EXPECT_EQ(RowPolygons(t, 0, 51), t.PathOf(agent));
    // The walked goal lay past the kept polygons: it is pulled onto the last.
    EXPECT_FLOAT_EQ(52, t.Agent(agent).corridor.GetGoal()[0]);
    EXPECT_FALSE(t.Agent(agent).corridor.IsPartial());
}

TEST(NavCrowdGoals, ANudgeWithoutASearchMovesTheCorridorGoal)
{
    TestCrowd t(CorridorSoup(8));
    const int agent = t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, 0));
    ASSERT_TRUE(t.RequestGoal(agent, 3.5f, 0.5f));
    t.crowd->Update(0.1f, nullptr);
    const float point[3] = {5.5f, 0, 0.5f};
    ASSERT_TRUE(t.crowd->NudgeAgentGoal(agent, t.mesh.PolygonAt(5.5f, 0, 0.5f), point));
    // The earlier request has been served, so there is no search to follow and the nudge makes a
    // request of its own kind. One update then lengthens the corridor from squares 0 to 3 to
    // squares 0 to 5.
    EXPECT_EQ(kNavMoveRequestGoalAdjustment, t.crowd->MoveRequestOf(agent)->state);
    t.crowd->Update(0.1f, nullptr);
    EXPECT_EQ(nullptr, t.crowd->MoveRequestOf(agent));
    EXPECT_EQ(RowPolygons(t, 0, 5), t.PathOf(agent));
    EXPECT_FLOAT_EQ(5.5f, t.Agent(agent).corridor.GetGoal()[0]);
}

TEST(NavCrowdGoals, SetAgentPath)
{
    // Four squares in a row and an island apart; the agent stands on the second.
    const Json soup = Soup(8, 1, Json::array({Square(0, 0, 1), Square(1, 0, 1), Square(2, 0, 1), Square(3, 0, 1), Square(6, 0, 1)}));
    struct Case
    {
        const char* name;
        std::vector<int> path; // squares by x
        std::vector<int> corridor;
        uint8_t state;
        bool valid;
    };
    const Case cases[] = {
        {"through the agent's polygon: from there on", {0, 1, 2, 3}, {1, 2, 3}, kNavAgentWalking, true},
        {"starting next to it: joined from the position", {2, 3}, {1, 2, 3}, kNavAgentWalking, true},
        {"out of reach: idle and invalid", {6}, {1}, kNavAgentIdle, false},
        {"empty: idle and invalid", {}, {1}, kNavAgentIdle, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCrowd t(soup);
        const int agent = t.Place(1.5f, 0.5f, AgentSettings(0.2f, 2, 0));
        std::vector<NavPolygonRef> path, corridor;
        for (int x : c.path)
            path.push_back(t.mesh.PolygonAt(float(x) + 0.5f, 0, 0.5f));
        for (int x : c.corridor)
            corridor.push_back(t.mesh.PolygonAt(float(x) + 0.5f, 0, 0.5f));
        // The same goal serves for the refused paths too. They leave the corridor on the agent's
        // own polygon, so the goal plays no part in what is expected there.
        const float goal[3] = {3.5f, 0, 0.5f};
        // The path is handed over ready made and needs no search, so the corridor can be checked
        // without an update in between.
        t.crowd->SetAgentPath(agent, goal, path.data(), int(path.size()), false);
        EXPECT_EQ(corridor, t.PathOf(agent));
        EXPECT_EQ(c.state, t.Agent(agent).state);
        EXPECT_EQ(c.valid, t.Agent(agent).corridor.IsValid());
        EXPECT_FLOAT_EQ(1.5f, t.Agent(agent).corridor.GetPosition()[0]);
        if (c.valid)
        {
            // Four seconds for a way of 2 units at a maximum speed of 2, which leaves time to
            // speed up and to slow down at the goal.
            t.Run(40, 0.1f);
            EXPECT_NEAR(3.5f, t.Agent(agent).position[0], 0.01f);
        }
    }
}

TEST(NavCrowdGoals, DeactivatingAConnectionAheadInvalidatesTheCorridorAtTheNextUpdate)
{
    TestCrowd t(GapSoup());
    const int agent = t.Place(0.3f, 0.5f, AgentSettings(0.1f, 1, 0));
    const NavPolygonRef connection = t.mesh.OffMeshConnections().at(0);
    ASSERT_TRUE(t.RequestGoal(agent, 2.5f, 0.5f));
    t.crowd->Update(0.1f, nullptr);
    ASSERT_TRUE(t.Agent(agent).corridor.IsValid());
    ASSERT_EQ(kNavSuccess, t.mesh.TileSet().SetOffMeshConnectionActivated(connection, false));
    // Switching the connection off does not reach into the corridor: it stays valid until an
    // update checks it.
    EXPECT_TRUE(t.Agent(agent).corridor.IsValid());
    t.crowd->Update(0.1f, nullptr);
    EXPECT_FALSE(t.Agent(agent).corridor.IsValid());
    ASSERT_EQ(kNavSuccess, t.mesh.TileSet().SetOffMeshConnectionActivated(connection, true));
    // The corridor kept its path while invalid, so switching the connection on again makes it
    // valid without a new request.
    t.crowd->Update(0.1f, nullptr);
    EXPECT_TRUE(t.Agent(agent).corridor.IsValid());
}

TEST(NavCrowdGoals, OneTopologyReplanPerUpdateLargestTimerFirst)
{
    struct Case
    {
        const char* name;
        float head; // added to the second agent's timer beforehand
        int first;
    };
    const Case cases[] = {{"equal timers: the first in the active list", 0, 0}, {"the larger timer", 0.2f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestCrowd t(CorridorSoup(10));
        const NavCrowdAgentSettings settings = AgentSettings(0.1f, 1, kNavCrowdTopologyReplan);
        const int agents[2] = {t.Place(0.5f, 0.3f, settings), t.Place(0.5f, 0.7f, settings)};
        ASSERT_TRUE(t.RequestGoal(agents[0], 9.5f, 0.3f));
        ASSERT_TRUE(t.RequestGoal(agents[1], 9.5f, 0.7f));
        // Set after the requests and before the first update, so that the head start is in place
        // when the timers are compared.
        t.MutableAgent(agents[1]).topologyTimer = c.head;
        t.crowd->Update(0.5f, nullptr);
        const int other = 1 - c.first;
        EXPECT_EQ(0, t.Agent(agents[c.first]).topologyTimer);
        // The agent passed over keeps its time. With a head start of 0.2 the second agent reaches
        // 0.7 and is replanned to 0, while the first stays at 0.5. The next update brings the
        // first to 0.51 against 0.01, so it is its turn.
        EXPECT_FLOAT_EQ(0.5f + (other == 1 ? c.head : 0), t.Agent(agents[other]).topologyTimer);
        t.crowd->Update(0.01f, nullptr);
        EXPECT_FLOAT_EQ(0.01f, t.Agent(agents[c.first]).topologyTimer);
        EXPECT_EQ(0, t.Agent(agents[other]).topologyTimer);
    }
}

TEST(NavCrowdGoals, ResettingTheTargetMakesTheAgentIdleWhereItStands)
{
    TestCrowd t(CorridorSoup(8));
    const int agent = t.Place(0.5f, 0.5f, AgentSettings(0.2f, 2, 0));
    ASSERT_TRUE(t.RequestGoal(agent, 6.5f, 0.5f));
    t.Run(10, 0.1f);
    // This second request is still unserved when the target is reset, so the reset has to drop a
    // pending request as well as the path being walked.
    ASSERT_TRUE(t.RequestGoal(agent, 7.5f, 0.5f));
    const float x = t.Agent(agent).position[0];
    t.crowd->ResetAgentTarget(agent);
    EXPECT_EQ(kNavAgentIdle, t.Agent(agent).state);
    EXPECT_EQ(0, t.Agent(agent).requestPending);
    ASSERT_EQ(1, t.Agent(agent).corridor.GetCount());
    // Compared exactly: the new goal is the agent's position itself, not a point worked out near
    // it.
    EXPECT_EQ(x, t.Agent(agent).corridor.GetGoal()[0]);
    // The dropped request fails at the next update and the agent stays.
    t.crowd->Update(0.1f, nullptr);
    EXPECT_EQ(0, t.crowd->GetMoveRequestCount());
    EXPECT_EQ(1, t.Agent(agent).corridor.GetCount());
}

TEST(NavCrowdGoals, AFifthAgentPlacedWhileASearchIsPendingLeavesTheSearchIntact)
{
    // The search runs through the queue's own copy of the filter, so the
    // crowd's filter array may move when it grows.
    TestCrowd t(CorridorSoup(30), 4, 0.5f, 2);
    const NavCrowdAgentSettings settings = AgentSettings(0.1f, 1, 0);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(i, t.Place(0.5f + float(i), 0.5f, settings));
    ASSERT_TRUE(t.RequestGoal(0, 25.5f, 0.5f));
    t.crowd->Update(0.1f, nullptr);
    ASSERT_EQ(kNavMoveRequestWaitingForPath, t.crowd->MoveRequestOf(0)->state);
    // The fifth agent is placed in the middle of the search and makes the crowd grow from 4 to 8
    // slots.
    ASSERT_EQ(4, t.Place(10.5f, 0.5f, settings));
    ASSERT_EQ(8, t.crowd->GetAgentCapacity());
    ASSERT_TRUE(RunUntilServed(t, 0));
    EXPECT_EQ(RowPolygons(t, 0, 25), t.PathOf(0));
    EXPECT_TRUE(t.Agent(0).corridor.IsValid());
}
