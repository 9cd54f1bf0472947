// The agent component: defaults and clamps, joining and leaving the crowd,
// destinations, braking, turning and its transform writes.

#include "NavMeshEngineTestContext.h"

#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <limits>

using GameObjectTestContext::Add;
using GameObjectTestContext::NewGameObject;
using GameObjectTestContext::TransformOf;

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kPi = 3.14159265f;

// No mesh is loaded by the set-up, so an agent made right away stays out of the crowd. A test that
// wants a slot loads settings first, through PlayOnFloor or its own mesh, and adds the agent
// afterwards.
class NavMeshAgentTest : public NavMeshEngineTest
{
protected:
    void SetUp() override
    {
        NavMeshEngineTest::SetUp();
        StartFrameClock();
        InstallLayers();
    }

    // A 10 x 10 floor in the crowd, playing.
    void PlayOnFloor()
    {
        LoadSettings(&NewNavMesh(Soup(10, 10, Json::array({Square(0, 0, 10)}))));
        SetIsPlaying(true);
    }

    // The position is written before the component is added, because adding it is what tries to
    // place the agent, at the point where the transform stands then.
    NavMeshAgent& NewAgent(float x, float z, const char* name = "agent")
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        TransformOf(gameObject).SetPosition(Vector3f(x, 0, z));
        return static_cast<NavMeshAgent&>(Add(gameObject, ClassID::NavMeshAgent));
    }

    Transform& TransformOfAgent(NavMeshAgent& agent) { return *agent.GetGameObjectPtr()->GetTransformComponent(); }
    // The slot is looked up through the handle and dereferenced unchecked, so the agent must be in
    // the crowd; a handle of -1 stands for no slot. Tests in which joining could fail assert the
    // handle first.
    const NavCrowdAgent& SlotOf(const NavMeshAgent& agent) { return *Manager().GetCrowd()->AgentAt(agent.GetCrowdHandle()); }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            StepFrame();
    }
};
} // namespace

TEST_F(NavMeshAgentTest, AResetAgentHasTheDefaults)
{
    NavMeshAgent& agent = NewAgent(1, 1);
    agent.Reset();
    EXPECT_EQ(0.5f, agent.GetRadius());
    EXPECT_EQ(2.0f, agent.GetHeight());
    EXPECT_EQ(0.0f, agent.GetBaseOffset());
    EXPECT_EQ(3.5f, agent.GetSpeed());
    EXPECT_EQ(120.0f, agent.GetAngularSpeed());
    EXPECT_EQ(8.0f, agent.GetAcceleration());
    EXPECT_EQ(0.0f, agent.GetStoppingDistance());
    EXPECT_EQ(4, agent.GetObstacleAvoidanceType());
    EXPECT_EQ(0xFFFFFFFFu, agent.GetWalkableMask());
    EXPECT_TRUE(agent.GetAutoTraverseOffMeshLink());
    EXPECT_TRUE(agent.GetAutoRepath());
    EXPECT_TRUE(agent.GetUpdatePosition());
    EXPECT_TRUE(agent.GetUpdateRotation());
    // No mesh was loaded, so the agent never joined and its handle still has the value for no
    // slot.
    EXPECT_EQ(-1, agent.GetCrowdHandle());
}

TEST_F(NavMeshAgentTest, ConsistencyClampsWhatTheCrowdCannotTake)
{
    // Radius and height have to stay positive and end at 0.00001, whether given as 0 or -2. Speed,
    // acceleration and angular speed may be zero, so negatives end there. The avoidance type is
    // held to 0..7: 9 becomes 7 and -1 becomes 0.
    NavMeshAgent& agent = NewAgent(1, 1);
    agent.SetRadius(0);
    agent.SetHeight(-2);
    agent.SetSpeed(-1);
    agent.SetAcceleration(-3);
    agent.SetAngularSpeed(-4);
    agent.SetObstacleAvoidanceType(9);
    EXPECT_EQ(0.00001f, agent.GetRadius());
    EXPECT_EQ(0.00001f, agent.GetHeight());
    EXPECT_EQ(0.0f, agent.GetSpeed());
    EXPECT_EQ(0.0f, agent.GetAcceleration());
    EXPECT_EQ(0.0f, agent.GetAngularSpeed());
    EXPECT_EQ(7, agent.GetObstacleAvoidanceType());
    agent.SetObstacleAvoidanceType(-1);
    EXPECT_EQ(0, agent.GetObstacleAvoidanceType());
}

