// Kit character controllers over real Bullet: steps climbed up to the step
// offset, slopes walked up to the limit, sliding along walls, the skin kept
// as a gap, each touched shape reported once, the collision switch, the
// minimum distance and refused settings.
#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitController.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Platform/physicskit/Support/PhysicsKitTestScene.h"
#include "Platform/physicskit/Support/PhysicsKitTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{
// Single precision like the constants under it, so the angles below stay in float all the way into
// sin and cos.
const float kPi = 3.14159265f;
const float kRadius = 0.3f;
const float kHeight = 1.4f; // between the cap centres: 2 m in all
const float kSkin = 0.08f;
// The centre of a controller standing on ground at y 0.
const float kStandingY = kSkin + kRadius + 0.5f * kHeight;
// All 32 bits set, so a move made with this mask filters out no group.
const uint32_t kAllGroups = 0xFFFFFFFFu;

// Collects what a controller reports while it moves. The lists keep growing from one move to the
// next, so a test that counts the hits of one move has to start from empty lists. The pointers are
// only borrowed.
struct RecordingHits : PhysicsKitUserControllerHitReport
{
    int onShapeHit(const PhysicsKitControllerShapeHit& hit) override
    {
        shapes.push_back(hit.shape);
        last = hit;
        return 0;
    }
    int onControllerHit(const PhysicsKitControllersHit& hit) override
    {
        controllers.push_back(hit.other);
        return 0;
    }
    std::vector<PhysicsKitShape*> shapes;
    std::vector<PhysicsKitCapsuleController*> controllers;
    PhysicsKitControllerShapeHit last;
};

// Builds the rotation from half the angle: the sine scales the axis, the cosine goes into w. The
// axis isn't normalised here, so pass one of unit length. 30 degrees about z gives z = sin(15°) =
// 0.259 and w = 0.966.
PhysicsKitQuat AboutAxis(float x, float y, float z, float degrees)
{
    const float half = 0.5f * degrees * kPi / 180.0f;
    PhysicsKitQuat q;
    q.x = x * std::sin(half);
    q.y = y * std::sin(half);
    q.z = z * std::sin(half);
    q.w = std::cos(half);
    return q;
}

// Adds a controller manager and a ground box to the scene of the base fixture. Tests that loop
// over cases call TearDown and then SetUp themselves, so each case gets a fresh scene; the
// framework's own SetUp and TearDown enclose the first and the last round.
class PhysicsKitControllerTest : public PhysicsKitSceneFixture
{
protected:
    void SetUp() override
    {
        PhysicsKitSceneFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked about
        // here before the scene is used.
        if (HasFatalFailure())
            return;
        m_Manager = CreateControllerManager(nullptr);
        ASSERT_NE(nullptr, m_Manager);
        // Centred at y = -0.5 with a half height of 0.5, so its top face lies at y = 0, the level
        // kStandingY is measured from.
        m_Ground = Box(At(0, -0.5f, 0), V(30, 0.5f, 30), 0.0f);
    }

    void TearDown() override
    {
        // The pointer is null when SetUp stopped early. The manager goes before the base fixture
        // takes down the scene its controllers were created in.
        if (m_Manager != nullptr)
            ReleaseControllerManager(*m_Manager);
        PhysicsKitSceneFixture::TearDown();
    }

    // The box's one shape, which is what the controller reports touching.
    PhysicsKitShape* Box(const PhysicsKitPose& pose, const PhysicsKitVec3& halfExtents, float mass)
    {
        // The base name has to be spelled out: this method hides it, and a plain Box(...) would
        // call itself without end.
        PhysicsKitActor* actor = PhysicsKitSceneFixture::Box(pose, halfExtents, mass);
        EXPECT_NE(nullptr, actor);
        return actor != nullptr ? actor->getShapes()[0] : nullptr;
    }

    // A description with valid settings that a test can use as it is or spoil in one field.
    PhysicsKitCapsuleControllerDesc Description(float x, float y, float z) const
    {
        PhysicsKitCapsuleControllerDesc desc;
        desc.position.x = x;
        desc.position.y = y;
        desc.position.z = z;
        desc.radius = kRadius;
        desc.height = kHeight;
        desc.skinWidth = kSkin;
        desc.stepOffset = 0.3f;
        // The limit is given as a cosine, so a steeper slope has a smaller value: cos 45° = 0.707,
        // with 30° at 0.866 on the walkable side and 60° at 0.5 beyond it.
        desc.slopeLimit = std::cos(45.0f * kPi / 180.0f);
        // m_Hits is const inside this const method, but the report must be able to write to it.
        // The cast is valid because the fixture member itself isn't declared const.
        desc.callback = const_cast<RecordingHits*>(&m_Hits);
        return desc;
    }

