// The SDK parameters the kit acts on beyond the solver's and the bodies'
// defaults, stepped with real Bullet: continuous collision detection (8) and
// its epsilon (73) for a fast body with a CCD skeleton, and the improved
// spring solver (98) on a stiff drive and a stiff suspension.
#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitWheelShape.h"
#include "Platform/physicskit/Support/PhysicsKitTestScene.h"

#include <algorithm>
#include <cmath>

namespace
{
class PhysicsKitParameterTest : public PhysicsKitSceneFixture
{
protected:
    // A 0.2 m box with a CCD skeleton of its corners, at the origin.
    PhysicsKitActor* SweptBox()
    {
        const float h = 0.1f;
        const float points[24] = {-h, -h, -h, h, -h, -h, h, h, -h, -h, h, -h,
                                  -h, -h, h,  h, -h, h,  h, h, h,  -h, h, h};
        const uint32_t triangles[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                        1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};
        m_Skeleton = m_SDK->createCCDSkeleton(points, 8, triangles, 12);
        PhysicsKitShapeDesc shape(kShapeBox);
        shape.dimensions = V(h, h, h);
        shape.ccdSkeleton = m_Skeleton;
        PhysicsKitBodyDesc body;
        body.mass = 1.0f;
        PhysicsKitActorDesc actor;
        actor.shapes.push_back(&shape);
        actor.body = &body;
        return m_Scene->createActor(actor);
    }

    PhysicsKitCCDSkeleton* m_Skeleton = nullptr;
};

TEST_F(PhysicsKitParameterTest, AFastBodyIsSweptOnlyWithContinuousCollisionOnAndMotionBeyondTheEpsilon)
{
    struct Case
    {
        const char* name;
        float continuous;   // parameter 8 when the body is made
        float switchedTo;   // and before the first step
        float epsilon;      // parameter 73
        bool stopped;
    };
    const Case cases[] = {{"off: it passes the wall", 0.0f, 0.0f, 0.01f, false},
                          {"on: the sweep stops it", 1.0f, 1.0f, 0.01f, true},
                          {"switched on after the body was made", 0.0f, 1.0f, 0.01f, true},
                          {"switched off after the body was made", 1.0f, 0.0f, 0.01f, false},
                          {"on, but the step's motion is within the epsilon", 1.0f, 1.0f, 100.0f, false}};
    EXPECT_EQ(0.0f, m_SDK->getParameter(kParamContinuousCD));
    EXPECT_FLOAT_EQ(0.01f, m_SDK->getParameter(kParamCCDEpsilon));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Scene->setGravity(V(0, 0, 0));
        // A 2 cm wall at x = 5; the body moves 4 m a step.
        PhysicsKitActor* wall = Box(At(5, 0, 0), V(0.01f, 2, 2), 0.0f);
        m_SDK->setParameter(kParamContinuousCD, c.continuous);
        PhysicsKitActor* body = SweptBox();
        m_SDK->setParameter(kParamContinuousCD, c.switchedTo);
        m_SDK->setParameter(kParamCCDEpsilon, c.epsilon);
        body->setLinearVelocity(V(200, 0, 0));
        Step(3);
        const float x = body->getGlobalPose().position.x;
        if (c.stopped)
            EXPECT_LT(x, 5.0f);
        else
            EXPECT_GT(x, 5.0f);
        m_Scene->releaseActor(*body);
        m_Scene->releaseActor(*wall);
        m_SDK->releaseCCDSkeleton(*m_Skeleton);
    }
}

TEST_F(PhysicsKitParameterTest, TheImprovedSpringSolverKeepsAStiffDriveFromBlowingUp)
{
    EXPECT_EQ(1.0f, m_SDK->getParameter(kParamImprovedSpringSolver));
    // 10^4 N/m on 1 kg over 0.02 s substeps, undamped, towards x = 0.1 m:
    // held within its swing, or growing without bound.
    for (const float improved : {1.0f, 0.0f})
    {
        SCOPED_TRACE(testing::Message() << "parameter 98 " << improved);
        m_SDK->setParameter(kParamImprovedSpringSolver, improved);
        m_Scene->setGravity(V(0, 0, 0));
        PhysicsKitActor* box = Box(At(0, 0, 0), V(0.1f, 0.1f, 0.1f), 1.0f);
        PhysicsKitD6JointDesc desc;
        desc.actor[0] = box;
        desc.localAxis[0] = desc.localAxis[1] = V(1, 0, 0);
        desc.localNormal[0] = desc.localNormal[1] = V(0, 1, 0);
        desc.xMotion = kD6MotionFree;
        desc.yMotion = desc.zMotion = kD6MotionLocked;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kD6MotionLocked;
        desc.xDrive.driveType = kD6DrivePosition;
        desc.xDrive.spring = 1e4f;
        desc.drivePosition = V(0.1f, 0, 0);
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        float widest = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            widest = std::max(widest, std::fabs(box->getGlobalPose().position.x));
        }
        if (improved != 0.0f)
            EXPECT_LT(widest, 0.21f);
        else
            EXPECT_GT(widest, 1.0f);
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*box);
    }
}
TEST_F(PhysicsKitParameterTest, TheImprovedSpringSolverKeepsAStiffSuspensionFromThrowingItsBody)
{
    // A 10 kg box on one centred wheel with a 10^6 N/m spring: about 100
    // times what a 0.02 s substep holds for that mass.
    for (const float improved : {1.0f, 0.0f})
    {
        SCOPED_TRACE(testing::Message() << "parameter 98 " << improved);
        m_SDK->setParameter(kParamImprovedSpringSolver, improved);
        PhysicsKitActor* ground = Box(At(0, -0.5f, 0), V(10, 0.5f, 10), 0.0f);
        PhysicsKitActor* body = Box(At(0, 0.5f, 0), V(0.2f, 0.1f, 0.2f), 10.0f);
        PhysicsKitWheelShapeDesc wheel;
        wheel.localPose.position = V(0, -0.1f, 0);
        wheel.radius = 0.2f;
        wheel.suspensionTravel = 0.2f;
        wheel.suspension.spring = 1e6f;
        wheel.suspension.damper = 0.0f;
        ASSERT_NE(nullptr, body->createShape(wheel));
        float highest = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            highest = std::max(highest, body->getGlobalPose().position.y);
        }
        if (improved != 0.0f)
        {
            EXPECT_LT(highest, 0.6f);
            // On the wheel, the spring a little compressed, not on the ground.
            EXPECT_NEAR(0.48f, body->getGlobalPose().position.y, 0.05f);
        }
        else
            EXPECT_GT(highest, 2.0f);
        m_Scene->releaseActor(*body);
        m_Scene->releaseActor(*ground);
    }
}
} // namespace