TEST_F(NavMeshAgentTest, JoiningNeedsAMeshAndAPointNearIt)
{
    SetIsPlaying(true);
    {
        // Both refusals leave the handle at -1, so the log text is what tells a missing mesh from
        // a point too far away. Each has its own capture, which keeps the messages apart.
        LogCapture log;
        NavMeshAgent& agent = NewAgent(1, 1);
        EXPECT_EQ(-1, agent.GetCrowdHandle());
        EXPECT_TRUE(log.Contains("Failed to create agent because there is no valid NavMesh"));
    }
    PlayOnFloor();
    {
        LogCapture log;
        // The floor ends at 10 on both axes, so this point lies 40 units outside it in x and in z.
        NavMeshAgent& far = NewAgent(50, 50, "far");
        EXPECT_EQ(-1, far.GetCrowdHandle());
        EXPECT_TRUE(log.Contains("Failed to create agent because it is not close enough to the NavMesh"));
    }
    NavMeshAgent& near = NewAgent(2, 3, "near");
    ASSERT_GE(near.GetCrowdHandle(), 0);
    // No destination was set: a fresh agent's destination is the point at which it was placed.
    EXPECT_EQ(Vector3f(2, 0, 3), near.GetDestination());
    // The slot points back at its component, which is how an owner can be found from the crowd's
    // side.
    EXPECT_EQ(&near, SlotOf(near).settings.owner);
    near.SetEnabled(false);
    EXPECT_EQ(-1, near.GetCrowdHandle());
    // A count of zero also shows that the agent refused at the start did not slip into the crowd
    // when the floor was loaded later.
    EXPECT_EQ(0, ActiveAgentCount());
}

TEST_F(NavMeshAgentTest, OperationsThatNeedTheCrowdNameThemselves)
{
    // With no mesh loaded the agent has no slot, so each call below takes its refusing branch and
    // returns its fallback: false, infinity for the distance, or 0 for the cost.
    NavMeshAgent& agent = NewAgent(1, 1);
    LogCapture log;
    EXPECT_FALSE(agent.SetDestination(Vector3f(2, 0, 2)));
    EXPECT_EQ(kInfinity, agent.GetRemainingDistance());
    agent.ResetPath();
    agent.Stop(false);
    agent.Resume();
    agent.CompleteOffMeshLink();
    EXPECT_EQ(0.0f, agent.GetLayerCost(0));
    agent.SetLayerCost(0, 2);
    NavMeshHit hit;
    NavMeshPath path;
    EXPECT_FALSE(agent.SamplePathPosition(~0u, 1, hit));
    EXPECT_FALSE(agent.Raycast(Vector3f(2, 0, 2), hit));
    EXPECT_FALSE(agent.FindClosestEdge(hit));
    EXPECT_FALSE(agent.CalculatePathInternal(Vector3f(2, 0, 2), path));
    agent.Move(Vector3f(1, 0, 0));
    // Two messages carry another name than the method called here: FindClosestEdge reports
    // DistanceToEdge and CalculatePathInternal reports CalculatePolygonPath. The search includes
    // the quotes around the name, so a name cannot match as part of a longer one, and a count of
    // exactly one rules out double logging.
    const char* const names[] = {"SetDestination", "GetRemainingDistance", "ResetPath", "Stop", "Resume",
                                 "CompleteOffMeshLink", "GetLayerCost", "SetLayerCost", "SamplePathPosition",
                                 "Raycast", "DistanceToEdge", "CalculatePolygonPath", "Move"};
    for (const char* name : names)
        EXPECT_EQ(1u, log.CountContaining(std::string("\"") + name +
                                          "\" can only be called on an active agent that has been placed on a NavMesh."))
            << name;
    // Getters without a slot.
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(2, agent.GetPathStatus());
    EXPECT_EQ(Vector3f(0, 0, 0), agent.GetVelocity());
    // Without a slot, the next position and the path's end both fall back to the transform's
    // position.
    EXPECT_EQ(Vector3f(1, 0, 1), agent.GetNextPosition());
    EXPECT_EQ(Vector3f(1, 0, 1), agent.GetPathEndPosition());
    // These give their values without a word.
    const size_t logged = log.Count();
    // Stale values are put in first, so that the checks show CopyPathTo overwriting the caller's
    // path rather than leaving it as it was.
    path.polygonCount = 5;
    path.status = 0;
    agent.CopyPathTo(path);
    EXPECT_EQ(0, path.polygonCount);
    EXPECT_EQ(kNavMeshPathInvalid, path.status);
    EXPECT_FALSE(agent.SetPath(path));
    EXPECT_EQ(logged, log.Count());
}