    // Starts at the resting height of 1.08, with the skin gap to the ground already in place, so
    // the first move doesn't begin with a drop.
    PhysicsKitCapsuleController* Controller(float x, float z)
    {
        PhysicsKitCapsuleController* controller = m_Manager->createController(m_Scene, Description(x, kStandingY, z));
        EXPECT_NE(nullptr, controller);
        return controller;
    }

    // Moves by velocity each step of 0.02 s, falling slowly; the last flags.
    uint32_t Walk(PhysicsKitCapsuleController& controller, const PhysicsKitVec3& velocity, int steps)
    {
        uint32_t flags = 0;
        for (int i = 0; i < steps; ++i)
        {
            // Only x and z of the velocity count. The -0.05 is a distance for each step, not a
            // speed, and keeps pressing the capsule to the ground so that the down flag shows
            // contact. Each move overwrites flags.
            controller.move(V(velocity.x * kStep, -0.05f, velocity.z * kStep), kAllGroups, 0.0f, flags);
            m_Manager->updateControllers();
            m_Scene->simulate(kStep);
            m_Scene->fetchResults(true);
        }
        return flags;
    }

    RecordingHits m_Hits;
    PhysicsKitControllerManager* m_Manager = nullptr;
    PhysicsKitShape* m_Ground = nullptr;
};

