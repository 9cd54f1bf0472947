// A kit scene stepped with real Bullet: parameters, contact and trigger
// reports by actor group, collision groups and ignored pairs, material
// combining, sleep, kinematic moves, refusals, bounds and the mass frame.
#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitHeightField.h"
#include "Platform/physicskit/PhysicsKitMaterial.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Platform/physicskit/Support/PhysicsKitTestValues.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Seconds per step. The tests count in it: 5 steps are 0.1 s of sliding, and the 0.4 s wait before
// sleep is 20 steps.
const float kStep = 0.02f;

// Listens to contacts and triggers at once. Flags are merged with OR, so several pairs in one step
// add up. Step clears both flag fields but not lastPair, so a test that reads lastPair has to
// reset it first.
struct RecordingReports : PhysicsKitContactReport, PhysicsKitTriggerReport
{
    void onContactNotify(PhysicsKitContactPair& pair, uint32_t events) override
    {
        contactEvents |= events;
        // Each notification overwrites the one before, so with several pairs in a step only the
        // last remains. It is copied so that it can be read after the callback has returned.
        lastPair = pair;
    }
    void onTrigger(PhysicsKitShape&, PhysicsKitShape&, int status) override { triggerStatus |= status; }
    uint32_t contactEvents = 0;
    int triggerStatus = 0;
    PhysicsKitContactPair lastPair;
};

// Steps a scene with gravity and gathers its reports. Box and Ground create actors, Step runs one
// simulate and fetch and returns the contact events of that step, and m_Reports and m_Output hold
// the details for the test to check.
class PhysicsKitSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // One SDK at a time: this one reports to the test.
        if (PhysicsSDK* other = GetPhysicsSDK())
            ReleasePhysicsSDK(*other);
        m_SDK = CreatePhysicsSDK(kPhysicsKitVersion, nullptr, &m_Output);
        ASSERT_NE(nullptr, m_SDK);
        // The penetration the physics manager sets.
        m_SDK->setParameter(kParamMinPenetration, 0.01f);
        PhysicsKitSceneDesc desc;
        desc.gravity = V(0, -9.81f, 0);
        m_Scene = m_SDK->createScene(desc);
        ASSERT_NE(nullptr, m_Scene);
        m_Scene->setTiming(1.0f, 8, 1);
        // Each actor group contributes its own flags and a pair gets both sets merged, so (1, 0)
        // has 6 and (2, 1) has 14. The drop test expects start and end from a pair with 6, and
        // touching as well from one with 14. Group 0 adds nothing.
        const uint32_t reports[3] = {0, 6, 14};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m_Scene->setActorGroupPairFlags(i, j, reports[i] | reports[j]);
        m_Scene->setUserContactReport(&m_Reports);
        m_Scene->setUserTriggerReport(&m_Reports);
    }

    // Runs even when an ASSERT in SetUp stopped early, so either pointer may still be null.
    void TearDown() override
    {
        if (m_Scene != nullptr)
            m_SDK->releaseScene(*m_Scene);
        if (m_SDK != nullptr)
            ReleasePhysicsSDK(*m_SDK);
    }

    // A box actor: static without a density, else a body of that density.
    PhysicsKitActor* Box(const PhysicsKitPose& pose, const PhysicsKitVec3& halfExtents, float density, int actorGroup = 0,
                         uint32_t shapeFlags = kShapeDefaultFlags, int shapeGroup = 0)
    {
        // shape, body and actor are locals that point at one another, so they must all live until
        // createActor returns.
        PhysicsKitShapeDesc shape(kShapeBox);
        shape.dimensions = halfExtents;
        shape.shapeFlags = shapeFlags;
        shape.group = shapeGroup;
        PhysicsKitBodyDesc body;
        PhysicsKitActorDesc actor;
        actor.shapes.push_back(&shape);
        actor.globalPose = pose;
        actor.group = actorGroup;
        // The mass follows from density and volume: half extents of 0.5 give a volume of 1, so a
        // density of 2 makes a body of mass 2.
        if (density > 0.0f)
        {
            actor.body = &body;
            actor.density = density;
        }
        return m_Scene->createActor(actor);
    }

    // A static slab 20 wide and 1 thick.
    PhysicsKitActor* Ground(int actorGroup = 0, int shapeGroup = 0)
    {
        // Top face at y 0.
        return Box(At(0, -0.5f, 0), V(10, 0.5f, 10), 0.0f, actorGroup, kShapeDefaultFlags, shapeGroup);
    }

    // One simulate and fetch; what it reported.
    uint32_t Step(float dt = kStep)
    {
        // Cleared before the step, so the returned flags belong to this step alone and not to
        // earlier ones.
        m_Reports.contactEvents = 0;
        m_Reports.triggerStatus = 0;
        m_Scene->simulate(dt);
        m_Scene->flushStream();
        m_Scene->fetchResults(true);
        return m_Reports.contactEvents;
    }

    RecordingOutput m_Output;
    RecordingReports m_Reports;
    PhysicsSDK* m_SDK = nullptr;
    PhysicsKitScene* m_Scene = nullptr;
};

