// ConstantForce through the fixed-update pass and the physics step: the four
// vectors in world and local space, a body that is missing or kinematic,
// enabling, and two fixed steps in one frame.
#include "PhysicsTestContext.h"

#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/GameCode/BehaviourManager.h"

#include <cmath>

using Orrex::GameObject;

namespace
{
class ConstantForceTest : public PhysicsTest
{
protected:
    // The scripts' FixedUpdate pass, then the physics step.
    void FixedStep(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            m_Manager->FixedUpdate();
        }
    }

    // A 2 kg unit box body turned 90 degrees about y, without gravity.
    Rigidbody& TurnedBody(GameObject& gameObject)
    {
        GameObjectTestContext::TransformOf(gameObject).SetRotation(
            AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2.0f));
        Rigidbody& body = AddTo<Rigidbody>(gameObject);
        AddTo<BoxCollider>(gameObject);
        body.SetMass(2.0f);
        body.SetUseGravity(false);
        body.SetDrag(0.0f);
        body.SetAngularDrag(0.0f);
        return body;
    }
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}
} // namespace

TEST_F(ConstantForceTest, TheFourVectorsPushTheBodyInWorldAndLocalSpace)
{
    GameObject& box = NewObject("Box", Vector3f(0, 0, 0));
    Rigidbody& body = TurnedBody(box);
    ConstantForce& force = AddTo<ConstantForce>(box);
    force.SetForce(Vector3f(2, 0, 0));
    // Local +x is world -z after the turn.
    force.SetRelativeForce(Vector3f(4, 0, 0));
    force.SetTorque(Vector3f(0, 0, 0));
    force.SetRelativeTorque(Vector3f(0, 0, 0));
    FixedStep();
    // v = F / m x dt.
    ExpectNear(Vector3f(2.0f / 2.0f * 0.02f, 0, -4.0f / 2.0f * 0.02f), body.GetVelocity(), 1e-4f, "force");

    force.SetForce(Vector3f(0, 0, 0));
    force.SetRelativeForce(Vector3f(0, 0, 0));
    body.SetVelocity(Vector3f(0, 0, 0));
    force.SetTorque(Vector3f(0, 1, 0));
    force.SetRelativeTorque(Vector3f(0, 0, 1));
    FixedStep();
    // w = torque / I x dt, I = m / 6 for the unit cube; local z is world x.
    ExpectNear(Vector3f(0.06f, 0.06f, 0.0f), body.GetAngularVelocity(), 1e-4f, "torque");
}

TEST_F(ConstantForceTest, WithoutABodyOrOnAKinematicOneNothingIsApplied)
{
    // A loaded scene may hold one without its body.
    GameObject& loose = NewObject("Loose", Vector3f(0, 0, 0));
    ConstantForce& alone = *static_cast<ConstantForce*>(
        Object::CreateByClassID(ClassID::ConstantForce, 0, kMemBaseObject, kCreateObjectDefault));
    loose.AddComponentInternal(&alone);
    alone.Reset();
    alone.PostLoad(0);
    alone.SetForce(Vector3f(1, 0, 0));
    LogCapture log;
    FixedStep();
    EXPECT_EQ(0u, log.Count()) << "nothing is reported";

    GameObject& box = NewObject("Box", Vector3f(0, 0, 0));
    Rigidbody& body = TurnedBody(box);
    body.SetIsKinematic(true);
    ConstantForce& force = AddTo<ConstantForce>(box);
    force.SetForce(Vector3f(10, 0, 0));
    FixedStep(3);
    ExpectNear(Vector3f(0, 0, 0), GameObjectTestContext::TransformOf(box).GetPosition(), 1e-6f, "kinematic");
    body.SetIsKinematic(false);
    FixedStep();
    EXPECT_NEAR(10.0f / 2.0f * 0.02f, body.GetVelocity().x, 1e-4f) << "from the next fixed step on";
}

TEST_F(ConstantForceTest, OnlyAnEnabledOneActsAndTwoFixedStepsPushTwice)
{
    GameObject& box = NewObject("Box", Vector3f(0, 0, 0));
    Rigidbody& body = TurnedBody(box);
    ConstantForce& force = AddTo<ConstantForce>(box);
    force.SetForce(Vector3f(0, 5, 0));
    force.SetEnabled(false);
    FixedStep();
    EXPECT_FLOAT_EQ(0.0f, body.GetVelocity().y);
    force.SetEnabled(true);
    // Two fixed steps of one frame.
    FixedStep(2);
    EXPECT_NEAR(2.0f * 5.0f / 2.0f * 0.02f, body.GetVelocity().y, 1e-4f);
    box.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_FALSE(force.IsAddedToManager());
}