TEST_F(NavMeshAgentTest, TheCrowdRadiusFollowsTheWidestHorizontalScale)
{
    PlayOnFloor();
    Orrex::GameObject& gameObject = NewGameObject("scaled");
    TransformOf(gameObject).SetPosition(Vector3f(5, 0, 5));
    // The radius takes the larger magnitude of the x and z scales, here max(2, 3) = 3, so the
    // default 0.5 becomes 1.5. The minus sign has no effect, and neither does y.
    TransformOf(gameObject).SetLocalScale(Vector3f(2, 1, -3));
    NavMeshAgent& agent = static_cast<NavMeshAgent&>(Add(gameObject, ClassID::NavMeshAgent));
    ASSERT_GE(agent.GetCrowdHandle(), 0);
    EXPECT_FLOAT_EQ(1.5f, SlotOf(agent).settings.radius);
    EXPECT_FLOAT_EQ(2.0f, SlotOf(agent).settings.height);
    // The flags are compared as a whole, so a flag too many fails the test just as a missing one
    // does.
    const uint8_t flags = kNavCrowdSeparation | kNavCrowdVisibilityShortcuts | kNavCrowdTopologyReplan |
                          kNavCrowdAvoidance | kNavCrowdTraverseOffMesh;
    EXPECT_EQ(flags, SlotOf(agent).settings.updateFlags);
    // A scale change reaches the slot through the transform's message.
    TransformOf(gameObject).SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(0.5f, SlotOf(agent).settings.radius);
}

TEST_F(NavMeshAgentTest, AnAgentWalksToItsDestinationAndStops)
{
    PlayOnFloor();
    NavMeshAgent& agent = NewAgent(1, 1);
    ASSERT_TRUE(agent.SetDestination(Vector3f(8, 0, 1)));
    EXPECT_EQ(Vector3f(8, 0, 1), agent.GetDestination());
    Frames(1);
    EXPECT_TRUE(agent.HasPath());
    // The route is one straight leg, so the remaining distance equals the straight line to the
    // goal. It is measured from the slot's position, not from the transform's.
    EXPECT_FLOAT_EQ(Magnitude(Vector3f(8, 0, 1) - Vector3f(SlotOf(agent).position)), agent.GetRemainingDistance());
    // The way is 7 units at a top speed of 3.5, so these frames have to span more than two seconds
    // of game time. Shorter frames would need a higher count.
    Frames(120);
    const Vector3f position = TransformOfAgent(agent).GetPosition();
    EXPECT_NEAR(8.0f, position.x, 0.05f);
    EXPECT_NEAR(1.0f, position.z, 0.05f);
    EXPECT_NEAR(0.0f, Magnitude(agent.GetVelocity()), 0.01f);
    // Heading east: yaw 90 degrees.
    EXPECT_NEAR(kPi / 2, agent.GetHeading(), 0.01f);
}

TEST_F(NavMeshAgentTest, TheVelocityIsWhatTheCrowdMeasuredInItsLatestUpdate)
{
    PlayOnFloor();
    NavMeshAgent& agent = NewAgent(1, 1);
    ASSERT_TRUE(agent.SetDestination(Vector3f(8, 0, 1)));
    // Setting a destination moves nothing by itself; the velocity stays zero until the crowd has
    // been updated.
    EXPECT_EQ(Vector3f(0, 0, 0), agent.GetVelocity());
    // Without this flag the loop would also pass for an agent that stands still, since zero equals
    // zero in each frame.
    bool moved = false;
    for (int frame = 0; frame < 30; ++frame)
    {
        Frames(1);
        SCOPED_TRACE(frame);
        EXPECT_EQ(Vector3f(SlotOf(agent).measuredVelocity), agent.GetVelocity());
        moved = moved || agent.GetVelocity().x > 0.1f;
    }
    EXPECT_TRUE(moved);
    // A written velocity is the crowd's to integrate: the reading changes with the next update.
    const Vector3f before = agent.GetVelocity();
    // The new velocity points along z, across the eastward walk, so the next measured value cannot
    // match the old reading by chance.
    agent.SetVelocity(Vector3f(0, 0, 2));
    EXPECT_EQ(before, agent.GetVelocity());
    Frames(1);
    EXPECT_EQ(Vector3f(SlotOf(agent).measuredVelocity), agent.GetVelocity());
    EXPECT_NE(before, agent.GetVelocity());
    // Detached, then placed again: zero until the crowd has moved it.
    agent.SetEnabled(false);
    EXPECT_EQ(Vector3f(0, 0, 0), agent.GetVelocity());
    agent.SetEnabled(true);
    ASSERT_GE(agent.GetCrowdHandle(), 0);
    EXPECT_EQ(Vector3f(0, 0, 0), agent.GetVelocity());
}