TEST_F(PhysicsKitControllerTest, StepsUpToTheOffsetAreClimbed)
{
    struct Case
    {
        const char* name;
        float stepHeight;
        bool climbed;
    };
    const Case cases[] = {{"0.25 under 0.3", 0.25f, true}, {"0.35 over 0.3", 0.35f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The front face stands at x = 5 - 3 = 2 and the top at stepHeight. 60 steps of 0.05 m
        // could carry the controller 3 m, well past that edge.
        Box(At(5, 0.5f * c.stepHeight, 0), V(3, 0.5f * c.stepHeight, 5), 0.0f);
        PhysicsKitCapsuleController* controller = Controller(0, 0);
        ASSERT_NE(nullptr, controller);
        const uint32_t flags = Walk(*controller, V(2.5f, 0, 0), 60);
        const PhysicsKitExtendedVec3& p = controller->getPosition();
        EXPECT_TRUE(flags & kControllerCollisionDown);
        if (c.climbed)
        {
            EXPECT_GT(p.x, 2.5);
            // For the 0.25 step this is 1.08 + 0.25 = 1.33: the whole capsule has been lifted,
            // skin gap included.
            EXPECT_NEAR(kStandingY + c.stepHeight, p.y, 0.01);
        }
        else
        {
            // The axis stops a radius and a skin short of the face: 2 - 0.3 - 0.08 = 1.62.
            EXPECT_NEAR(2.0 - kRadius - kSkin, p.x, 0.01);
            EXPECT_NEAR(kStandingY, p.y, 0.01);
            EXPECT_TRUE(flags & kControllerCollisionSides);
        }
    }
}

TEST_F(PhysicsKitControllerTest, SlopesUpToTheLimitAreWalked)
{
    struct Case
    {
        const char* name;
        float degrees;
        bool walked;
    };
    const Case cases[] = {{"30 degrees", 30.0f, true}, {"60 degrees", 60.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A ramp rising toward +x from (2, 0).
        const float a = c.degrees * kPi / 180.0f;
        // Places the centre so that the lower edge of the top face lands on (2, 0) at any angle.
        // The offset undoes the rotated corner (-5, 0.5). At 30 degrees the centre is (6.58,
        // 2.07), and adding the corner's (-4.58, -2.07) gives (2, 0).
        PhysicsKitPose ramp = At(2.0f + 5.0f * std::cos(a) + 0.5f * std::sin(a),
                                 5.0f * std::sin(a) - 0.5f * std::cos(a), 0);
        ramp.rotation = AboutAxis(0, 0, 1, c.degrees);
        Box(ramp, V(5, 0.5f, 5), 0.0f);
        PhysicsKitCapsuleController* controller = Controller(0, 0);
        ASSERT_NE(nullptr, controller);
        Walk(*controller, V(2.5f, 0, 0), 80);
        const PhysicsKitExtendedVec3& p = controller->getPosition();
        if (c.walked)
        {
            // 80 steps of 0.05 m allow 4 m at most, so 3.5 leaves room for some loss on the climb.
            EXPECT_GT(p.x, 3.5);
            // Standing on the slope: the capsule's lowest point over it.
            EXPECT_GT(p.y, kStandingY + (p.x - 2.0) * std::tan(a) - 0.2);
        }
        else
        {
            // On the steep ramp the capsule must stay in front of the foot and gain no height
            // beyond the tolerance.
            EXPECT_LT(p.x, 2.0);
            EXPECT_NEAR(kStandingY, p.y, 0.05);
        }
    }
}

TEST_F(PhysicsKitControllerTest, AWallIsSlidAlongAtTheTangentialSpeed)
{
    Box(At(0, 2, 1.5f), V(30, 2, 0.5f), 0.0f);
    PhysicsKitCapsuleController* controller = Controller(0, 0.3f);
    ASSERT_NE(nullptr, controller);
    // Brings the capsule to the wall before anything is measured. The wall's face is at z = 1, so
    // the axis can go from 0.3 to 0.62; at 0.01 m a step that takes 32 of the 40 steps.
    Walk(*controller, V(1.5f, 0, 0.5f), 40);
    // A copy, so the second walk can't change the starting point it is compared with.
    const PhysicsKitExtendedVec3 before = controller->getPosition();
    const uint32_t flags = Walk(*controller, V(1.5f, 0, 0.5f), 50);
    const PhysicsKitExtendedVec3& after = controller->getPosition();
    // 50 steps at 1.5 m/s make 1.5 m along the wall, with 2 percent (0.03 m) allowed either way.
    EXPECT_NEAR(1.5 * 50 * kStep, after.x - before.x, 0.02 * 1.5 * 50 * kStep);
    // The skin stays between the capsule and the wall.
    EXPECT_NEAR(1.0 - kRadius - kSkin, after.z, 0.006);
    EXPECT_EQ(kControllerCollisionSides | kControllerCollisionDown, flags);
}

TEST_F(PhysicsKitControllerTest, TheSkinIsKeptAsTheGapToTheGround)
{
    PhysicsKitCapsuleController* controller = m_Manager->createController(m_Scene, Description(0, 3, 0));
    ASSERT_NE(nullptr, controller);
    uint32_t flags = 0;
    // From y = 3 only 1.92 m are free above the resting height, so a move of 5 m must be cut short
    // by the ground.
    controller->move(V(0, -5, 0), kAllGroups, 0.0f, flags);
    EXPECT_EQ((uint32_t)kControllerCollisionDown, flags);
    EXPECT_NEAR(kStandingY, controller->getPosition().y, 0.006);
    // Together with the line above this makes the tolerance one-sided: the gap may be slightly
    // wider than the skin but not narrower.
    EXPECT_GE(controller->getPosition().y, kStandingY);
    ASSERT_EQ(1u, m_Hits.shapes.size());
    EXPECT_EQ(m_Ground, m_Hits.last.shape);
    EXPECT_NEAR(0.0, m_Hits.last.worldPos.y, 1e-3);
    EXPECT_NEAR(1.0f, m_Hits.last.worldNormal.y, 1e-3f);
    EXPECT_NEAR(-1.0f, m_Hits.last.dir.y, 1e-6f);
    // The report carries the length that was asked for, not the 1.92 m actually travelled.
    EXPECT_NEAR(5.0f, m_Hits.last.length, 1e-6f);

    // Rising into a ceiling sets the flag above.
    Box(At(0, 3.0f, 0), V(2, 0.5f, 2), 0.0f);
    // The ceiling's underside is at 2.5, so the centre stops at 2.5 - 0.08 - 0.3 - 0.7 = 1.42,
    // after 0.34 of the 2 m. The box is added only now because the controller started at y = 3,
    // where the box stands.
    controller->move(V(0, 2, 0), kAllGroups, 0.0f, flags);
    EXPECT_EQ((uint32_t)kControllerCollisionUp, flags);
    EXPECT_NEAR(2.5 - kSkin - kRadius - 0.5 * kHeight, controller->getPosition().y, 0.006);
}

TEST_F(PhysicsKitControllerTest, EachTouchedShapeIsReportedOncePerMove)
{
    // A wedge closing toward +x: sliding along one wall runs into the other
    // and back.
    PhysicsKitPose left = At(3.0f - 3.0f * std::cos(0.436f), 1, 3.0f * std::sin(0.436f) + 0.1f);
    // 25 degrees is the 0.436 rad used in the position. Turned this way, the centre lines of the
    // two walls end at x = 3 with z = 0.1 and -0.1, which closes the wedge there.
    left.rotation = AboutAxis(0, 1, 0, 25.0f);
    PhysicsKitPose right = At(3.0f - 3.0f * std::cos(0.436f), 1, -3.0f * std::sin(0.436f) - 0.1f);
    right.rotation = AboutAxis(0, 1, 0, -25.0f);
    PhysicsKitShape* leftWall = Box(left, V(3, 1, 0.1f), 0.0f);
    PhysicsKitShape* rightWall = Box(right, V(3, 1, 0.1f), 0.0f);
    PhysicsKitCapsuleController* controller = Controller(0, 0.2f);
    ASSERT_NE(nullptr, controller);
    uint32_t flags = 0;
    controller->move(V(3, -0.05f, 0.4f), kAllGroups, 0.0f, flags);
    std::map<PhysicsKitShape*, int> counts;
    for (PhysicsKitShape* shape : m_Hits.shapes)
        ++counts[shape];
    // Three reports in all and one for each known shape leave no room for a repeat or a fourth
    // shape. A shape that was missed would read as 0, since the map adds absent keys with that
    // count.
    EXPECT_EQ(3u, m_Hits.shapes.size());
    EXPECT_EQ(1, counts[leftWall]);
    EXPECT_EQ(1, counts[rightWall]);
    EXPECT_EQ(1, counts[m_Ground]);
    EXPECT_LT(controller->getPosition().x, 3.0);

    // A move shorter than the minimum distance moves nothing and reports
    // nothing.
    m_Hits.shapes.clear();
    const PhysicsKitExtendedVec3 before = controller->getPosition();
    // 0.01 m is under the minimum of 0.02 m passed here. flags still holds the result of the last
    // move, so the 0 expected next has to be written by this call.
    controller->move(V(0.01f, 0, 0), kAllGroups, 0.02f, flags);
    EXPECT_EQ(0u, flags);
    EXPECT_EQ(before.x, controller->getPosition().x);
    EXPECT_TRUE(m_Hits.shapes.empty());
}

TEST_F(PhysicsKitControllerTest, OtherControllersAreReportedAsControllersAndSkippedWhenCollisionIsOff)
{
    PhysicsKitCapsuleController* walker = Controller(0, 0);
    PhysicsKitCapsuleController* standing = Controller(2, 0);
    ASSERT_NE(nullptr, walker);
    ASSERT_NE(nullptr, standing);
    m_Manager->updateControllers();
    Walk(*walker, V(2.5f, 0, 0), 30);
    // Two radii but only one skin separate the axes: 2 - 0.6 - 0.08 = 1.32, short of the 1.5 m
    // that 30 free steps would give.
    EXPECT_NEAR(2.0 - 2.0 * kRadius - kSkin, walker->getPosition().x, 0.01);
    ASSERT_FALSE(m_Hits.controllers.empty());
    EXPECT_EQ(standing, m_Hits.controllers.back());

    standing->setCollision(false);
    EXPECT_FALSE(standing->getCollision());
    Walk(*walker, V(2.5f, 0, 0), 30);
    // Another 1.5 m from 1.32 leads to about 2.82, beyond the standing controller at x = 2, so it
    // was passed through.
    EXPECT_GT(walker->getPosition().x, 2.5);
}

TEST_F(PhysicsKitControllerTest, BodiesMeetTheCapsuleOnlyWithCollisionOn)
{
    for (bool collision : {true, false})
    {
        SCOPED_TRACE(collision ? "on" : "off");
        TearDown();
        SetUp();
        PhysicsKitCapsuleController* controller = Controller(0, 0);
        ASSERT_NE(nullptr, controller);
        controller->setCollision(collision);
        // A box flying at the capsule's middle without gravity.
        PhysicsKitShapeDesc shape(kShapeBox);
        shape.dimensions = V(0.2f, 0.2f, 0.2f);
        PhysicsKitBodyDesc body;
        body.mass = 1.0f;
        // Or-ed in, so flags the description sets by default are kept.
        body.flags |= kBodyDisableGravity;
        body.linearVelocity = V(3, 0, 0);
        PhysicsKitActorDesc desc;
        // The description holds only addresses, so shape and body must outlive the createActor
        // call.
        desc.shapes.push_back(&shape);
        desc.body = &body;
        desc.globalPose = At(-2, kStandingY, 0);
        PhysicsKitActor* box = m_Scene->createActor(desc);
        ASSERT_NE(nullptr, box);
        for (int i = 0; i < 100; ++i)
        {
            m_Manager->updateControllers();
            m_Scene->simulate(kStep);
            m_Scene->fetchResults(true);
        }
        // Unhindered, 100 steps of 0.02 s at 3 m/s take the box from -2 to about 4. With collision
        // on it has to stay on the near side of the capsule, whose surface is at x = -0.3.
        const float x = box->getGlobalPose().position.x;
        if (collision)
            EXPECT_LT(x, -0.4f);
        else
            EXPECT_GT(x, 3.5f);
    }
}

TEST_F(PhysicsKitControllerTest, NegativeOrNonFiniteSettingsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas can't capture anything, the local nan included.
        void (*spoil)(PhysicsKitCapsuleControllerDesc&);
    };
    const Case cases[] = {
        {"slope limit", [](PhysicsKitCapsuleControllerDesc& d) { d.slopeLimit = -0.1f; }},
        {"skin width", [](PhysicsKitCapsuleControllerDesc& d) { d.skinWidth = -0.01f; }},
        {"step offset", [](PhysicsKitCapsuleControllerDesc& d) { d.stepOffset = -0.3f; }},
        {"radius 0", [](PhysicsKitCapsuleControllerDesc& d) { d.radius = 0.0f; }},
        {"height 0", [](PhysicsKitCapsuleControllerDesc& d) { d.height = 0.0f; }},
        {"infinite radius", [](PhysicsKitCapsuleControllerDesc& d) { d.radius = INFINITY; }},
        {"position", [](PhysicsKitCapsuleControllerDesc& d) { d.position.y = std::nan(""); }},
        {"up direction", [](PhysicsKitCapsuleControllerDesc& d) { d.upDirection = 0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew each round, so exactly one setting is bad and the refusal can be put down to
        // it.
        PhysicsKitCapsuleControllerDesc desc = Description(0, kStandingY, 0);
        c.spoil(desc);
        m_Output.messages.clear();
        EXPECT_EQ(nullptr, m_Manager->createController(m_Scene, desc));
        EXPECT_EQ(1u, m_Output.messages.size());
    }
    EXPECT_EQ(0, m_Manager->getNbControllers());
    // The ground is the one actor left: a refused controller leaves none behind.
    EXPECT_EQ(1, m_Scene->getNbActors());

    PhysicsKitCapsuleController* controller = Controller(0, 0);
    ASSERT_NE(nullptr, controller);
    m_Output.messages.clear();
    EXPECT_FALSE(controller->setStepOffset(-1.0f));
    EXPECT_FALSE(controller->setStepOffset(nan));
    EXPECT_FALSE(controller->setRadius(0.0f));
    EXPECT_FALSE(controller->setHeight(-1.0f));
    PhysicsKitExtendedVec3 bad;
    bad.x = nan;
    EXPECT_FALSE(controller->setPosition(bad));
    // Starts non-zero, so the 0 expected after the refused move shows that flags is written even
    // then.
    uint32_t flags = 7;
    controller->move(V(nan, 0, 0), kAllGroups, 0.0f, flags);
    EXPECT_EQ(0u, flags);
    // One message for each refused call: two step offsets, the radius, the height, the position
    // and the move.
    EXPECT_EQ(6u, m_Output.messages.size());
    EXPECT_EQ(0.3f, controller->getStepOffset());
    EXPECT_EQ(kRadius, controller->getRadius());
    EXPECT_EQ(kHeight, controller->getHeight());
    EXPECT_EQ(kStandingY, (float)controller->getPosition().y);

    // Good values reach the capsule shape.
    EXPECT_TRUE(controller->setRadius(0.5f));
    EXPECT_TRUE(controller->setHeight(1.0f));
    EXPECT_EQ(0.5f, controller->getActor()->getShapes()[0]->getRadius());
    EXPECT_EQ(1.0f, controller->getActor()->getShapes()[0]->getHeight());
    // Takes the controller's actor out of the scene with it, so the ground is again the only one,
    // and the pointer must not be used afterwards.
    m_Manager->releaseController(*controller);
    EXPECT_EQ(0, m_Manager->getNbControllers());
    EXPECT_EQ(1, m_Scene->getNbActors());
}
} // namespace
