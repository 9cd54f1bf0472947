/*
 * Tests how an agent picks a velocity that avoids obstacles, and how the walls around it are
 * gathered. The sampler is given its limits by Init, then filled with discs and walls, and either
 * scores one velocity or samples many and returns its plan; a higher score is worse. Obstacles
 * stay in it until Reset, so tests that reuse a sampler clear it between cases. The boundary keeps
 * a short list of wall segments sorted by distance, filled either directly or from a mesh around a
 * point.
 */
#include "NavCrowdTestContext.h"

#include "External/DetourCrowd/Include/NavAgentBoundary.h"
#include "External/DetourCrowd/Include/NavAvoidanceSampler.h"

#include <cfloat>
#include <cmath>

namespace
{
const float kOrigin[3] = {0, 0, 0};
const float kStill[3] = {0, 0, 0};

// The defaults suit open space; the wall test passes a clearance of its own.
NavAvoidanceAgent AgentAt(const float* position, const float* desired, float maxSpeed = 2, float clearance = 0)
{
    return NavAvoidanceAgent{position, 0.5f, clearance, maxSpeed, kStill, desired, position};
}

} // namespace

TEST(NavAvoidanceSampler, AloneItPlansCloseToTheDesiredVelocity)
{
    NavAvoidanceSampler sampler;
    ASSERT_TRUE(sampler.Init(8, 8));
    const float desired[3] = {1.5f, 0, 0.5f};
    const NavAvoidanceAgent agent = AgentAt(kOrigin, desired);
    // Nothing to hit: the impact term is 1 / (horizon / horizon + 0.1).
    EXPECT_FLOAT_EQ(1 / 1.1f, sampler.ScoreCandidate(agent, desired, NavAvoidanceSettings()));
    float planned[3];
    sampler.SampleVelocity(agent, planned, NavAvoidanceSettings());
    // The plan is chosen from a set of sampled candidates, so it only comes near the desired
    // velocity.
    EXPECT_NEAR(desired[0], planned[0], 0.05f);
    EXPECT_NEAR(desired[2], planned[2], 0.05f);
    EXPECT_EQ(0, planned[1]);
}

TEST(NavAvoidanceSampler, DiscsAreAvoidedAndOneOnTheAgentLiesToPlusX)
{
    NavAvoidanceSampler sampler;
    // The first limit is for discs, and is small so that the third disc below exceeds it.
    ASSERT_TRUE(sampler.Init(2, 8));
    const float desired[3] = {1, 0, 0};
    const NavAvoidanceAgent agent = AgentAt(kOrigin, desired);
    // The disc's centre equals the agent's position, so there is no offset to take a direction
    // from and a fixed one has to be used.
    sampler.AddDisc(kOrigin, 0.5f, kStill, kStill);
    // Called for its effect on the disc, not its score: AddDisc is not told about the agent, so
    // the direction can only be worked out here.
    sampler.ScoreCandidate(agent, desired, NavAvoidanceSettings());
    EXPECT_FLOAT_EQ(1, sampler.GetDisc(0).direction[0]);
    EXPECT_FLOAT_EQ(0, sampler.GetDisc(0).direction[1]);
    EXPECT_FLOAT_EQ(0, sampler.GetDisc(0).direction[2]);

    // A standing disc straight ahead: the plan turns aside.
    sampler.Reset();
    const float ahead[3] = {1.5f, 0, 0};
    sampler.AddDisc(ahead, 0.5f, kStill, kStill);
    sampler.AddDisc(ahead, 0.5f, kStill, kStill);
    sampler.AddDisc(ahead, 0.5f, kStill, kStill); // past the capacity
    // The disc past the capacity is ignored without an error, and the first two stay.
    EXPECT_EQ(2, sampler.GetDiscCount());
    float planned[3];
    sampler.SampleVelocity(agent, planned, NavAvoidanceSettings());
    // The disc is exactly ahead, so passing on either side is equally good and only the size of
    // the sideways speed is checked.
    EXPECT_GT(std::fabs(planned[2]), 0.2f);
    // Going straight on must cost more than the plan.
    EXPECT_GT(sampler.ScoreCandidate(agent, desired, NavAvoidanceSettings()), sampler.ScoreCandidate(agent, planned, NavAvoidanceSettings()));
}