TEST_F(NavMeshAgentTest, BrakingDropsThePathAndTheStoredDestinationRemains)
{
    PlayOnFloor();
    NavMeshAgent& agent = NewAgent(1, 1);
    agent.SetStoppingDistance(3);
    ASSERT_TRUE(agent.SetDestination(Vector3f(8, 0, 1)));
    Frames(90);
    EXPECT_FALSE(agent.HasPath());
    // The agent comes within its stopping distance at x = 8 - 3 = 5. Slowing from 3.5 at an
    // acceleration of 8 takes about 3.5 * 3.5 / 16 = 0.77 units more, so 6.5 leaves some room and
    // still catches an agent that walks on to the goal.
    EXPECT_LT(TransformOfAgent(agent).GetPosition().x, 6.5f);
    EXPECT_EQ(Vector3f(8, 0, 1), agent.GetDestination());
}

TEST_F(NavMeshAgentTest, TurnsTakeTheShortWayAndSlowMovesKeepTheHeading)
{
    PlayOnFloor();
    NavMeshAgent& agent = NewAgent(5, 5);
    // The angular speed is in degrees per second. One degree is far less than the turn needed, so
    // the update below uses up its whole allowance and the sign of the heading shows which way it
    // turned.
    agent.SetAngularSpeed(1);
    NavCrowd& crowd = *Manager().GetCrowd();
    // Heading 0; the velocity points 190 degrees to the left.
    const float angle = DegreesToRadians(190);
    // A turn of 190 degrees one way is 170 the other way. Here sin is about -0.17 and cos about
    // -0.98, so the short way leads to negative headings and one second of turning ends at -1
    // degree.
    const float velocity[3] = {std::sin(angle), 0, std::cos(angle)};
    crowd.SetAgentVelocity(agent.GetCrowdHandle(), velocity);
    crowd.AgentAt(agent.GetCrowdHandle())->velocity[0] = velocity[0];
    crowd.AgentAt(agent.GetCrowdHandle())->velocity[2] = velocity[2];
    // No frame is stepped: the update is called directly with a delta of one second and works on
    // the velocity written into the slot above. A frame would let the crowd change that velocity
    // first.
    agent.UpdateFromCrowd(1.0f);
    EXPECT_NEAR(-DegreesToRadians(1), agent.GetHeading(), 1e-5f);

    // Below the speed threshold: the heading stays, the rotation is still
    // written (the tilt is gone).
    TransformOfAgent(agent).SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.5f, 0)));
    // The speed is about 0.014, too slow to steer by. The rotation write above dropped the agent's
    // known heading, so the 0.5 expected below is the yaw read back from the transform.
    crowd.AgentAt(agent.GetCrowdHandle())->velocity[0] = 0.01f;
    crowd.AgentAt(agent.GetCrowdHandle())->velocity[2] = 0.01f;
    agent.UpdateFromCrowd(1.0f);
    EXPECT_NEAR(0.5f, agent.GetHeading(), 1e-5f);
    const Vector3f euler = QuaternionToEuler(TransformOfAgent(agent).GetRotation());
    // A pitch of zero can come back as a hair under a full turn. Adding 0.001 before wrapping and
    // taking it off afterwards brings both that and a tiny negative value close to 0; a plain fmod
    // would leave the first near two pi.
    EXPECT_NEAR(0.0f, std::fmod(euler.x + 0.001f, kPi * 2) - 0.001f, 1e-4f);
    EXPECT_NEAR(0.5f, euler.y, 1e-4f);
}

TEST_F(NavMeshAgentTest, OnlyForeignTransformWritesReachTheHandler)
{
    PlayOnFloor();
    NavMeshAgent& agent = NewAgent(5, 5);
    Frames(1);
    // The agent's own rotation write left its heading read.
    EXPECT_NE(kInfinity, agent.GetHeading());
    TransformOfAgent(agent).SetRotation(EulerToQuaternion(Vector3f(0, 1, 0)));
    // Infinity marks a heading that is no longer known and has to be read from the transform again
    // at the next update.
    EXPECT_EQ(kInfinity, agent.GetHeading());
    TransformOfAgent(agent).SetPosition(Vector3f(3, 0, 4));
    // A position written from outside carries the slot along at once, with no frame in between.
    EXPECT_EQ(Vector3f(3, 0, 4), Vector3f(SlotOf(agent).position));
}

