// The wheel collider over the kit's wheel: its stored form, what reaches the
// kit shape (scale, mass, curves, steering, torques), waking the body, no
// shape without a body or with a bad curve, and a four-wheeled body rolling
// freely and braking through the physics step.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitWheelShape.h"
#include "Runtime/Dynamics/WheelCollider.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using Orrex::GameObject;

namespace
{
// Unlike the rigid body tests, these keep the manager's default gravity, which presses the car
// onto its wheels.
class WheelColliderTest : public PhysicsTest
{
protected:
    // A 2 x 0.5 x 1 box body of 100 kg with four child wheels (radius 0.3,
    // travel 0.2, spring {8000, 800, 0.5}) at rest height over the ground
    // box whose top is y = 0.
    GameObject& Car()
    {
        GameObject& ground = NewObject("Ground", Vector3f(0, -0.5f, 0));
        AddTo<BoxCollider>(ground).SetSize(Vector3f(200, 1, 200));
        GameObject& car = NewObject("Car", Vector3f(0, 0.62f, 0));
        // The body goes on before the wheels, because a wheel builds its shape only if it finds a
        // body.
        AddTo<Rigidbody>(car).SetMass(100.0f);
        AddTo<BoxCollider>(car).SetSize(Vector3f(2, 0.5f, 1));
        const float corners[4][2] = {{0.8f, 0.5f}, {-0.8f, 0.5f}, {0.8f, -0.5f}, {-0.8f, -0.5f}};
        for (const auto& c : corners)
        {
            // The wheel's centre is at y 0.37, level with the underside of the car's box. With a
            // radius of 0.3 the wheel ends 0.07 above the ground, within the suspension travel of
            // 0.2.
            GameObject& child = NewObject("Wheel", Vector3f(c[0], 0.62f - 0.25f, c[1]), &car);
            WheelCollider& wheel = AddTo<WheelCollider>(child);
            wheel.SetRadius(0.3f);
            wheel.SetSuspensionDistance(0.2f);
            JointSpring spring;
            spring.spring = 8000.0f;
            spring.damper = 800.0f;
            spring.targetPosition = 0.5f;
            wheel.SetSuspensionSpring(spring);
            m_Wheels.push_back(&wheel);
        }
        return car;
    }

    // A wheel on a 1 kg body with a box collider.
    WheelCollider& WheelOnBody(GameObject*& out)
    {
        GameObject& gameObject = NewObject("Body", Vector3f(0, 5, 0));
        // Added ahead of the wheel, so that the wheel returned below already has its shape.
        AddTo<Rigidbody>(gameObject);
        AddTo<BoxCollider>(gameObject);
        out = &gameObject;
        return AddTo<WheelCollider>(gameObject);
    }

    // Reads the values back from the kit's shape rather than from the component. A wheel without a
    // shape fails the test and yields a default description, so the caller goes on without
    // touching a null pointer; a fatal assertion can't be used in a function that returns a value.
    static PhysicsKitWheelShapeDesc KitDesc(const WheelCollider& wheel)
    {
        PhysicsKitWheelShapeDesc desc;
        EXPECT_NE(nullptr, wheel.GetWheelShape());
        if (wheel.GetWheelShape() != nullptr)
            wheel.GetWheelShape()->saveToDesc(desc);
        return desc;
    }