TEST(NavAvoidanceSampler, ATouchingWallCountsOnlyWhenHeadingIntoIt)
{
    NavAvoidanceSampler sampler;
    ASSERT_TRUE(sampler.Init(8, 8));
    // The wall runs along x at z 0.2, which is nearer to the agent at the origin than the
    // clearance of 0.3 used below.
    const float a[3] = {-1, 0, 0.2f}, b[3] = {1, 0, 0.2f};
    const struct
    {
        const char* name;
        float velocity[3];
        float expected;
    } cases[] = {
        {"into the wall: hit time 0", {0, 0, 1}, 1 / 0.1f},
        {"away from it", {0, 0, -1}, 1 / 1.1f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        sampler.Reset();
        sampler.AddWall(a, b, 1);
        // The candidate is also the desired velocity, so straying from it adds nothing to the
        // score. Hit time 0 gives 1 / (0 + 0.1) = 10, while moving away gives 1 / 1.1, as with no
        // wall at all.
        const NavAvoidanceAgent agent = AgentAt(kOrigin, c.velocity, 2, 0.3f);
        EXPECT_FLOAT_EQ(c.expected, sampler.ScoreCandidate(agent, c.velocity, NavAvoidanceSettings()));
        // The wall counts as touched in both cases, so the difference in score comes from the
        // heading alone.
        EXPECT_EQ(1, sampler.GetWall(0).touch);
    }
}

TEST(NavAvoidanceSampler, CandidatesScored)
{
    NavAvoidanceSampler sampler;
    ASSERT_TRUE(sampler.Init(8, 8));
    NavAvoidanceSettings grid = Rings(5, 2, 1);
    // The ring settings equal those of the first case; only the grid size differs, and the count
    // drops from 11 to 3 x 3 = 9.
    grid.gridSize = 3;
    const struct
    {
        const char* name;
        NavAvoidanceSettings settings;
        float desiredX;
        // A ring pass tries divisions x rings + 1 candidates: 5 x 2 + 1 = 11, and three passes of
        // 7 x 3 + 1 make 66. Candidates over the speed limit are not counted, so losing the first
        // of three passes leaves 2 x 22 = 44.
        int expected;
    } cases[] = {
        {"lowest rings", Rings(5, 2, 1), 0.5f, 11},
        {"highest rings", Rings(7, 3, 3), 0.5f, 66},
        {"rings clamped to 32 x 4", Rings(40, 9, 1), 0.5f, 129},
        {"grid size selects the grid", grid, 0.5f, 9},
        {"all beyond the speed limit", Rings(7, 3, 1), 4, 0},
        // The first pass finds nothing and restarts the next from zero.
        {"first pass beyond the speed limit", Rings(7, 3, 3), 4, 44},
        {"grid beyond the speed limit", grid, 4, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float desired[3] = {c.desiredX, 0, 0};
        // Filled with 9 so that the zeros expected below must have been written by the call.
        float planned[3] = {9, 9, 9};
        EXPECT_EQ(c.expected, sampler.SampleVelocity(AgentAt(kOrigin, desired, 1), planned, c.settings));
        if (c.expected == 0)
        {
            EXPECT_EQ(0, planned[0]);
            EXPECT_EQ(0, planned[2]);
        }
    }

    // No refinement pass: the biased desired velocity, nothing scored.
    const float desired[3] = {1, 0.5f, -0.5f};
    float planned[3];
    EXPECT_EQ(0, sampler.SampleVelocity(AgentAt(kOrigin, desired, 2), planned, Rings(7, 3, 0)));
    // The bias is 0.7, so x is 1 x 0.7 and z is -0.5 x 0.7 = -0.35. The desired height speed of
    // 0.5 is dropped.
    EXPECT_FLOAT_EQ(0.7f, planned[0]);
    EXPECT_EQ(0, planned[1]);
    EXPECT_FLOAT_EQ(-0.35f, planned[2]);
}

TEST(NavAgentBoundary, KeepsTheEightNearestInOrder)
{
    NavAgentBoundary boundary;
    // FLT_MAX stands for a centre that has not been set.
    EXPECT_EQ(FLT_MAX, boundary.GetCentre()[0]);
    // The first eight fill the list; then 6 pushes out 9, and 4 pushes out 8.
    const float distances[10] = {5, 3, 9, 1, 7, 2, 8, 0.5f, 6, 4};
    for (float d : distances)
    {
        // Start point, then end point. The distance doubles as the x coordinate, which shows below
        // that a segment moved together with its distance while sorting.
        const float segment[6] = {d, 0, 0, d, 0, 1};
        boundary.InsertSegment(d, segment, 1);
    }
    ASSERT_EQ(8, boundary.GetSegmentCount());
    const float expected[8] = {0.5f, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(expected[i], boundary.GetSegment(i).distanceSqr);
        EXPECT_EQ(expected[i], boundary.GetSegment(i).start[0]);
    }
}

TEST(NavAgentBoundary, RefreshCollectsWallsWithinRange)
{
    // A 3 x 3 room: four walls at 1.5 from the centre, eight at about 1.58.
    Json room = Json::array();
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
            room.push_back(Square(float(x), float(z), 1));
    TestNavMesh mesh(Soup(3, 3, room));
    NavAgentBoundary boundary;
    const float centre[3] = {1.5f, 0, 1.5f};
    // All twelve outer edges are within range 2, but only eight fit: the four at distance 1.5 and
    // four of the others.
    boundary.Refresh(mesh.PolygonAt(1.5f, 0, 1.5f), centre, 2, &mesh.Query(), &mesh.filter);
    ASSERT_EQ(8, boundary.GetSegmentCount());
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // Squared distances: 1.5 x 1.5 = 2.25 for the middle edges, and 0.5 x 0.5 + 1.5 x 1.5 =
        // 2.5 for those beside a room corner.
        EXPECT_FLOAT_EQ(i < 4 ? 2.25f : 2.5f, boundary.GetSegment(i).distanceSqr);
        EXPECT_EQ(1, boundary.GetSegment(i).meshEdge);
    }
    EXPECT_FLOAT_EQ(1.5f, boundary.GetCentre()[0]);

    // An excluded polygon's portal is a wall, but not a mesh edge.
    Json corridor = Json::array({Square(0, 0, 1), Square(1, 0, 1), Square(2, 0, 1)});
    // Only the third square gets the flag that the filter below excludes.
    corridor[2]["flags"] = 2;
    TestNavMesh blocked(Soup(3, 1, corridor));
    NavAreaFilter filter;
    filter.SetExcludeMask(2);
    const float middle[3] = {1.5f, 0, 0.5f};
    // The middle cell's sides are 0.5 away. The first cell's walls come no nearer than about 0.71,
    // so 0.6 leaves them out, and the side at x 1 is open. The eight segments from the room are
    // replaced, not added to.
    boundary.Refresh(blocked.PolygonAt(1.5f, 0, 0.5f), middle, 0.6f, &blocked.Query(), &filter);
    ASSERT_EQ(3, boundary.GetSegmentCount());
    // All three segments are equally far away, so the portal is searched for instead of being
    // expected at a fixed index.
    int portals = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (boundary.GetSegment(i).meshEdge == 0)
        {
            ++portals;
            EXPECT_FLOAT_EQ(2, boundary.GetSegment(i).start[0]);
            EXPECT_FLOAT_EQ(2, boundary.GetSegment(i).end[0]);
        }
    }
    EXPECT_EQ(1, portals);

    // Reference 0 means no polygon: the three segments are cleared and the centre goes back to its
    // unset value, although a valid point is passed.
    boundary.Refresh(0, middle, 1, &blocked.Query(), &filter);
    EXPECT_EQ(0, boundary.GetSegmentCount());
    EXPECT_EQ(FLT_MAX, boundary.GetCentre()[0]);
}