TEST_F(NavMeshAgentTest, StopWithUpdatesHaltsUntilResume)
{
    PlayOnFloor();
    NavMeshAgent& agent = NewAgent(1, 1);
    ASSERT_TRUE(agent.SetDestination(Vector3f(8, 0, 1)));
    Frames(10);
    // Passing true zeroes the slot's velocity immediately and switches off both transform updates;
    // Resume switches both on again.
    agent.Stop(true);
    EXPECT_TRUE(agent.IsStopped());
    EXPECT_EQ(Vector3f(0, 0, 0), Vector3f(SlotOf(agent).velocity));
    EXPECT_FALSE(agent.GetUpdatePosition());
    EXPECT_FALSE(agent.GetUpdateRotation());
    const Vector3f held = TransformOfAgent(agent).GetPosition();
    Frames(10);
    EXPECT_EQ(held, TransformOfAgent(agent).GetPosition());
    agent.Resume();
    EXPECT_FALSE(agent.IsStopped());
    EXPECT_TRUE(agent.GetUpdatePosition());
    EXPECT_TRUE(agent.GetUpdateRotation());
    Frames(10);
    // No new destination is given after Resume, so getting past the held point shows that the walk
    // toward the old one goes on.
    EXPECT_GT(TransformOfAgent(agent).GetPosition().x, held.x);
}

TEST_F(NavMeshAgentTest, TheBaseOffsetLiftsTheTransformThroughItsParent)
{
    PlayOnFloor();
    Orrex::GameObject& parent = NewGameObject("parent");
    TransformOf(parent).SetLocalScale(Vector3f(1, 2, 1));
    // A turn about y leaves vertical lengths alone, so only the parent's y scale enters into the
    // lift.
    TransformOf(parent).SetRotation(EulerToQuaternion(Vector3f(0, 1.0f, 0)));
    Orrex::GameObject& child = GameObjectTestContext::NewChild("agent", parent);
    // The child takes the parent's scale: world y scale 2.
    TransformOf(child).SetLocalScale(Vector3f(1, 1, 1));
    TransformOf(child).SetPosition(Vector3f(4, 1, 4));
    NavMeshAgent& agent = static_cast<NavMeshAgent&>(Add(child, ClassID::NavMeshAgent));
    // The offset changes after the agent was added, so the same position is written once more
    // below; that write gives the slot a foot worked out with the new offset.
    agent.SetBaseOffset(0.5f);
    // The foot lies 0.5 local units (1 world unit) below the origin.
    TransformOf(child).SetPosition(Vector3f(4, 1, 4));
    ASSERT_GE(agent.GetCrowdHandle(), 0);
    EXPECT_NEAR(0.0f, SlotOf(agent).position[1], 1e-4f);
    Frames(1);
    // The frame goes the opposite way, from slot to transform: 0 + 0.5 * 2 = 1, the height that
    // was written above.
    EXPECT_NEAR(1.0f, TransformOfAgent(agent).GetPosition().y, 1e-4f);
}

TEST_F(NavMeshAgentTest, LaterJoinersGetTheLayersCosts)
{
    PlayOnFloor();
    // This cost is set before the agent exists and has to be picked up on joining. The 9 set
    // further down tests the other route, a change pushed to an agent already in the crowd.
    m_Layers->SetLayerCost(4, 6.0f);
    NavMeshAgent& agent = NewAgent(1, 1);
    EXPECT_EQ(6.0f, agent.GetLayerCost(4));
    EXPECT_EQ(2.0f, agent.GetLayerCost(2));
    m_Layers->SetLayerCost(4, 9.0f);
    EXPECT_EQ(9.0f, agent.GetLayerCost(4));
    LogCapture log;
    // Layers 0 to 31 fit the 32-bit walkable mask, so 32 is the first index outside. It is
    // answered with 0 and a message.
    EXPECT_EQ(0.0f, agent.GetLayerCost(32));
    EXPECT_TRUE(log.Contains("Index out of bounds"));
}

TEST_F(NavMeshAgentTest, ARebuildDetachesTheAgentsAndTheirHandles)
{
    PlayOnFloor();
    NavMeshAgent& a = NewAgent(1, 1, "a");
    NavMeshAgent& b = NewAgent(5, 5, "b");
    ASSERT_GE(b.GetCrowdHandle(), 0);
    // The new mesh has the same shape as the old one, yet the agents keep nothing: loading it
    // rebuilds the crowd, and each component has to give up its handle.
    LoadSettings(&NewNavMesh(Soup(10, 10, Json::array({Square(0, 0, 10)}))));
    EXPECT_EQ(-1, a.GetCrowdHandle());
    EXPECT_EQ(-1, b.GetCrowdHandle());
    EXPECT_EQ(0, ActiveAgentCount());
    Frames(2); // nothing reads a stale slot
}

