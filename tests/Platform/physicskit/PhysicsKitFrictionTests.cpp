// The kit's friction and iteration counts stepped with real Bullet: static
// friction holding a box on a slope up to its angle, the dynamic one once it
// slides, the second friction pair along an anisotropic material's
// direction, and bodies solved with their own island's iteration count.
#include "Platform/physicskit/PhysicsKitMaterial.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Platform/physicskit/Support/PhysicsKitTestAngles.h"
#include "Platform/physicskit/Support/PhysicsKitTestScene.h"

#include <cmath>
#include <string>

namespace
{
const float kG = 9.81f;

class PhysicsKitFrictionTest : public PhysicsKitSceneFixture
{
protected:
    void SetUp() override
    {
        PhysicsKitSceneFixture::SetUp();
        // The penetration the physics manager sets.
        m_SDK->setParameter(kParamMinPenetration, 0.01f);
    }

    PhysicsKitMaterial* Material(float dynamic, float stat, int combine = kCombineAverage)
    {
        PhysicsKitMaterialDesc desc;
        desc.dynamicFriction = dynamic;
        desc.staticFriction = stat;
        desc.frictionCombineMode = combine;
        return m_Scene->createMaterial(desc);
    }

    // A static ground whose top is y = 0 and a 1 m box resting on it, both
    // of the material.
    PhysicsKitActor* BoxOnGround(const PhysicsKitMaterial& ground, const PhysicsKitMaterial& box)
    {
        PhysicsKitActor* floor = Box(At(0, -0.5f, 0), V(50, 0.5f, 50), 0.0f);
        floor->getShapes()[0]->setMaterial(ground.getMaterialIndex());
        PhysicsKitActor* body = Box(At(0, 0.5f, 0), V(0.5f, 0.5f, 0.5f), 1.0f);
        body->getShapes()[0]->setMaterial(box.getMaterialIndex());
        return body;
    }
};

TEST_F(PhysicsKitFrictionTest, ABoxOnASlopeStaysBelowTheStaticAngleAndSlidesWithTheDynamicFrictionAbove)
{
    struct Case
    {
        const char* name;
        float degrees;
        float dynamic, stat;
        float push;  // down the slope at the start [m/s]
        bool slides;
    };
    // tan 20 = 0.36, tan 29 = 0.55, tan 33 = 0.65, tan 45 = 1. The slope is
    // gravity turned about z.
    const Case cases[] = {
        {"held well below the static angle", 20.0f, 0.3f, 0.6f, 0.0f, false},
        {"held just below it", 29.0f, 0.3f, 0.6f, 0.0f, false},
        {"slides just above it", 33.0f, 0.3f, 0.6f, 0.0f, true},
        {"slides well above it", 45.0f, 0.3f, 0.6f, 0.0f, true},
        {"slides without static friction", 20.0f, 0.3f, 0.3f, 0.0f, true},
        {"static below dynamic counts as dynamic", 25.0f, 0.6f, 0.1f, 0.0f, false},
        {"once moving the dynamic friction acts", 20.0f, 0.3f, 0.6f, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float theta = c.degrees * kPi / 180.0f;
        PhysicsKitMaterial* material = Material(c.dynamic, c.stat);
        PhysicsKitActor* box = BoxOnGround(*material, *material);
        // Settled on level ground first, then tilted.
        m_Scene->setGravity(V(0, -kG, 0));
        Step(5);
        m_Scene->setGravity(V(kG * std::sin(theta), -kG * std::cos(theta), 0));
        box->setLinearVelocity(V(c.push, 0, 0));
        Step(25);
        const float x0 = box->getGlobalPose().position.x;
        const float v0 = box->getLinearVelocity().x;
        Step(25);
        const float x1 = box->getGlobalPose().position.x;
        const float v1 = box->getLinearVelocity().x;
        if (!c.slides)
        {
            EXPECT_NEAR(0.0f, x1, 0.005f);
            EXPECT_NEAR(0.0f, v1, 0.01f);
        }
        else
        {
            EXPECT_GT(x1 - x0, 0.1f);
            // The acceleration of the dynamic friction: g (sin - mu cos).
            const float expected = kG * (std::sin(theta) - c.dynamic * std::cos(theta));
            EXPECT_NEAR(expected, (v1 - v0) / 0.5f, 0.12f);
        }
        EXPECT_NEAR(0.5f, box->getGlobalPose().position.y, 0.02f) << "on the ground";
        m_Scene->releaseActor(*box);
        m_Scene->releaseActor(*m_Scene->getActors()[0]);
        m_Scene->releaseMaterial(*material);
    }
}

// A real slope: a 40 x 1 x 40 static box turned about z, and a unit box of
// the same turn placed on it, stepped in frames of 1/30 s as the physics
// manager steps (one substep a frame). Downhill is the slope's -x.
class PhysicsKitSlopeTest : public PhysicsKitFrictionTest
{
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override
    {
        PhysicsKitFrictionTest::SetUp();
        m_Scene->setTiming(1.0f, 8, 1);
    }

    static PhysicsKitPose Turned(float theta, const PhysicsKitVec3& position)
    {
        PhysicsKitPose pose;
        pose.position = position;
        pose.rotation.z = std::sin(theta / 2.0f);
        pose.rotation.w = std::cos(theta / 2.0f);
        return pose;
    }

    // The box's centre `gap` above touching (negative: sunk in).
    PhysicsKitActor* PlaceOnSlope(float theta, float gap, const PhysicsKitMaterial& ground,
                                  const PhysicsKitMaterial& material)
    {
        PhysicsKitActor* slope = Box(Turned(theta, V(0, 0, 0)), V(20, 0.5f, 20), 0.0f);
        slope->getShapes()[0]->setMaterial(ground.getMaterialIndex());
        const float up = 1.0f + gap;
        PhysicsKitActor* box = Box(Turned(theta, V(-std::sin(theta) * up, std::cos(theta) * up, 0)), V(0.5f, 0.5f, 0.5f), 1.0f);
        box->getShapes()[0]->setMaterial(material.getMaterialIndex());
        return box;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Scene->simulate(kFrame);
            m_Scene->fetchResults(true);
        }
    }

    static float Downhill(float theta, const PhysicsKitVec3& v) { return -(v.x * std::cos(theta) + v.y * std::sin(theta)); }

    void Clear()
    {
        while (m_Scene->getNbActors() > 0)
            m_Scene->releaseActor(*m_Scene->getActors()[m_Scene->getNbActors() - 1]);
    }
};

TEST_F(PhysicsKitSlopeTest, StaticFrictionHoldsFromTheFirstContactAndDynamicFrictionSlidesAboveTheStaticAngle)
{
    enum Start
    {
        kTouching,   // placed at rest exactly touching
        kSunk,       // placed 5 mm into the slope
        kAbove,      // placed 5 mm above it
        kArriving,   // placed touching, moving downhill at 1 m/s
        kSettled,    // settled on level ground, then the slope turned (by gravity)
    };
    struct Case
    {
        const char* name;
        float degrees;
        float dynamic, stat;
        Start start;
        bool slides;
    };
    // tan 20 = 0.36, tan 25 = 0.47, tan 35 = 0.70.
    const Case cases[] = {
        {"25, touching: held", 25.0f, 0.3f, 0.6f, kTouching, false},
        {"25, sunk in: held", 25.0f, 0.3f, 0.6f, kSunk, false},
        {"25, just above: held", 25.0f, 0.3f, 0.6f, kAbove, false},
        {"25, settled first: held", 25.0f, 0.3f, 0.6f, kSettled, false},
        {"35, touching: slides", 35.0f, 0.3f, 0.6f, kTouching, true},
        {"35, just above: slides", 35.0f, 0.3f, 0.6f, kAbove, true},
        {"35, settled first: slides", 35.0f, 0.3f, 0.6f, kSettled, true},
        {"25, arriving: the dynamic friction cannot stop it", 25.0f, 0.3f, 0.6f, kArriving, true},
        {"20, arriving: slowed by the dynamic friction, then held", 20.0f, 0.5f, 0.6f, kArriving, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float theta = c.degrees * kPi / 180.0f;
        PhysicsKitMaterial* material = Material(c.dynamic, c.stat);
        PhysicsKitActor* box = nullptr;
        if (c.start == kSettled)
        {
            box = BoxOnGround(*material, *material);
            Frames(5);
            m_Scene->setGravity(V(-kG * std::sin(theta), -kG * std::cos(theta), 0));
        }
        else
        {
            const float gap = c.start == kSunk ? -0.005f : c.start == kAbove ? 0.005f : 0.0f;
            box = PlaceOnSlope(theta, gap, *material, *material);
            if (c.start == kArriving)
                box->setLinearVelocity(V(-std::cos(theta), -std::sin(theta), 0));
        }
        const PhysicsKitVec3 start = box->getGlobalPose().position;
        Frames(120);
        const PhysicsKitVec3 end = box->getGlobalPose().position;
        // The slope's frame and the level ground's (gravity turned) both
        // measure downhill by the same formula.
        const float sinT = c.start == kSettled ? 0.0f : std::sin(theta);
        const float cosT = c.start == kSettled ? 1.0f : std::cos(theta);
        const float travelled = -((end.x - start.x) * cosT + (end.y - start.y) * sinT);
        const float t = 120 * kFrame;
        if (c.slides && c.start != kArriving)
        {
            const float expected = 0.5f * kG * (std::sin(theta) - c.dynamic * std::cos(theta)) * t * t;
            EXPECT_NEAR(expected, travelled, 0.1f * expected);
        }
        else if (c.slides)
        {
            EXPECT_GT(travelled, 4.0f);
        }
        else if (c.start == kArriving)
        {
            // 1 m/s slowed at g (0.5 cos 20 - sin 20) = 1.25 m/s^2 stops
            // after 0.4 m.
            EXPECT_NEAR(0.4f, travelled, 0.08f);
            const float before = travelled;
            Frames(60);
            const PhysicsKitVec3 later = box->getGlobalPose().position;
            EXPECT_NEAR(before, -((later.x - start.x) * cosT + (later.y - start.y) * sinT), 0.01f);
        }
        else
        {
            // Placed above, it falls straight down onto the slope first.
            const float landing = c.start == kAbove ? 0.005f * std::tan(theta) : 0.0f;
            EXPECT_NEAR(landing, travelled, 0.01f);
            EXPECT_LT(Length(box->getLinearVelocity()), 0.01f);
        }
        m_Scene->setGravity(V(0, -kG, 0));
        Clear();
        m_Scene->releaseMaterial(*material);
    }
}

TEST_F(PhysicsKitSlopeTest, PlacedOnASlopeAnAnisotropicBoxHoldsOrSlidesByThePairOfTheWayItWouldSlide)
{
    struct Case
    {
        const char* name;
        PhysicsKitVec3 direction; // of anisotropy, in the slope's frame
        bool slides;
    };
    // 25 degrees (tan 0.47): along the direction static 0.6, dynamic 0.1;
    // across it 0.3 both ways.
    const Case cases[] = {{"downhill along the direction: held", V(1, 0, 0), false},
                          {"downhill across it: slides", V(0, 0, 1), true}};
    const float theta = 25.0f * kPi / 180.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsKitMaterialDesc desc;
        desc.dynamicFriction = desc.staticFriction = 0.3f;
        desc.dynamicFrictionV = 0.1f;
        desc.staticFrictionV = 0.6f;
        desc.dirOfAnisotropy = c.direction;
        desc.flags = kMaterialAnisotropic;
        desc.frictionCombineMode = kCombineMin;
        PhysicsKitMaterial* rails = m_Scene->createMaterial(desc);
        PhysicsKitMaterial* plain = Material(0.8f, 0.8f);
        PhysicsKitActor* box = PlaceOnSlope(theta, 0.0f, *rails, *plain);
        const PhysicsKitVec3 start = box->getGlobalPose().position;
        Frames(60);
        const PhysicsKitVec3 end = box->getGlobalPose().position;
        const float travelled = Downhill(theta, V(end.x - start.x, end.y - start.y, end.z - start.z));
        if (c.slides)
            EXPECT_GT(travelled, 0.5f);
        else
            EXPECT_NEAR(0.0f, travelled, 0.01f);
        Clear();
        m_Scene->releaseMaterial(*rails);
        m_Scene->releaseMaterial(*plain);
    }
}

TEST_F(PhysicsKitFrictionTest, ABoxPushedAlongAnAnisotropicDirectionSlidesOnItsSecondFrictionPair)
{
    struct Case
    {
        const char* name;
        PhysicsKitVec3 direction;
        bool anisotropic;
        PhysicsKitVec3 push;
        PhysicsKitVec3 after; // the velocity 0.3 s later
    };
    // Across the direction 0.5 (4.9 m/s^2), along it 0.1 (0.98 m/s^2).
    const float d = 3.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"along", V(1, 0, 0), true, V(3, 0, 0), V(3.0f - 0.1f * kG * 0.3f, 0, 0)},
        {"across", V(1, 0, 0), true, V(0, 0, 3), V(0, 0, 3.0f - 0.5f * kG * 0.3f)},
        {"along a turned direction", V(0, 0, 1), true, V(0, 0, 3), V(0, 0, 3.0f - 0.1f * kG * 0.3f)},
        {"across a turned direction", V(0, 0, 1), true, V(3, 0, 0), V(3.0f - 0.5f * kG * 0.3f, 0, 0)},
        {"aslant: each part slows by its own pair", V(1, 0, 0), true, V(d, 0, d),
         V(d - 0.1f * kG * 0.3f, 0, d - 0.5f * kG * 0.3f)},
        {"flag off: the first pair everywhere", V(1, 0, 0), false, V(3, 0, 0), V(3.0f - 0.5f * kG * 0.3f, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The ground's minimum combine gives its own values against the
        // box's 0.8.
        PhysicsKitMaterialDesc desc;
        desc.dynamicFriction = desc.staticFriction = 0.5f;
        desc.dynamicFrictionV = desc.staticFrictionV = 0.1f;
        desc.dirOfAnisotropy = c.direction;
        desc.flags = c.anisotropic ? kMaterialAnisotropic : 0;
        desc.frictionCombineMode = kCombineMin;
        PhysicsKitMaterial* rails = m_Scene->createMaterial(desc);
        PhysicsKitMaterial* plain = Material(0.8f, 0.8f);
        PhysicsKitActor* box = BoxOnGround(*rails, *plain);
        Step(5);
        box->setLinearVelocity(c.push);
        Step(15);
        const PhysicsKitVec3 v = box->getLinearVelocity();
        EXPECT_NEAR(c.after.x, v.x, 0.12f);
        EXPECT_NEAR(c.after.z, v.z, 0.12f);
        m_Scene->releaseActor(*box);
        m_Scene->releaseActor(*m_Scene->getActors()[0]);
        m_Scene->releaseMaterial(*rails);
        m_Scene->releaseMaterial(*plain);
    }
}

TEST_F(PhysicsKitFrictionTest, OnASlopeAnAnisotropicBoxHoldsByTheStaticPairOfTheWayItWouldSlide)
{
    struct Case
    {
        const char* name;
        PhysicsKitVec3 downhill; // gravity's pull along the ground
        bool slides;
    };
    // 25 degrees (tan 0.47): the second pair along x holds statically at
    // 0.6 and slides at 0.1; the first, across it, is 0.3 both ways.
    const Case cases[] = {{"along the direction: held", V(1, 0, 0), false},
                          {"across it: slides", V(0, 0, 1), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsKitMaterialDesc desc;
        desc.dynamicFriction = desc.staticFriction = 0.3f;
        desc.dynamicFrictionV = 0.1f;
        desc.staticFrictionV = 0.6f;
        desc.dirOfAnisotropy = V(1, 0, 0);
        desc.flags = kMaterialAnisotropic;
        desc.frictionCombineMode = kCombineMin;
        PhysicsKitMaterial* rails = m_Scene->createMaterial(desc);
        PhysicsKitMaterial* plain = Material(0.8f, 0.8f);
        PhysicsKitActor* box = BoxOnGround(*rails, *plain);
        m_Scene->setGravity(V(0, -kG, 0));
        Step(5);
        const float theta = 25.0f * kPi / 180.0f;
        const float pull = kG * std::sin(theta);
        m_Scene->setGravity(V(pull * c.downhill.x, -kG * std::cos(theta), pull * c.downhill.z));
        Step(50);
        const PhysicsKitVec3 p = box->getGlobalPose().position;
        const float moved = p.x * c.downhill.x + p.z * c.downhill.z;
        if (c.slides)
            EXPECT_GT(moved, 0.5f);
        else
            EXPECT_NEAR(0.0f, moved, 0.005f);
        m_Scene->releaseActor(*box);
        m_Scene->releaseActor(*m_Scene->getActors()[0]);
        m_Scene->releaseMaterial(*rails);
        m_Scene->releaseMaterial(*plain);
    }
}

// A chain of light links hung from the world under a heavy end: how far its
// joints stretch depends on the solver iterations it gets.
class PhysicsKitIterationTest : public PhysicsKitSceneFixture
{
protected:
    static const int kLinks = 6;

    struct Chain
    {
        PhysicsKitActor* links[kLinks];
    };

    Chain HangChain(float x, int iterations)
    {
        Chain chain;
        for (int i = 0; i < kLinks; ++i)
        {
            const float mass = i == kLinks - 1 ? 100.0f : 1.0f;
            chain.links[i] = Box(At(x, -0.5f - i, 0), V(0.1f, 0.5f, 0.1f), mass);
            chain.links[i]->setSolverIterationCount(iterations);
            PhysicsKitD6JointDesc joint;
            joint.actor[0] = chain.links[i];
            joint.actor[1] = i > 0 ? chain.links[i - 1] : nullptr;
            joint.localAnchor[0] = V(0, 0.5f, 0);
            joint.localAnchor[1] = i > 0 ? V(0, -0.5f, 0) : V(x, 0, 0);
            joint.xMotion = joint.yMotion = joint.zMotion = kD6MotionLocked;
            EXPECT_NE(nullptr, m_Scene->createJoint(joint));
        }
        return chain;
    }

    void NewScene()
    {
        m_SDK->releaseScene(*m_Scene);
        PhysicsKitSceneDesc desc;
        desc.gravity = V(0, -9.81f, 0);
        m_Scene = m_SDK->createScene(desc);
        m_Scene->setTiming(kStep, 8, 0);
    }

    // How far the heavy end hangs below where the joints hold it [m].
    static float Stretch(const Chain& chain) { return -(chain.links[kLinks - 1]->getGlobalPose().position.y + kLinks - 0.5f); }
};

TEST_F(PhysicsKitIterationTest, EachIslandIsSolvedWithTheLargestIterationCountOfItsBodies)
{
    struct Run
    {
        const char* name;
        int first, second; // the two chains' counts; 0: no second chain
        int heavyEnd;      // the first chain's heavy end's count; 0: the chain's
    };
    const Run runs[] = {{"2 alone", 2, 0, 0}, {"60 alone", 60, 0, 0}, {"2 beside 60", 2, 60, 0},
                        {"2 with a heavy end of 60", 2, 0, 60}};
    float stretch[4][2] = {};
    for (int r = 0; r < 4; ++r)
    {
        NewScene();
        Chain first = HangChain(0.0f, runs[r].first);
        if (runs[r].heavyEnd > 0)
            first.links[kLinks - 1]->setSolverIterationCount(runs[r].heavyEnd);
        Chain second = {};
        if (runs[r].second > 0)
            second = HangChain(5.0f, runs[r].second);
        Step(50);
        stretch[r][0] = Stretch(first);
        if (runs[r].second > 0)
            stretch[r][1] = Stretch(second);
    }
    // Measured: 2.3 m at 2 iterations, 0.04 m at 60.
    EXPECT_GT(stretch[0][0], 3.0f * stretch[1][0]) << "the count matters";
    // Chains apart are islands apart: each keeps its own count.
    EXPECT_NEAR(stretch[0][0], stretch[2][0], 0.1f * stretch[0][0]);
    EXPECT_NEAR(stretch[1][0], stretch[2][1], 0.1f * stretch[0][0]);
    // One body of 60 in the island: the whole chain is solved with 60.
    EXPECT_NEAR(stretch[1][0], stretch[3][0], 0.1f * stretch[0][0]);
}
} // namespace