TEST_F(PhysicsKitSceneTest, ParametersReadBackWhatWasSetAndStartAtTheKitsDefaults)
{
    struct Default
    {
        int index;
        float value;
    };
    // Indices 2 and 3 hold squared speeds, which is why the defaults are written as products: 0.15
    // squared is 0.0225.
    const Default defaults[] = {{2, 0.15f * 0.15f}, {3, 0.14f * 0.14f}, {4, -2.0f}, {7, 7.0f}};
    for (const Default& d : defaults)
        EXPECT_FLOAT_EQ(d.value, m_SDK->getParameter(d.index)) << d.index;
    // Each index gets a value of its own, such as 2.25 for index 2, so two parameters sharing one
    // slot would show up.
    for (int index : {1, 2, 3, 4, 7, 8, 73, 98, 99})
    {
        SCOPED_TRACE(index);
        EXPECT_TRUE(m_SDK->setParameter(index, 0.25f + index));
        EXPECT_FLOAT_EQ(0.25f + index, m_SDK->getParameter(index));
    }
    EXPECT_FALSE(m_SDK->setParameter(100, 1.0f));
    EXPECT_FALSE(m_SDK->setParameter(-1, 1.0f));
    // One error for each refused index, -1 and 100. An error from the accepted calls above would
    // raise the count.
    EXPECT_EQ(2u, m_Output.codes.size());

    // New bodies take the sleep thresholds and the angular limit.
    m_SDK->setParameter(kParamSleepLinearVelocitySq, 0.25f);
    m_SDK->setParameter(kParamMaxAngularVelocity, 9.0f);
    PhysicsKitActor* body = Box(At(0, 5, 0), V(0.5f, 0.5f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(0.5f, body->getSleepLinearVelocity());
    EXPECT_FLOAT_EQ(9.0f, body->getMaxAngularVelocity());
}

TEST_F(PhysicsKitSceneTest, ADroppedBoxReportsByItsActorGroupsAndRestsAtTheTolerance)
{
    struct Case
    {
        const char* name;
        int bodyGroup, groundGroup;
        uint32_t first, during, lifted;
    };
    const Case cases[] = {
        {"(0, 0): nothing", 0, 0, 0, 0, 0},
        {"(1, 0): start, then end", 1, 0, kNotifyOnStartTouch, 0, kNotifyOnEndTouch},
        {"(2, 1): start and touching, touching, end", 2, 1, kNotifyOnStartTouch | kNotifyOnTouch, kNotifyOnTouch,
         kNotifyOnEndTouch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsKitActor* ground = Ground(c.groundGroup);
        // The bottom face starts 0.005 above the ground, so the box falls into contact within the
        // first few steps.
        PhysicsKitActor* box = Box(At(0, 0.505f, 0), V(0.5f, 0.5f, 0.5f), 1.0f, c.bodyGroup);
        std::vector<uint32_t> events;
        for (int i = 0; i < 15; ++i)
            events.push_back(Step());
        // The first touch may come a step early (points live within ~0.02).
        size_t first = 0;
        // Finds the first step that reported something. If none did, first ends equal to
        // events.size(), which is what the silent case checks.
        while (first < events.size() && events[first] == 0)
            ++first;
        if (c.first == 0)
            EXPECT_EQ(events.size(), first) << "no report at all";
        else
        {
            ASSERT_LT(first, 4u);
            EXPECT_EQ(c.first, events[first]);
            // After the first touch each step must report exactly the same thing: nothing for a
            // pair with start and end only, touching for the other.
            for (size_t i = first + 1; i < events.size(); ++i)
                EXPECT_EQ(c.during, events[i]) << "step " << i;
        }
        // Half extent 0.5 less the penetration of 0.01 set in SetUp.
        EXPECT_NEAR(0.49f, box->getGlobalPose().position.y, 0.006f);

        // The teleport breaks the contact, but the end is reported by the next step, and once
        // only: the step after it is silent.
        box->setGlobalPose(At(0, 5, 0));
        EXPECT_EQ(c.lifted, Step());
        EXPECT_EQ(0u, Step());
        // Both actors go, so the next case starts from an empty scene with no touch carried over.
        m_Scene->releaseActor(*box);
        m_Scene->releaseActor(*ground);
    }
}

TEST_F(PhysicsKitSceneTest, ATriggerReportsEnterStayAndLeaveAndNeverContacts)
{
    // Both actors are in group 2, whose contacts would be reported, so the zero contact count at
    // the end means something.
    Box(At(0, 0, 0), V(1, 1, 1), 0.0f, 2, kShapeDefaultFlags | kShapeTriggerEnable);
    PhysicsKitActor* body = Box(At(-1.6f, 0, 0), V(0.5f, 0.5f, 0.5f), 1.0f, 2);
    // Without gravity the body keeps its height and crosses the trigger in a straight line.
    body->raiseBodyFlag(kBodyDisableGravity);
    // That is 0.1 per step. The body's front starts at x -1.1 and the trigger's face is at -1, so
    // it enters almost at once. It is clear when its centre passes 1.5, and 45 steps take it to
    // about 2.9.
    body->setLinearVelocity(V(5, 0, 0));
    std::vector<int> statuses;
    uint32_t contacts = 0;
    for (int i = 0; i < 45; ++i)
    {
        contacts |= Step();
        // Silent steps before the entry and after the exit are dropped, so the first and last
        // entries must be enter and leave.
        if (m_Reports.triggerStatus != 0)
            statuses.push_back(m_Reports.triggerStatus);
    }
    EXPECT_GT(body->getGlobalPose().position.x, 2.0f) << "a trigger does not stop the body";
    EXPECT_EQ(0u, contacts);
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(kTriggerOnEnter, statuses.front());
    EXPECT_EQ(kTriggerOnLeave, statuses.back());
    // Equality, not a bit test: a step in between may carry no second flag.
    for (size_t i = 1; i + 1 < statuses.size(); ++i)
        EXPECT_EQ(kTriggerOnStay, statuses[i]) << i;
}

TEST_F(PhysicsKitSceneTest, GroupsSwitchedOffAndIgnoredPairsLetABodyFallThrough)
{
    struct Case
    {
        const char* name;
        int shapeGroup;
        bool ignorePair;
        bool fallsThrough;
    };
    const Case cases[] = {
        {"groups (0, 0) collide", 0, false, false},
        {"groups (3, 3) switched off", 3, false, true},
        {"an ignored shape pair", 0, true, true},
    };
    // Set once for all the cases; it affects only the one whose shapes are both in group 3.
    m_Scene->setGroupCollisionFlag(3, 3, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsKitActor* ground = Ground(2, c.shapeGroup);
        PhysicsKitActor* box =
            Box(At(0, 0.55f, 0), V(0.5f, 0.5f, 0.5f), 1.0f, 2, kShapeDefaultFlags, c.shapeGroup);
        if (c.ignorePair)
        {
            m_Scene->setShapePairFlags(*box->getShapes()[0], *ground->getShapes()[0], kIgnorePair);
            // Read back with the shapes the other way round, so the flags must not depend on the
            // order of the pair.
            EXPECT_EQ((uint32_t)kIgnorePair, m_Scene->getShapePairFlags(*ground->getShapes()[0], *box->getShapes()[0]));
        }
        uint32_t events = 0;
        // 20 steps are 0.4 s, in which a free body falls about 0.8. From 0.55 that takes the
        // centre well below 0, while a stopped box stays near 0.49.
        for (int i = 0; i < 20; ++i)
            events |= Step();
        EXPECT_EQ(c.fallsThrough, box->getGlobalPose().position.y < 0.0f);
        // A pair that is filtered out must be silent too, and the colliding one must have
        // reported.
        EXPECT_EQ(c.fallsThrough, events == 0);
        m_Scene->releaseActor(*box);
        m_Scene->releaseActor(*ground);
    }
}

TEST_F(PhysicsKitSceneTest, CombineModesPickTheLargerModeAndSlowASlidingBox)
{
    struct Case
    {
        int modeA, modeB;
        float combined; // of 0.2 and 0.8
    };
    // Of 0.2 and 0.8 the average is 0.5, the smaller 0.2, the product 0.16 and the larger 0.8.
    // Where the modes differ, the expected value shows which one was used.
    const Case cases[] = {{kCombineAverage, kCombineAverage, 0.5f},
                          {kCombineMin, kCombineAverage, 0.2f},
                          {kCombineAverage, kCombineMultiply, 0.16f},
                          {kCombineMax, kCombineMin, 0.8f},
                          {kCombineMultiply, kCombineMax, 0.8f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.modeA) + " with " + std::to_string(c.modeB));
        EXPECT_FLOAT_EQ(c.combined, CombineMaterialValues(0.2f, c.modeA, 0.8f, c.modeB));
        // Swapping the two sides, value and mode together, must not change the result.
        EXPECT_FLOAT_EQ(c.combined, CombineMaterialValues(0.8f, c.modeB, 0.2f, c.modeA));

        PhysicsKitMaterialDesc a, b;
        a.dynamicFriction = 0.2f;
        a.frictionCombineMode = c.modeA;
        b.dynamicFriction = 0.8f;
        b.frictionCombineMode = c.modeB;
        PhysicsKitMaterial* ma = m_Scene->createMaterial(a);
        PhysicsKitMaterial* mb = m_Scene->createMaterial(b);
        PhysicsKitActor* ground = Ground();
        ground->getShapes()[0]->setMaterial(ma->getMaterialIndex());
        PhysicsKitActor* box = Box(At(0, 0.5f, 0), V(0.5f, 0.5f, 0.5f), 1.0f);
        box->getShapes()[0]->setMaterial(mb->getMaterialIndex());
        // Lets the box settle into contact before it is pushed, so friction acts from the first
        // sliding step.
        for (int i = 0; i < 10; ++i)
            Step();
        box->setLinearVelocity(V(3, 0, 0));
        for (int i = 0; i < 5; ++i)
            Step();
        // v = 3 - mu g t while it slides; Bullet's box friction runs a
        // little high at large coefficients.
        EXPECT_NEAR(3.0f - c.combined * 9.81f * 0.1f, box->getLinearVelocity().x, 0.15f);
        m_Scene->releaseActor(*box);
        m_Scene->releaseActor(*ground);
        // The materials go last, after the actors whose shapes use them.
        m_Scene->releaseMaterial(*ma);
        m_Scene->releaseMaterial(*mb);
    }
}

TEST_F(PhysicsKitSceneTest, ABodyAtRestSleepsAfterTheWakeCounterAndStopsTouchReportsUntilWoken)
{
    Ground();
    // Placed at its resting height, so it is slow from early on. Group 2 makes the pair report
    // touching while the box is awake.
    PhysicsKitActor* box = Box(At(0, 0.49f, 0), V(0.5f, 0.5f, 0.5f), 1.0f, 2);
    int slowFrom = -1, asleepAt = -1;
    for (int i = 1; i <= 40 && asleepAt < 0; ++i)
    {
        const uint32_t events = Step();
        const PhysicsKitVec3 v = box->getLinearVelocity(), w = box->getAngularVelocity();
        // Notes the first step at which both speeds are under the default thresholds, 0.15 linear
        // and 0.14 angular, the roots of the squared parameters.
        if (slowFrom < 0 && std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < 0.15f &&
            std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z) < 0.14f)
            slowFrom = i;
        if (box->isSleeping())
            asleepAt = i;
        else
            EXPECT_NE(0u, events & kNotifyOnTouch) << "step " << i;
    }
    // 0.4 s below the thresholds: 20 steps, one either way.
    ASSERT_GT(slowFrom, 0);
    // Both end steps count: slow from step 1 and asleep at step 20 gives 20.
    EXPECT_NEAR(20, asleepAt - slowFrom + 1, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0u, Step() & kNotifyOnTouch) << "asleep, the pair keeps its touch silently";
    EXPECT_EQ(0u, Step() & kNotifyOnEndTouch);

    box->wakeUp();
    EXPECT_FALSE(box->isSleeping());
    // Exactly touching, with no start flag: the pair outlived the sleep, so waking is not a new
    // touch.
    EXPECT_EQ((uint32_t)kNotifyOnTouch, Step());
}

TEST_F(PhysicsKitSceneTest, AKinematicMoveReachesItsPoseInOneStepAndPushesABody)
{
    PhysicsKitActor* mover = Box(At(0, 0, 0), V(0.5f, 0.5f, 0.5f), 1.0f);
    mover->raiseBodyFlag(kBodyKinematic);
    // Its near face is at 0.55 and the mover's at 0.5. The move of 0.3 closes the gap of 0.05 and
    // goes 0.25 further, so the body has to be pushed.
    PhysicsKitActor* body = Box(At(1.05f, 0, 0), V(0.5f, 0.5f, 0.5f), 1.0f);
    body->raiseBodyFlag(kBodyDisableGravity);

    mover->moveGlobalPose(At(0.3f, 0, 0));
    EXPECT_FLOAT_EQ(0.0f, mover->getGlobalPose().position.x) << "a move waits for the step";
    Step();
    EXPECT_NEAR(0.3f, mover->getGlobalPose().position.x, 1e-4f);
    // No new target is set for this step, so the mover must stop instead of carrying on at the
    // speed of the move, 0.3 in 0.02 s.
    Step();
    EXPECT_NEAR(0.3f, mover->getGlobalPose().position.x, 1e-4f) << "and stays there";
    EXPECT_GT(body->getLinearVelocity().x, 1.0f);
    EXPECT_GT(body->getGlobalPose().position.x, 1.1f);
}

TEST_F(PhysicsKitSceneTest, BadBodyValuesAreRefusedThroughTheOutputStream)
{
    PhysicsKitActor* body = Box(At(0, 5, 0), V(0.5f, 0.5f, 0.5f), 2.0f);
    const float mass = body->getMass();
    EXPECT_FLOAT_EQ(2.0f, mass);
    const PhysicsKitVec3 inertia = body->getMassSpaceInertiaTensor();
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*apply)(PhysicsKitActor&);
    };
    const Case cases[] = {
        {"mass 0", [](PhysicsKitActor& a) { a.setMass(0.0f); }},
        {"mass NaN", [](PhysicsKitActor& a) { a.setMass(NAN); }},
        {"mass -1", [](PhysicsKitActor& a) { a.setMass(-1.0f); }},
        {"inertia 0", [](PhysicsKitActor& a) { a.setMassSpaceInertiaTensor(V(1, 0, 1)); }},
        {"inertia infinite", [](PhysicsKitActor& a) { a.setMassSpaceInertiaTensor(V(1, INFINITY, 1)); }},
        {"drag -1", [](PhysicsKitActor& a) { a.setLinearDamping(-1.0f); }},
        {"angular drag -1", [](PhysicsKitActor& a) { a.setAngularDamping(-1.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = m_Output.codes.size();
        c.apply(*body);
        // An ASSERT, because back() on the next line needs at least one entry. Each bad call must
        // report exactly once.
        ASSERT_EQ(before + 1, m_Output.codes.size());
        EXPECT_EQ(kKitErrorInvalidParameter, m_Output.codes.back());
    }
    // A refused call must leave the old value in place, so these are the values from before the
    // cases.
    EXPECT_FLOAT_EQ(mass, body->getMass());
    EXPECT_FLOAT_EQ(inertia.y, body->getMassSpaceInertiaTensor().y);
    EXPECT_FLOAT_EQ(0.0f, body->getLinearDamping());
    EXPECT_FLOAT_EQ(0.05f, body->getAngularDamping());
    // The body still falls as a body of mass 2.
    Step();
    // One step of gravity gives -9.81 * 0.02, about -0.2. A body whose mass had become 0 would be
    // static to Bullet and would not fall.
    EXPECT_LT(body->getLinearVelocity().y, -0.1f);
}

TEST_F(PhysicsKitSceneTest, AZeroSimulateReportsNothingAndBoundsFollowTeleportsAtOnce)
{
    Ground();
    PhysicsKitActor* box = Box(At(0, 0.49f, 0), V(0.5f, 0.5f, 0.5f), 1.0f, 2);
    EXPECT_NE(0u, Step());
    // The box still touches the ground in these steps, so the silence comes from the zero time and
    // not from a lost contact.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(0u, Step(0.0f)) << "time scale 0 piles up no reports";

    box->setGlobalPose(At(3, 4, 0));
    // Read with no step in between: x runs from 3 - 0.5 and y up to 4 + 0.5.
    PhysicsKitBounds bounds = box->getWorldBounds();
    EXPECT_NEAR(2.5f, bounds.min.x, 0.05f);
    EXPECT_NEAR(4.5f, bounds.max.y, 0.05f);
    PhysicsKitPose shifted = At(0, 1, 0);
    box->getShapes()[0]->setLocalPose(shifted);
    Step(0.0f);
    bounds = box->getWorldBounds();
    // Actor at 4, shape raised by 1 and half extent 0.5 make 5.5. Only the shape moved within its
    // actor, so the actor's own height is checked to be still 4.
    EXPECT_NEAR(5.5f, bounds.max.y, 0.05f);
    EXPECT_FLOAT_EQ(4.0f, box->getGlobalPose().position.y) << "a zero simulate moves nothing";
}

TEST_F(PhysicsKitSceneTest, MovingTheCentreOfMassKeepsTheActorPose)
{
    PhysicsKitShapeDesc shape(kShapeSphere);
    shape.radius = 0.5f;
    // The sphere sits 2 along x from the actor's origin, so the mass centre at x 3 and the actor
    // at x 1 cannot be mistaken for each other.
    shape.localPose = At(2, 0, 0);
    PhysicsKitBodyDesc body;
    PhysicsKitActorDesc desc;
    desc.shapes.push_back(&shape);
    desc.body = &body;
    desc.density = 3.0f;
    desc.globalPose = At(1, 2, 3);
    PhysicsKitActor* actor = m_Scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    // Mass from the shapes: the sphere's volume x density, centred on it.
    EXPECT_NEAR(3.0f * 4.0f / 3.0f * 3.14159265f * 0.125f, actor->getMass(), 1e-4f);
    EXPECT_NEAR(3.0f, actor->getCMassGlobalPose().position.x, 1e-5f);
    EXPECT_NEAR(1.0f, actor->getGlobalPose().position.x, 1e-5f);

    // The offset is given in the actor's frame: the mass centre goes to y 2 + 1 = 3 and x back to
    // the actor's own, while the actor and its shape stay where they were.
    actor->setCMassOffsetLocalPose(At(0, 1, 0));
    EXPECT_NEAR(1.0f, actor->getGlobalPose().position.x, 1e-5f);
    EXPECT_NEAR(2.0f, actor->getGlobalPose().position.y, 1e-5f);
    EXPECT_NEAR(3.0f, actor->getCMassGlobalPose().position.y, 1e-5f);
    EXPECT_NEAR(3.0f, actor->getShapes()[0]->getGlobalPose().position.x, 1e-5f);

    // Density 0 with a total of 10 sets the mass directly. The centre is worked out from the
    // shapes again, which undoes the offset above and puts it back on the sphere at x 3.
    EXPECT_TRUE(actor->updateMassFromShapes(0.0f, 10.0f));
    EXPECT_FLOAT_EQ(10.0f, actor->getMass());
    EXPECT_NEAR(1.0f, actor->getGlobalPose().position.x, 1e-5f);
    EXPECT_NEAR(3.0f, actor->getCMassGlobalPose().position.x, 1e-5f);
}
TEST_F(PhysicsKitSceneTest, ResizedShapesSwapTheirGeometryAndAFlatBoxStaysFlat)
{
    // A flat static box 0.02 thick; a sphere comes to rest on its top face.
    PhysicsKitActor* floor = Box(At(0, 0, 0), V(5, 0.01f, 5), 0.0f);
    PhysicsKitShapeDesc sphere(kShapeSphere);
    sphere.radius = 0.25f;
    PhysicsKitBodyDesc body;
    PhysicsKitActorDesc desc;
    desc.shapes.push_back(&sphere);
    desc.body = &body;
    desc.density = 1.0f;
    desc.globalPose = At(0, 0.3f, 0);
    PhysicsKitActor* ball = m_Scene->createActor(desc);
    for (int i = 0; i < 40; ++i)
        Step();
    // The tolerance is tight enough to notice a box thickened by a few hundredths, yet leaves room
    // for the penetration of 0.01.
    EXPECT_NEAR(0.01f + 0.25f, ball->getGlobalPose().position.y, 0.015f);

    PhysicsKitShape& top = *floor->getShapes()[0];
    // The top rises from 0.01 to 0.5 while the ball's centre is near 0.26, so the ball is suddenly
    // almost buried in the box.
    top.setDimensions(V(5, 0.5f, 5));
    EXPECT_NEAR(0.5f, floor->getWorldBounds().max.y, 0.05f) << "the bounds follow at once";
    // The 40 steps above are 0.8 s, longer than the 0.4 s a body at rest needs to fall asleep, and
    // a sleeping ball might not be pushed out.
    ball->wakeUp();
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_NEAR(0.5f + 0.25f, ball->getGlobalPose().position.y, 0.02f) << "pushed out onto the new top";

    PhysicsKitShape& ballShape = *ball->getShapes()[0];
    ballShape.setRadius(0.5f);
    EXPECT_FLOAT_EQ(0.5f, ballShape.getRadius());
    // The next four calls are all refused: a radius on a box, a height and then dimensions on a
    // sphere, and a negative radius. Each adds one error and changes nothing.
    const size_t refusals = m_Output.codes.size();
    top.setRadius(1.0f);
    ballShape.setHeight(2.0f);
    ballShape.setDimensions(V(1, 1, 1));
    ballShape.setRadius(-1.0f);
    EXPECT_EQ(refusals + 4, m_Output.codes.size());
    EXPECT_FLOAT_EQ(0.5f, ballShape.getRadius());

    PhysicsKitShapeDesc capsule(kShapeCapsule);
    capsule.radius = 0.5f;
    capsule.height = 1.0f;
    PhysicsKitShape* stick = floor->createShape(capsule);
    ASSERT_NE(nullptr, stick);
    stick->setHeight(3.0f);
    stick->setLocalPose(At(0, 10, 0));
    // The actor is at the origin, so the top is the local height 10, half the new height 1.5 and
    // the cap radius 0.5, which makes 12.
    EXPECT_NEAR(10.0f + 1.5f + 0.5f, floor->getWorldBounds().max.y, 0.05f) << "Y axis, height between the caps";
    // The slab and the capsule just added to it. The ball has a body and does not count.
    EXPECT_EQ(2, m_Scene->getNbStaticShapes());
}
} // namespace

TEST_F(PhysicsKitSceneTest, ContactsOnATriangleMeshNameTheMeshShapeWhateverTriangleIsHit)
{
    // A 4 x 4 quad grid (32 triangles) at y 0 as the second child of a
    // static actor; the box lands on a late triangle.
    std::vector<float> points;
    std::vector<uint16_t> indices;
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            points.insert(points.end(), {float(x) - 2.0f, 0.0f, float(z) - 2.0f});
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
        {
            // a and b are neighbours in one row, c and d the points below them in the next. The
            // last cell has 18, 19, 23 and 24. Its two triangles share the edge from b to c.
            const uint16_t a = uint16_t(z * 5 + x), b = uint16_t(a + 1), c = uint16_t(a + 5), d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    for (bool smooth : {false, true})
    {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        // Made anew on each pass and released only when the pass ends, after the actor whose shape
        // points at it.
        PhysicsKitTriangleMesh mesh(points, indices);
        PhysicsKitShapeDesc far(kShapeBox);
        far.dimensions = V(0.5f, 0.5f, 0.5f);
        // Far out of the way; it is there so that the mesh is child 1 and a lookup that always
        // answered with the first child would fail.
        far.localPose = At(50, 0, 0);
        PhysicsKitShapeDesc ground(kShapeMesh);
        ground.triangleMesh = &mesh;
        ground.meshFlags = smooth ? uint32_t(kMeshSmoothSphereCollisions) : 0u;
        PhysicsKitActorDesc actor;
        actor.shapes = {&far, &ground};
        actor.group = 2;
        PhysicsKitActor* floor = m_Scene->createActor(actor);
        ASSERT_NE(nullptr, floor);
        PhysicsKitShape* meshShape = floor->getShapes()[1];
        // The cast is not checked at run time; it relies on a mesh shape being backed by this
        // Bullet class.
        const btBvhTriangleMeshShape* bullet = static_cast<const btBvhTriangleMeshShape*>(meshShape->GetBulletShape());
        // Bullet uses this map to correct contact normals at the edges between triangles; it is
        // expected only with the smooth flag.
        EXPECT_EQ(smooth, bullet->getTriangleInfoMap() != nullptr);

        // x 1.3 and z 1.6 lie in the last cell of the grid, which holds triangles 30 and 31. Those
        // numbers are far beyond the actor's two children, so a triangle index taken for a child
        // index could not find the mesh.
        PhysicsKitActor* box = Box(At(1.3f, 0.3f, 1.6f), V(0.25f, 0.25f, 0.25f), 1.0f, 2);
        m_Reports.lastPair = PhysicsKitContactPair();
        for (int i = 0; i < 20; ++i)
            Step();
        ASSERT_FALSE(m_Reports.lastPair.points.empty());
        // The mesh may stand on either side of the pair; the order is left open.
        for (const PhysicsKitContactPoint& point : m_Reports.lastPair.points)
            EXPECT_TRUE(point.shapes[0] == meshShape || point.shapes[1] == meshShape);
        EXPECT_NEAR(0.25f, box->getGlobalPose().position.y, 0.02f);
        m_Scene->releaseActor(*box);
        m_Scene->releaseActor(*floor);
    }
}

TEST_F(PhysicsKitSceneTest, TheRefusalSwitchTurnsAwayOnlyStaticCapsuleActors)
{
    PhysicsKitShapeDesc capsule(kShapeCapsule);
    capsule.radius = 1.0f;
    capsule.height = 4.0f;
    PhysicsKitActorDesc tree;
    tree.shapes.push_back(&capsule);
    tree.globalPose = At(0, 3, 0);
    PhysicsKitBodyDesc body;
    // Copied before the body is set, so tree stays static while both descs point at the same
    // capsule.
    PhysicsKitActorDesc moving = tree;
    moving.body = &body;
    moving.density = 1.0f;

    SetStaticCapsuleActorRefusal(true);
    const size_t before = m_Output.codes.size();
    // Refused with a null result and exactly one error.
    EXPECT_EQ(m_Scene->createActor(tree), nullptr);
    EXPECT_EQ(m_Output.codes.size(), before + 1);
    // A capsule with a body and, on the next line, a static box both pass: a shape or a missing
    // body alone is not enough to be refused.
    EXPECT_NE(m_Scene->createActor(moving), nullptr);
    EXPECT_NE(Ground(), nullptr);
    // The switch is set through a free function and not on this scene, so it is turned off again
    // before other tests run.
    SetStaticCapsuleActorRefusal(false);
    EXPECT_NE(m_Scene->createActor(tree), nullptr);
    // The moving capsule, the ground and the tree accepted at the second try; the refused one
    // leaves nothing behind.
    EXPECT_EQ(m_Scene->getNbActors(), 3);
}

TEST_F(PhysicsKitSceneTest, AnActorOfOneShapeInItsBodyFrameCollidesWithThatShapeAndWithItsCompoundOtherwise)
{
    PhysicsKitActor* ground = Ground(2);
    PhysicsKitShape& floor = *ground->getShapes()[0];
    PhysicsKitActor* box = Box(At(0, 0.5f, 0), V(0.5f, 0.5f, 0.5f), 1.0f, 2);
    PhysicsKitShape& cube = *box->getShapes()[0];
    // Set and cleared by the stages through their captures. The ray check reads it to know which
    // shape is on top.
    PhysicsKitShape* ball = nullptr;
    PhysicsKitShapeDesc ballDesc(kShapeSphere);
    ballDesc.radius = 0.25f;
    ballDesc.localPose = At(0, 1, 0);
    PhysicsKitShapeDesc triggerDesc(kShapeSphere);
    triggerDesc.radius = 0.25f;
    // Three units to the side, so the trigger is clear of the downward ray and the small sphere
    // used below.
    triggerDesc.localPose = At(3, 0, 0);
    triggerDesc.shapeFlags |= kShapeTriggerEnable;
    EXPECT_EQ(floor.GetBulletShape(), ground->GetObject()->getCollisionShape()) << "a static actor too";

    // One change to the actor and whether its collision object should then use the cube's Bullet
    // shape directly. The alternative is a compound, needed as soon as there is a second solid
    // shape or the cube is off the body frame.
    struct Stage
    {
        const char* name;
        // std::function and not a function pointer, because most of the changes capture locals.
        std::function<void()> change;
        bool alone;
    };
    // The stages run in this order on the same box and each starts from what the last one left.
    // Every change that forces a compound is undone by the next stage, so both directions of the
    // switch are covered.
    const Stage stages[] = {
        {"one box in the body frame", [] {}, true},
        {"a trigger shape is not solid", [&] { box->createShape(triggerDesc); }, true},
        {"a second solid shape", [&] { ball = box->createShape(ballDesc); }, false},
        {"the second released", [&] { box->releaseShape(*ball), ball = nullptr; }, true},
        {"the box off the body frame", [&] { cube.setLocalPose(At(0.25f, 0, 0)); }, false},
        {"the box back", [&] { cube.setLocalPose(At(0, 0, 0)); }, true},
        {"the box resized", [&] { cube.setDimensions(V(0.4f, 0.5f, 0.4f)); }, true},
        {"the mass frame moved", [&] { box->setCMassOffsetLocalPose(At(0, 0.125f, 0)); }, false},
        {"the mass frame back", [&] { box->setCMassOffsetLocalPose(At(0, 0, 0)); }, true},
    };
    for (const Stage& stage : stages)
    {
        SCOPED_TRACE(stage.name);
        stage.change();
        // Asked for again after each change, since the object may have been given another shape.
        const btCollisionShape* colliding = box->GetObject()->getCollisionShape();
        EXPECT_EQ(stage.alone, colliding == cube.GetBulletShape());
        if (!stage.alone)
        {
            EXPECT_TRUE(colliding->isCompound());
        }

        // Contacts, rays and overlaps name the kit shapes either way.
        box->wakeUp();
        m_Reports.lastPair = PhysicsKitContactPair();
        for (int i = 0; i < 3; ++i)
            Step();
        ASSERT_FALSE(m_Reports.lastPair.points.empty());
        for (const PhysicsKitContactPoint& point : m_Reports.lastPair.points)
            EXPECT_TRUE((point.shapes[0] == &cube && point.shapes[1] == &floor) ||
                        (point.shapes[0] == &floor && point.shapes[1] == &cube));
        EXPECT_NEAR(0.49f, box->getGlobalPose().position.y, 0.01f) << "rests on the ground";
        PhysicsKitRay down;
        down.orig = V(0, 10, 0);
        down.dir = V(0, -1, 0);
        PhysicsKitRaycastHit hit;
        // The ball's top is at 1.25 above the actor's origin and the cube's at 0.5, so the ray
        // from above meets the ball first while it exists.
        EXPECT_EQ(ball != nullptr ? ball : &cube, m_Scene->raycastClosestShape(down, kAllShapes, hit, ~0u, 20.0f, 0));
        PhysicsKitSphere around;
        around.center = box->getGlobalPose().position;
        around.radius = 0.1f;
        PhysicsKitShape* found[4] = {};
        // The small sphere is inside the cube in every stage, even when the cube is shifted by
        // 0.25. The ball starts 0.75 above its centre and the floor is not dynamic, so one shape
        // is expected.
        EXPECT_EQ(1u, m_Scene->overlapSphereShapes(around, kDynamicShapes, 4, found, nullptr, ~0u, true));
        EXPECT_EQ(&cube, found[0]);
    }

    // A height field's shape is a compound of its own: it stays a child.
    const std::vector<uint32_t> samples(9, 0x80u << 16);
    PhysicsKitHeightFieldDesc fieldDesc;
    fieldDesc.nbRows = fieldDesc.nbColumns = 3;
    fieldDesc.samples = samples.data();
    PhysicsKitHeightField* field = CreateHeightField(*m_SDK, fieldDesc);
    ASSERT_NE(nullptr, field);
    PhysicsKitShapeDesc terrain(kShapeHeightField);
    terrain.heightField.heightField = field;
    PhysicsKitActorDesc terrainActor;
    terrainActor.shapes.push_back(&terrain);
    terrainActor.globalPose = At(20, 0, 0);
    PhysicsKitActor* land = m_Scene->createActor(terrainActor);
    ASSERT_NE(nullptr, land);
    // Here the actor has one shape too, yet its collision object must not use that shape directly,
    // unlike the ground and the box above.
    EXPECT_NE(land->getShapes()[0]->GetBulletShape(), land->GetObject()->getCollisionShape());
    // The actor goes before the height field that its shape refers to.
    m_Scene->releaseActor(*land);
    ReleaseHeightField(*m_SDK, *field);
}