namespace
{
// A snake of unit squares: east along z = 0, up at x = 2, west along z = 2,
// up at x = 0, east along z = 4. Its path turns four times.
Json SnakeSoup()
{
    Json polygons = Json::array();
    // The cells stand in walking order, and each shares an edge with the next. The rows at z = 1
    // and z = 3 have a single square each, so there is just one way through.
    const int cells[][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {2, 4}};
    for (const auto& cell : cells)
        polygons.push_back(Square(float(cell[0]), float(cell[1]), 1));
    // The cells reach x = 2 and z = 4 and are one unit wide, which gives a 3 by 5 area.
    return Soup(3, 5, polygons);
}
} // namespace

TEST_F(NavMeshAgentTest, TheResetHookSizesTheAgentFromTheLocalBounds)
{
    PlayOnFloor();
    Mesh* cube = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(cube);
    // The box is given as centre and half-size. The expected radius of 1.5 is the larger of the
    // two horizontal half-sizes, 0.5 and 1.5.
    cube->SetBounds(AABB(Vector3f(0.25f, 1, 0), Vector3f(0.5f, 1, 1.5f)));
    Orrex::GameObject& gameObject = NewGameObject("cube");
    TransformOf(gameObject).SetPosition(Vector3f(5, 0, 2));
    Add(gameObject, ClassID::MeshRenderer);
    // The filter gets its mesh before the agent is added, because adding the agent is what sizes
    // it from the bounds.
    static_cast<MeshFilter&>(Add(gameObject, ClassID::MeshFilter)).SetSharedMesh(cube);
    NavMeshAgent& agent = static_cast<NavMeshAgent&>(Add(gameObject, ClassID::NavMeshAgent));
    EXPECT_FLOAT_EQ(1.5f, agent.GetRadius());
    EXPECT_FLOAT_EQ(4.0f, agent.GetHeight());
    EXPECT_FLOAT_EQ(2.0f, agent.GetBaseOffset());
    ASSERT_GE(agent.GetCrowdHandle(), 0);
    EXPECT_FLOAT_EQ(1.5f, SlotOf(agent).settings.radius) << "through the setters";

    NavMeshAgent& plain = NewAgent(2, 2, "plain");
    plain.SetRadius(3);
    plain.SetBaseOffset(1);
    // This object has no mesh to measure, so the hook puts back the defaults and discards the 3
    // and the 1 set before.
    plain.ResetHook();
    EXPECT_EQ(0.5f, plain.GetRadius());
    EXPECT_EQ(2.0f, plain.GetHeight());
    EXPECT_EQ(0.0f, plain.GetBaseOffset());
}

TEST_F(NavMeshAgentTest, TheRemainingDistanceIsInfiniteWhileTheEndIsBeyondTheCorners)
{
    LoadSettings(&NewNavMesh(SnakeSoup()));
    SetIsPlaying(true);
    NavMeshAgent& agent = NewAgent(0.5f, 0.5f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(2.5f, 0, 4.5f)));
    Frames(1);
    ASSERT_TRUE(agent.HasPath());
    // Turns at (2, 1), (2, 2), (1, 3): the end is not among them.
    const NavCrowdAgent& slot = SlotOf(agent);
    // The slot knows just the next three corners and the snake turns four times, so the end is out
    // of sight and the length of the way cannot be summed.
    ASSERT_EQ(3, slot.cornerCount);
    // Bit 2 in a corner's flags marks the end of the path; the last corner known here does not
    // carry it.
    EXPECT_EQ(0, slot.cornerFlags[2] & 2);
    EXPECT_EQ(kInfinity, agent.GetRemainingDistance());
    // Past the first turn the end comes into the corners.
    float remaining = kInfinity;
    // The loop ends at the first finite distance. The limit of 300 frames makes a path whose end
    // never shows fail at the assertion below instead of looping forever.
    for (int frame = 0; frame < 300 && remaining == kInfinity; ++frame)
    {
        StepFrame();
        remaining = agent.GetRemainingDistance();
    }
    ASSERT_NE(kInfinity, remaining);
    EXPECT_GT(TransformOfAgent(agent).GetPosition().z, 1.0f);
    // A way along corners cannot be shorter than the straight line to the goal; 1e-4 allows for
    // rounding.
    EXPECT_GE(remaining + 1e-4f, Magnitude(Vector3f(2.5f, 0, 4.5f) - Vector3f(SlotOf(agent).position)));
}

