// The D6 joint's round limits stepped with real Bullet: two limited swings
// form an elliptical cone whether the linear motion is locked or not, two or
// three limited linear axes a sphere, both stop a body at their edge or
// bounce it back by their restitution, and a soft sphere gives by weight
// over spring.
#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Platform/physicskit/Support/PhysicsKitTestAngles.h"
#include "Platform/physicskit/Support/PhysicsKitTestScene.h"

#include <algorithm>
#include <cmath>

namespace
{
class PhysicsKitD6LimitTest : public PhysicsKitSceneFixture
{
protected:
    // A box held at its centre to the world at the origin, frames along the
    // world axes (twist about x, swing 1 about y, swing 2 about z), every
    // motion locked; no gravity, no damping.
    PhysicsKitD6JointDesc HeldBox(const PhysicsKitVec3& halfExtents)
    {
        m_Scene->setGravity(V(0, 0, 0));
        m_Box = Box(At(0, 0, 0), halfExtents, 1.0f);
        m_Box->setAngularDamping(0.0f);
        PhysicsKitD6JointDesc desc;
        desc.actor[0] = m_Box;
        desc.localAxis[0] = desc.localAxis[1] = V(1, 0, 0);
        desc.localNormal[0] = desc.localNormal[1] = V(0, 1, 0);
        desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLocked;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kD6MotionLocked;
        return desc;
    }

    // Swings of 40 degrees about y and 20 about z; the linear motion locked,
    // or limited to a sphere the centred anchor never leaves.
    PhysicsKitD6JointDesc Cone(bool linearLocked, float restitution)
    {
        PhysicsKitD6JointDesc desc = HeldBox(V(0.5f, 0.1f, 0.1f));
        desc.swing1Motion = desc.swing2Motion = kD6MotionLimited;
        desc.swing1Limit.value = 40.0f / 180.0f * kPi;
        desc.swing2Limit.value = 20.0f / 180.0f * kPi;
        desc.swing1Limit.restitution = desc.swing2Limit.restitution = restitution;
        if (!linearLocked)
        {
            desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLimited;
            desc.linearLimit.value = 0.05f;
        }
        return desc;
    }

    PhysicsKitActor* m_Box = nullptr;
};

// The cone's edge in the direction phi of the swing axis in the y-z plane:
// 1 / r^2 = cos^2 phi / a^2 + sin^2 phi / b^2.
float Edge(float phiDegrees)
{
    const float a = 40.0f, b = 20.0f;
    const float c = std::cos(phiDegrees / 180.0f * kPi), s = std::sin(phiDegrees / 180.0f * kPi);
    return 1.0f / std::sqrt(c * c / (a * a) + s * s / (b * b));
}

TEST_F(PhysicsKitD6LimitTest, ADriveIntoTwoLimitedSwingsStopsAtTheEllipseWhateverTheLinearMotion)
{
    struct Case
    {
        float phi;
        bool linearLocked;
    };
    // A box of two limited swings would let the diagonal reach 44 degrees.
    const Case cases[] = {{0.0f, true}, {45.0f, true}, {90.0f, true}, {0.0f, false}, {45.0f, false}, {90.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "phi " << c.phi << (c.linearLocked ? " locked" : " sphere"));
        PhysicsKitD6JointDesc desc = Cone(c.linearLocked, 0.0f);
        // A velocity drive about the axis at phi keeps pushing into the cone.
        const float phi = c.phi / 180.0f * kPi;
        desc.swingDrive.driveType = kD6DriveVelocity;
        desc.swingDrive.damping = 5.0f;
        desc.driveAngularVelocity = V(0, std::cos(phi), std::sin(phi));
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        EXPECT_EQ(c.linearLocked, joint->isD6Joint()->isConeTwist());
        float widest = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            widest = std::max(widest, SwingDegrees(m_Box->getGlobalPose().rotation));
        }
        EXPECT_NEAR(Edge(c.phi), widest, 1.5f);
        EXPECT_NEAR(Edge(c.phi), SwingDegrees(m_Box->getGlobalPose().rotation), 1.5f) << "held at the edge";
        EXPECT_LT(Length(m_Box->getGlobalPose().position), 0.051f);
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*m_Box);
    }
}