    // Filled by Car in the order of its corners, so the first is the one at x 0.8, z 0.5. The
    // wheels belong to their game objects; these are plain pointers.
    std::vector<WheelCollider*> m_Wheels;
};

// The bit pattern of a float, for comparisons that must be exact to the last bit.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

TEST_F(WheelColliderTest, StoresTheComponentPartThenItsFieldsWithEnabledLast)
{
    GameObject* body;
    WheelCollider& wheel = WheelOnBody(body);
    // The order is the stored format. Steer angle and torques are not in it: they live on the
    // kit's shape alone.
    const std::vector<std::string> expected = {
        "m_GameObject PPtr<GameObject> 10041",
        "m_Center Vector3f 200000",
        "m_Radius float 800",
        "m_SuspensionDistance float 800",
        "m_SuspensionSpring JointSpring 800",
        "m_Mass float 800",
        "m_ForwardFriction WheelFrictionCurve 0",
        "m_SidewaysFriction WheelFrictionCurve 0",
        "m_Enabled bool 4101",
    };
    EXPECT_EQ(expected, FieldLayout(wheel));
}

TEST_F(WheelColliderTest, BuildsAKitWheelWithItsValuesMaterialTwoAndSlipVelocities)
{
    GameObject* body;
    WheelCollider& wheel = WheelOnBody(body);
    // A wheel can't be a trigger: the request is dropped, and GetIsTrigger still reads false
    // below.
    wheel.SetIsTrigger(true);
    WheelFrictionCurve sideways;
    // Only the sideways curve is changed, so the 20000 and 500 checked below would show the two
    // curves being swapped on their way to the kit.
    sideways.extremumValue = 500.0f;
    wheel.SetSidewaysFriction(sideways);
    wheel.Recreate();
    // A snapshot from before the spring is changed. The checks on desc further down still see the
    // first build, while the target position is read from a fresh description.
    const PhysicsKitWheelShapeDesc desc = KitDesc(wheel);
    EXPECT_FALSE(wheel.GetIsTrigger());
    EXPECT_EQ(2, desc.materialIndex);
    EXPECT_EQ(0x6u, desc.wheelFlags);
    EXPECT_EQ(1.0f, desc.radius);
    EXPECT_EQ(0.1f, desc.suspensionTravel);
    EXPECT_EQ(1.0f, desc.suspension.spring);
    JointSpring spring;
    spring.targetPosition = 0.5f;
    wheel.SetSuspensionSpring(spring);
    EXPECT_EQ(0.5f, KitDesc(wheel).suspension.targetValue) << "a fraction of the travel";
    EXPECT_EQ(1.0f, desc.inverseWheelMass);
    EXPECT_EQ(20000.0f, desc.longitudalTireForceFunction.extremumValue);
    EXPECT_EQ(500.0f, desc.lateralTireForceFunction.extremumValue);
    EXPECT_EQ(body->QueryComponent(ClassID::Rigidbody), wheel.GetAttachedRigidbody());
    // The kit's shape leads back to its collider through userData.
    EXPECT_EQ(&wheel, wheel.GetShape()->userData);
}

TEST_F(WheelColliderTest, SteeringTorquesAndMassReachTheShapeOnly)
{
    GameObject* body;
    WheelCollider& wheel = WheelOnBody(body);
    wheel.SetSteerAngle(30.0f);
    EXPECT_NEAR(30.0f, wheel.GetSteerAngle(), 1e-5f);
    // The component takes degrees and the kit radians: 30 / 180 * pi is about 0.524. The angle is
    // converted back on reading, hence the tolerance above.
    EXPECT_NEAR(30.0f / 180.0f * 3.1415927f, KitDesc(wheel).steerAngle, 1e-7f);
    wheel.SetMotorTorque(5.0f);
    wheel.SetBrakeTorque(7.0f);
    EXPECT_EQ(5.0f, wheel.GetMotorTorque());
    EXPECT_EQ(7.0f, wheel.GetBrakeTorque());

    // A rebuilt shape starts again from zero.
    wheel.Recreate();
    // The torques and the angle are kept only on the shape, so a caller has to set them again
    // after a rebuild.
    EXPECT_EQ(0.0f, wheel.GetMotorTorque());
    EXPECT_EQ(0.0f, wheel.GetBrakeTorque());
    EXPECT_EQ(0.0f, wheel.GetSteerAngle());

    // The kit gets the inverse of the mass, so zero or less is raised to 0.00001 to keep the
    // division finite: 1 / 0.00001 = 100000.
    wheel.SetMass(0.0f);
    EXPECT_EQ(0.00001f, wheel.GetMass());
    EXPECT_NEAR(100000.0f, KitDesc(wheel).inverseWheelMass, 1.0f);
    wheel.SetMass(-3.0f);
    EXPECT_EQ(0.00001f, wheel.GetMass());
}

TEST_F(WheelColliderTest, WithoutAShapeTorqueAndSteerDoNothing)
{
    GameObject& gameObject = NewObject("Loose", Vector3f(0, 0, 0));
    // The capture has to start before the wheel is added, since adding it is what logs the
    // message.
    LogCapture log;
    WheelCollider& wheel = AddTo<WheelCollider>(gameObject);
    EXPECT_EQ(nullptr, wheel.GetShape());
    EXPECT_TRUE(log.Contains("WheelCollider requires an attached Rigidbody to function."));
    // With no shape to hold them, the torque and the angle are lost, not saved for later. The
    // radius below is a field of the component and stays.
    wheel.SetMotorTorque(5.0f);
    wheel.SetSteerAngle(30.0f);
    EXPECT_EQ(0.0f, wheel.GetMotorTorque());
    EXPECT_EQ(0.0f, wheel.GetSteerAngle());
    EXPECT_FALSE(wheel.IsGrounded());
    EXPECT_EQ(0.0f, wheel.GetRpm());
    WheelContactRecord hit;
    EXPECT_FALSE(wheel.GetGroundHit(hit));
    wheel.SetRadius(0.5f);
    EXPECT_EQ(0.5f, wheel.GetRadius());

    // A body added later: the next build finds it and starts at zero torque.
    AddTo<Rigidbody>(gameObject);
    log.Clear();
    // Turning the collider off and on makes it build again, this time with a body to find. The
    // motor torque of 5 set earlier must not turn up on the new shape.
    wheel.SetEnabled(false);
    wheel.SetEnabled(true);
    ASSERT_NE(nullptr, wheel.GetShape());
    EXPECT_EQ(0.0f, wheel.GetMotorTorque());
    EXPECT_EQ(0u, log.Count()) << "a body on a wheel alone keeps its mass";
}

TEST_F(WheelColliderTest, OnlyTheYScaleSizesTheWheel)
{
    GameObject* body;
    WheelCollider& wheel = WheelOnBody(body);
    wheel.SetRadius(0.5f);
    wheel.SetSuspensionDistance(0.25f);
    Transform& transform = GameObjectTestContext::TransformOf(*body);
    // Scaling x changes nothing. A y scale of 2 doubles both lengths, 0.5 to 1 and 0.25 to 0.5,
    // and -2 counts by its size without the sign.
    transform.SetLocalScale(Vector3f(2, 1, 1));
    EXPECT_EQ(0.5f, KitDesc(wheel).radius);
    EXPECT_EQ(0.25f, KitDesc(wheel).suspensionTravel);
    transform.SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_EQ(1.0f, KitDesc(wheel).radius);
    EXPECT_EQ(0.5f, KitDesc(wheel).suspensionTravel);
    transform.SetLocalScale(Vector3f(1, -2, 1));
    EXPECT_EQ(1.0f, KitDesc(wheel).radius);
    // A full rebuild has to arrive at the same radius as the update that followed the scale
    // change.
    wheel.Recreate();
    EXPECT_EQ(1.0f, KitDesc(wheel).radius);
}

TEST_F(WheelColliderTest, EverySetterOnALiveShapeWakesTheBody)
{
    // Compared by bits because this is the float one step below 0.4f, which is 0x3ECCCCCD; a
    // comparison with a tolerance would take them for the same.
    EXPECT_EQ(0x3ECCCCCCu, Bits(kWheelWakeUpCounter));
    GameObject* body;
    WheelCollider& wheel = WheelOnBody(body);
    Rigidbody& rigidbody = *static_cast<Rigidbody*>(body->QueryComponent(ClassID::Rigidbody));
    // Each entry moves its value away from the current one, so the set is a real change. The
    // lambdas capture nothing, which lets them convert to the plain function pointer.
    struct Case
    {
        const char* name;
        void (*set)(WheelCollider&);
    } cases[] = {
        {"motor torque", [](WheelCollider& w) { w.SetMotorTorque(1.0f); }},
        {"brake torque", [](WheelCollider& w) { w.SetBrakeTorque(1.0f); }},
        {"steer angle", [](WheelCollider& w) { w.SetSteerAngle(10.0f); }},
        {"radius", [](WheelCollider& w) { w.SetRadius(w.GetRadius() + 0.1f); }},
        {"suspension distance", [](WheelCollider& w) { w.SetSuspensionDistance(w.GetSuspensionDistance() + 0.1f); }},
        {"mass", [](WheelCollider& w) { w.SetMass(w.GetMass() + 1.0f); }},
        {"centre", [](WheelCollider& w) { w.SetCenter(w.GetCenter() + Vector3f(0, 0.1f, 0)); }},
        {"spring", [](WheelCollider& w) {
             JointSpring s = w.GetSuspensionSpring();
             s.spring += 1.0f;
             w.SetSuspensionSpring(s);
         }},
        {"forward friction", [](WheelCollider& w) {
             WheelFrictionCurve c = w.GetForwardFriction();
             c.stiffnessFactor += 1.0f;
             w.SetForwardFriction(c);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before has woken the body, so it is put to sleep again and checked; otherwise a
        // setter that wakes nothing would pass.
        rigidbody.Sleep();
        ASSERT_TRUE(rigidbody.IsSleeping());
        c.set(wheel);
        EXPECT_FALSE(rigidbody.IsSleeping());
    }
}

TEST_F(WheelColliderTest, ABadFrictionCurveBuildsNoShape)
{
    GameObject* body;
    WheelCollider& wheel = WheelOnBody(body);
    WheelFrictionCurve curve;
    // Equal slips leave no stretch between the curve's peak and its asymptote, and the kit's wheel
    // is refused.
    curve.asymptoteSlip = curve.extremumSlip;
    wheel.SetForwardFriction(curve);
    // Started after the curve is set, so the single message counted comes from the Recreate.
    LogCapture log;
    wheel.Recreate();
    EXPECT_EQ(nullptr, wheel.GetShape());
    EXPECT_EQ(1u, log.CountContaining("This collider has some illegal parameters."));
    EXPECT_EQ(0.0f, wheel.GetMotorTorque());
}

TEST_F(WheelColliderTest, ResetGivesTheDefaultsAndTheHookTheBounds)
{
    GameObject* body;
    WheelCollider& wheel = WheelOnBody(body);
    wheel.SetMass(3.0f);
    WheelFrictionCurve curve;
    curve.extremumValue = 1.0f;
    wheel.SetForwardFriction(curve);
    wheel.Reset();
    EXPECT_EQ(1.0f, wheel.GetMass());
    EXPECT_EQ(1.0f, wheel.GetRadius());
    EXPECT_EQ(0.1f, wheel.GetSuspensionDistance());
    EXPECT_EQ(1.0f, wheel.GetSuspensionSpring().spring);
    EXPECT_TRUE(WheelFrictionCurve() == wheel.GetForwardFriction());
    // Without renderers or meshes there are no local bounds.
    wheel.SetRadius(4.0f);
    // With no bounds to fit the wheel to, the hook falls back to the defaults, taking the radius
    // from 4 to 1.
    wheel.ResetHook();
    EXPECT_EQ(1.0f, wheel.GetRadius());
    EXPECT_EQ(0.1f, wheel.GetSuspensionDistance());
    EXPECT_TRUE(Vector3f(0, 0, 0) == wheel.GetCenter());
}

TEST_F(WheelColliderTest, AFreeWheelTurnsAtTheGroundSpeedAndTheBrakeStopsIt)
{
    GameObject& car = Car();
    Rigidbody& body = *static_cast<Rigidbody*>(car.QueryComponent(ClassID::Rigidbody));
    // One second at 0.02 s a step, for the suspension to settle before the forces are read.
    Step(50);
    for (WheelCollider* wheel : m_Wheels)
        EXPECT_TRUE(wheel->IsGrounded());
    WheelContactRecord hit;
    ASSERT_TRUE(m_Wheels[0]->GetGroundHit(hit));
    // Each wheel carries a quarter of the weight: 100 * 9.81 / 4 = 245.25.
    EXPECT_NEAR(245.25f, hit.force, 5.0f);
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-4f);
    EXPECT_NEAR(1.0f, hit.forwardDir.z, 1e-3f);
    ASSERT_NE(nullptr, hit.collider);
    EXPECT_STREQ("Ground", hit.collider->GetGameObjectPtr()->GetName());

    // The car may have fallen asleep while it stood, and a sleeping body would not roll.
    body.WakeUp();
    body.SetVelocity(Vector3f(0, 0, 5));
    Step(25);
    const float v = body.GetVelocity().z;
    ASSERT_GT(v, 4.0f);
    // Speed over circumference gives turns per second, times 60 for a minute: at 5 m/s and radius
    // 0.3 that is about 159.
    const float rpm = v / (2.0f * 3.1415927f * 0.3f) * 60.0f;
    for (WheelCollider* wheel : m_Wheels)
        EXPECT_NEAR(rpm, wheel->GetRpm(), 0.02f * rpm);

    for (WheelCollider* wheel : m_Wheels)
        wheel->SetBrakeTorque(30.0f);
    // A torque of 30 at radius 0.3 brakes with up to 100 N a wheel, 400 N on 100 kg or 4 m/s², so
    // 5 m/s is gone after about 1.25 s; the 150 steps last 3 s.
    Step(150);
    EXPECT_NEAR(0.0f, body.GetVelocity().z, 0.05f);
    for (WheelCollider* wheel : m_Wheels)
        EXPECT_EQ(0.0f, wheel->GetRpm());
}