TEST_F(NavMeshAgentTest, SamplingThePathWalksItsCorners)
{
    LoadSettings(&NewNavMesh(SnakeSoup()));
    SetIsPlaying(true);
    NavMeshAgent& agent = NewAgent(0.5f, 0.5f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(2.5f, 0, 4.5f)));
    Frames(1);
    const Vector3f at(SlotOf(agent).position);
    NavMeshHit hit;
    // False means that nothing blocked the way. Even a length of zero fills in the hit, with the
    // agent's own position and the mask of the ground there.
    EXPECT_FALSE(agent.SamplePathPosition(~0u, 0, hit));
    EXPECT_EQ(at, hit.position);
    EXPECT_EQ(0.0f, hit.distance);
    EXPECT_EQ(0, hit.hit);
    EXPECT_EQ(1, hit.mask);

    // One unit along: still on the first leg, toward the corner at (2, 1).
    EXPECT_FALSE(agent.SamplePathPosition(~0u, 1, hit));
    // The length is measured from the corridor's position. The first leg is straight, so one unit
    // along the path is also one unit as the crow flies.
    EXPECT_NEAR(1.0f, Magnitude(hit.position - Vector3f(SlotOf(agent).corridor.GetPosition())), 1e-4f);
    EXPECT_EQ(1.0f, hit.distance);
    EXPECT_EQ(0, hit.hit);

    // A mask that no polygon has blocks at once.
    EXPECT_TRUE(agent.SamplePathPosition(0x4, 10, hit));
    // The way is blocked before the first step, so the hit lies at the start although ten units
    // were asked for.
    EXPECT_EQ(Vector3f(SlotOf(agent).corridor.GetPosition()), hit.position);
    EXPECT_EQ(1, hit.hit);
}

TEST_F(NavMeshAgentTest, ScriptPathsAreFollowedAndCopiedBack)
{
    LoadSettings(&NewNavMesh(SnakeSoup()));
    SetIsPlaying(true);
    NavMeshAgent& agent = NewAgent(0.5f, 0.5f);
    NavMeshPath path;
    ASSERT_TRUE(agent.CalculatePathInternal(Vector3f(0.5f, 0, 2.5f), path));
    // Seven squares lead there: three along z = 0, the one at (2, 1), and three back along z = 2.
    EXPECT_EQ(7, path.polygonCount);
    EXPECT_EQ(kNavMeshPathComplete, path.status);
    ASSERT_TRUE(agent.SetPath(path));
    EXPECT_TRUE(agent.HasPath());
    NavMeshPath copy;
    agent.CopyPathTo(copy);
    EXPECT_EQ(path.polygonCount, copy.polygonCount);
    // Only the first polygonCount entries belong to a path, so the comparison stops there.
    EXPECT_TRUE(std::equal(path.polygons, path.polygons + path.polygonCount, copy.polygons));
    EXPECT_EQ(path.target, copy.target);
    EXPECT_EQ(kNavMeshPathComplete, copy.status);
    Frames(150);
    EXPECT_NEAR(0.5f, TransformOfAgent(agent).GetPosition().x, 0.05f);
    EXPECT_NEAR(2.5f, TransformOfAgent(agent).GetPosition().z, 0.05f);

    // An invalid path only resets.
    ASSERT_TRUE(agent.SetDestination(Vector3f(2.5f, 0, 4.5f)));
    Frames(1);
    NavMeshPath invalid;
    // An agent with a slot accepts an unfilled path and returns true, while one without a slot
    // returns false.
    EXPECT_TRUE(agent.SetPath(invalid));
    EXPECT_FALSE(agent.HasPath());
    // After the reset the corridor is down to the single polygon the agent stands on.
    EXPECT_EQ(1, SlotOf(agent).corridor.GetCount());
}

TEST_F(NavMeshAgentTest, RaysAndEdgesStartFromTheCorridorPosition)
{
    PlayOnFloor();
    NavMeshAgent& agent = NewAgent(5, 9.25f);
    NavMeshHit hit;
    EXPECT_TRUE(agent.FindClosestEdge(hit));
    // The rim at z = 10 is 10 - 9.25 = 0.75 away, far nearer than the sides at x = 0 and x = 10.
    EXPECT_NEAR(0.75f, hit.distance, 1e-4f);
    EXPECT_NEAR(10.0f, hit.position.z, 1e-4f);
    EXPECT_TRUE(agent.Raycast(Vector3f(5, 0, 20), hit));
    EXPECT_NEAR(10.0f, hit.position.z, 1e-4f);
    // The target lies on the floor with nothing between, so the ray reports no hit and gives the
    // target itself as the position.
    EXPECT_FALSE(agent.Raycast(Vector3f(1, 0, 1), hit));
    EXPECT_EQ(Vector3f(1, 0, 1), hit.position);
}