TEST_F(PhysicsKitD6LimitTest, ASwingMeetingTheEllipseBouncesBackByItsRestitution)
{
    struct Case
    {
        float phi;
        bool linearLocked;
        float restitution;
    };
    const Case cases[] = {{0.0f, true, 0.0f}, {0.0f, true, 0.8f}, {90.0f, true, 0.5f},
                          {45.0f, false, 0.0f}, {45.0f, false, 0.8f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "phi " << c.phi << (c.linearLocked ? " locked" : " sphere") << " bounce "
                                        << c.restitution);
        PhysicsKitJoint* joint = m_Scene->createJoint(Cone(c.linearLocked, c.restitution));
        ASSERT_NE(nullptr, joint);
        const float phi = c.phi / 180.0f * kPi;
        const PhysicsKitVec3 axis = V(0, std::cos(phi), std::sin(phi));
        m_Box->setAngularVelocity(V(0, 2.0f * axis.y, 2.0f * axis.z));
        // 2 rad/s reaches the widest edge (40 degrees) within 0.35 s.
        Step(25);
        const float after = Dot(m_Box->getAngularVelocity(), axis);
        EXPECT_NEAR(-2.0f * c.restitution, after, 0.15f);
        EXPECT_LT(SwingDegrees(m_Box->getGlobalPose().rotation), Edge(c.phi) + 1.5f);
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*m_Box);
    }
}

TEST_F(PhysicsKitD6LimitTest, LimitedLinearAxesFormASphereThatStopsOrBouncesABody)
{
    struct Case
    {
        const char* name;
        int limitedAxes; // x and y, or x, y and z
        PhysicsKitVec3 direction;
        float restitution;
    };
    const float h = std::sqrt(0.5f), t = std::sqrt(1.0f / 3.0f);
    const Case cases[] = {{"along x", 2, V(1, 0, 0), 0.0f},
                          {"diagonal in the plane", 2, V(h, h, 0), 0.0f},
                          {"diagonal in space", 3, V(t, t, t), 0.0f},
                          {"diagonal with a bounce", 2, V(h, h, 0), 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsKitD6JointDesc desc = HeldBox(V(0.1f, 0.1f, 0.1f));
        desc.xMotion = desc.yMotion = kD6MotionLimited;
        desc.zMotion = c.limitedAxes == 3 ? kD6MotionLimited : kD6MotionLocked;
        desc.linearLimit.value = 0.5f;
        desc.linearLimit.restitution = c.restitution;
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        m_Box->setLinearVelocity(V(c.direction.x, c.direction.y, c.direction.z));
        float farthest = 0.0f;
        for (int i = 0; i < 40; ++i)
        {
            Step();
            farthest = std::max(farthest, Length(m_Box->getGlobalPose().position));
        }
        // A box of limits would let a diagonal reach 0.71 m (0.87 in space).
        EXPECT_NEAR(0.5f, farthest, 0.01f);
        EXPECT_NEAR(-c.restitution, Dot(m_Box->getLinearVelocity(), c.direction), 0.05f);
        if (c.restitution == 0.0f)
        {
            EXPECT_NEAR(0.5f, Length(m_Box->getGlobalPose().position), 0.01f) << "resting on the sphere";
        }
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*m_Box);
    }
}

TEST_F(PhysicsKitD6LimitTest, ASoftSphereGivesByWeightOverSpring)
{
    // x and y limited to 0.3 m, spring 100 N/m: a 1 kg box hangs 9.81 / 100 m
    // beyond it.
    PhysicsKitD6JointDesc desc = HeldBox(V(0.1f, 0.1f, 0.1f));
    m_Scene->setGravity(V(0, -9.81f, 0));
    desc.xMotion = desc.yMotion = kD6MotionLimited;
    desc.linearLimit.value = 0.3f;
    desc.linearLimit.spring = 100.0f;
    desc.linearLimit.damping = 10.0f;
    PhysicsKitJoint* joint = m_Scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    Step(200);
    EXPECT_NEAR(-(0.3f + 0.0981f), m_Box->getGlobalPose().position.y, 0.01f);
    EXPECT_NEAR(0.0f, m_Box->getGlobalPose().position.x, 1e-3f);
}
} // namespace