TEST_F(NavMeshAgentTest, MovingAndPositionUpdates)
{
    PlayOnFloor();
    NavMeshAgent& agent = NewAgent(5, 5);
    // Move takes an offset, not a target: (5, 0, 5) plus (1, 0, 0.5) is (6, 0, 5.5). Slot and
    // transform both follow at once, without a frame.
    agent.Move(Vector3f(1, 0, 0.5f));
    EXPECT_EQ(Vector3f(6, 0, 5.5f), Vector3f(SlotOf(agent).position));
    EXPECT_EQ(Vector3f(6, 0, 5.5f), TransformOfAgent(agent).GetPosition());
    // Off the mesh the move stops at the rim.
    agent.Move(Vector3f(10, 0, 0));
    EXPECT_NEAR(10.0f, SlotOf(agent).position[0], 1e-4f);

    // With position updates off the transform stays while the slot walks;
    // turning them on warps the slot back to the transform.
    agent.SetUpdatePosition(false);
    const Vector3f held = TransformOfAgent(agent).GetPosition();
    ASSERT_TRUE(agent.SetDestination(Vector3f(2, 0, 2)));
    Frames(20);
    EXPECT_EQ(held, TransformOfAgent(agent).GetPosition());
    EXPECT_LT(SlotOf(agent).position[0], held.x - 1.0f);
    EXPECT_LT(agent.GetNextPosition().x, held.x - 1.0f);
    agent.SetUpdatePosition(true);
    // The distance the slot walked is thrown away; the transform's position wins.
    EXPECT_EQ(held, Vector3f(SlotOf(agent).position));

    agent.SetBaseOffset(0.5f);
    // The position given here is the transform's, offset included, so the slot lands at height 0.5
    // - 0.5 = 0.
    agent.SetNextPosition(Vector3f(3, 0.5f, 3));
    EXPECT_EQ(Vector3f(3, 0, 3), Vector3f(SlotOf(agent).position));
}

TEST_F(NavMeshAgentTest, APartialStaleNearPathIsPlannedAgain)
{
    struct Case
    {
        const char* name;
        bool autoRepath;
        bool openTheLink;
        bool crosses;
    };
    const Case cases[] = {
        {"opened: stale, planned again", true, true, true},
        {"still closed: not stale, stays", true, false, false},
        {"no auto repath: stays", false, true, false},
    };
    // Crossing takes both an opened link and auto repath; the second and third cases each leave
    // one of them out.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The squares end at x = 1 and begin again at x = 3, and the link is the only way across.
        // While it is closed, a path to the far square can only be partial.
        NavMesh& mesh = NewNavMesh(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}),
                                        Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f})})));
        LoadSettings(&mesh);
        SetIsPlaying(true);
        // The probe is built from the same soup just to learn the link's reference, which the
        // settings need for switching it.
        TestNavMesh probe(BuildBlob(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}),
                                         Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f})}))));
        const NavPolygonRef link = probe.OffMeshConnections().at(0);
        NavMeshSettings& settings = *GetNavMeshSettingsPtr();
        settings.SetOffMeshConnectionActivated(link, false);

        NavMeshAgent& agent = NewAgent(0.2f, 0.5f, c.name);
        agent.SetAutoRepath(c.autoRepath);
        ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 0.5f)));
        Frames(30);
        ASSERT_EQ(1, agent.GetPathStatus()) << "partial";
        // The agent has to be near the end of its partial path before the link changes, so that
        // the frames after it test a path that has almost run out.
        ASSERT_LE(agent.GetRemainingDistance(), 0.5f);
        if (c.openTheLink)
            settings.SetOffMeshConnectionActivated(link, true);
        // No new destination is set here, so an agent that crosses must have planned again by
        // itself.
        Frames(60);
        EXPECT_EQ(c.crosses, TransformOfAgent(agent).GetPosition().x > 3.0f) << TransformOfAgent(agent).GetPosition().x;
        // The agent leaves and the manager drops the mesh before the next case brings in its own.
        agent.SetEnabled(false);
        Manager().SetNavMesh(nullptr, nullptr);
    }
}
