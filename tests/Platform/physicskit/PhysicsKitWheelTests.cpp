// Kit wheels stepped with real Bullet: a four-wheeled box resting on its
// suspension, free rolling, motor, brake, sideways grip, steering, a
// suspension that never pulls, the tyre curve, contact bookkeeping and
// refused values.
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsKitWheelShape.h"
#include "Platform/physicskit/Support/PhysicsKitTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Expected heights, bounds and axle speeds are worked out from these two constants, but the motor
// test has the 0.3 written into its formula and must be changed along with kRadius.
const float kRadius = 0.3f;
const float kTravel = 0.2f;

// The wheel's place is at y -0.25, the underside of the car's box, and the wheel hangs up to
// kTravel below it. The target of 0.5 is a fraction of the travel, so the spring starts to push at
// 0.1 m of compression. With the two slip flags, slip is measured as a speed in m/s and not as a
// ratio or an angle.
PhysicsKitWheelShapeDesc WheelDesc(float x, float z)
{
    PhysicsKitWheelShapeDesc desc;
    desc.localPose.position = V(x, -0.25f, z);
    desc.radius = kRadius;
    desc.suspensionTravel = kTravel;
    desc.suspension.spring = 8000.0f;
    desc.suspension.damper = 800.0f;
    desc.suspension.targetValue = 0.5f;
    desc.inverseWheelMass = 1.0f;
    desc.wheelFlags = kWheelLateralSlipVelocity | kWheelLongitudinalSlipVelocity;
    return desc;
}

// The base SetUp runs first because Box needs the scene it prepares. Boxes are given by half
// sizes, so the ground's top lies at y 0, and its mass of 0 keeps it fixed. Tests then place a
// car, usually let it settle, change it and step again.
class PhysicsKitWheelTest : public PhysicsKitSceneFixture
{
protected:
    void SetUp() override
    {
        PhysicsKitSceneFixture::SetUp();
        m_Ground = Box(At(0, -0.5f, 0), V(100, 0.5f, 100), 0.0f);
    }

    // A 2 x 0.5 x 1 box of 100 kg on four wheels; front wheels first.
    PhysicsKitActor* Car(float y = 0.62f)
    {
        // The default height of 0.62 is close to where the car comes to rest, about 0.619, so a
        // short settling is enough.
        PhysicsKitActor* car = Box(At(0, y, 0), V(1, 0.25f, 0.5f), 100.0f);
        // Pairs of x and z. Forward is +z, so m_Wheels[0] and m_Wheels[1] are the front pair that
        // the steering test relies on.
        const float corners[4][2] = {{0.8f, 0.5f}, {-0.8f, 0.5f}, {0.8f, -0.5f}, {-0.8f, -0.5f}};
        for (const auto& c : corners)
            m_Wheels.push_back(car->createShape(WheelDesc(c[0], c[1]))->asWheel());
        return car;
    }

    PhysicsKitActor* m_Ground = nullptr;
    std::vector<PhysicsKitWheelShape*> m_Wheels;
};
} // namespace

TEST_F(PhysicsKitWheelTest, ACarRestsOnItsSuspensionAndReportsItsContacts)
{
    // 0.75 = 0.25 + 0.3 + 0.2: the wheels just touch the ground with the suspension fully
    // extended, so the car has to sink to its balance.
    PhysicsKitActor* car = Car(0.75f);
    const float mass = car->getMass();
    Step(150);
    // Each wheel carries a quarter: 8000 x (c - 0.5 x 0.2) = 245.25 N.
    const float compression = 0.1f + 100.0f * 9.81f / 4.0f / 8000.0f;
    // The compression is 0.1 + 245.25 / 8000 = 0.1307, which puts the car's centre at 0.75 -
    // 0.1307 = 0.6193.
    EXPECT_NEAR(0.25f + kRadius + kTravel - compression, car->getGlobalPose().position.y, 0.005f);
    EXPECT_EQ(mass, car->getMass()) << "a wheel adds no mass";
    for (PhysicsKitWheelShape* wheel : m_Wheels)
    {
        PhysicsKitWheelContactData contact;
        EXPECT_EQ(m_Ground->getShapes()[0], wheel->getContact(contact));
        EXPECT_NEAR(245.25f, contact.contactForce, 5.0f);
        EXPECT_NEAR(1.0f, contact.contactNormal.y, 1e-4f);
        EXPECT_NEAR(0.0f, contact.contactPoint.y, 1e-4f);
        EXPECT_NEAR(1.0f, contact.longitudalDirection.z, 1e-3f);
        EXPECT_NEAR(1.0f, contact.lateralDirection.x, 1e-3f);
        // The contact position is measured down from the wheel's place, so it shrinks as the
        // spring is compressed: 0.2 - 0.1307 = 0.0693 here, and the full travel with no contact.
        EXPECT_NEAR(kTravel - compression, contact.contactPosition, 0.005f);
    }
    EXPECT_TRUE(m_Output.messages.empty());
}

TEST_F(PhysicsKitWheelTest, AWheelHasNoGeometryForRaysAndBoundsAroundItsPlace)
{
    PhysicsKitActor* car = Car();
    PhysicsKitRay ray;
    // The ray runs at 0.62 - 0.25 = 0.37, straight through the place of wheel 0, so a wheel with
    // geometry would be hit.
    ray.orig = V(0.8f, 0.37f, 2.0f);
    ray.dir = V(0, 0, -1);
    PhysicsKitRaycastHit hit;
    EXPECT_FALSE(m_Wheels[0]->raycast(ray, 10.0f, 0, hit, false));
    EXPECT_EQ(0.0f, m_Wheels[0]->getVolume());
    // The bounds cover the wheel over its whole travel, not where the ground holds it: y reaches
    // from 0.37 - 0.2 - 0.3 = -0.13 up to 0.67. No step has run, so the car is still at its
    // starting height.
    const PhysicsKitBounds bounds = m_Wheels[0]->getWorldBounds();
    EXPECT_NEAR(0.8f - kRadius, bounds.min.x, 1e-4f);
    EXPECT_NEAR(0.62f - 0.25f + kRadius, bounds.max.y, 1e-4f);
    EXPECT_NEAR(0.62f - 0.25f - kTravel - kRadius, bounds.min.y, 1e-4f);
    // The wheel's pointer must not be used after this. The box and three wheels remain.
    car->releaseShape(*m_Wheels[0]);
    EXPECT_EQ(4, car->getNbShapes());
}

TEST_F(PhysicsKitWheelTest, AFreeWheelRollsWithTheGround)
{
    PhysicsKitActor* car = Car();
    Step(50);
    // A car at rest may have gone to sleep while settling, and a sleeping body would not be
    // simulated.
    car->wakeUp();
    car->setLinearVelocity(V(0, 0, 5));
    Step(25);
    const float v = car->getLinearVelocity().z;
    // Rolling freely must cost little speed. This also keeps the relative tolerance below from
    // shrinking to nothing.
    ASSERT_GT(v, 4.0f);
    for (PhysicsKitWheelShape* wheel : m_Wheels)
        EXPECT_NEAR(v / kRadius, wheel->getAxleSpeed(), 0.02f * v / kRadius);
}

TEST_F(PhysicsKitWheelTest, TheMotorDrivesForwardAndTheBrakeStops)
{
    PhysicsKitActor* car = Car();
    Step(50);
    // Four wheels at 20 N m make up the 80 N m of the expected speed. Its 2.0 is the time of the
    // 100 steps in seconds, so about 5.13 m/s is expected.
    for (PhysicsKitWheelShape* wheel : m_Wheels)
        wheel->setMotorTorque(20.0f);
    car->wakeUp();
    Step(100);
    const float v = car->getLinearVelocity().z;
    // 80 N m over a 0.3 m radius on 100 kg and four 1 kg wheels: 2.6 m/s^2.
    EXPECT_NEAR(2.0f * 80.0f / 0.3f / 104.0f, v, 0.3f);
    EXPECT_NEAR(v, m_Wheels[0]->getAxleSpeed() * kRadius, 0.05f * v);
    for (PhysicsKitWheelShape* wheel : m_Wheels)
    {
        // The motor goes off first, so the brake has only the rolling car to stop. 4 x 30 / 0.3 =
        // 400 N slows it by about 3.8 m/s^2, which takes some 1.3 of the 3 seconds stepped.
        wheel->setMotorTorque(0.0f);
        wheel->setBrakeTorque(30.0f);
    }
    Step(150);
    EXPECT_NEAR(0.0f, car->getLinearVelocity().z, 0.05f);
    // Exactly 0: the brake has to hold the axle once it stops, not push it into reverse.
    for (PhysicsKitWheelShape* wheel : m_Wheels)
        EXPECT_EQ(0.0f, wheel->getAxleSpeed());
}

TEST_F(PhysicsKitWheelTest, SidewaysGripStopsASlideWithoutReversingIt)
{
    // At 0.05 m/s the curve gives 1500 N a wheel, which in one step would
    // throw the car back at more than 1 m/s.
    PhysicsKitActor* car = Car();
    Step(50);
    car->wakeUp();
    car->setLinearVelocity(V(0.05f, 0, 0));
    // A single step, since a grip force not limited to what stops the slide would show its
    // reversal right here.
    Step();
    // What is left turns into roll about the contacts, not a reversal.
    EXPECT_GT(car->getLinearVelocity().x, -0.005f);
    EXPECT_LT(car->getLinearVelocity().x, 0.03f);
    PhysicsKitWheelContactData contact;
    m_Wheels[0]->getContact(contact);
    // The car is already slower than 0.03 m/s, so the reported slip is the one the step began
    // with, before the grip acted.
    EXPECT_NEAR(0.05f, contact.lateralSlip, 0.01f);
}

TEST_F(PhysicsKitWheelTest, SteeredFrontWheelsTurnTheCar)
{
    PhysicsKitActor* car = Car();
    Step(50);
    for (int i = 0; i < 2; ++i)
        m_Wheels[i]->setSteerAngle(0.3f);
    car->wakeUp();
    EXPECT_EQ(0.3f, m_Wheels[0]->getSteerAngle());
    // The contact directions come from the last step, so one step has to pass before the new angle
    // shows in them.
    Step();
    PhysicsKitWheelContactData contact;
    m_Wheels[0]->getContact(contact);
    // The wheel's forward direction turns from +z toward +x by 0.3 rad, giving an x of sin 0.3 =
    // 0.296, while the lateral direction keeps an x of cos 0.3 = 0.955.
    EXPECT_NEAR(std::sin(0.3f), contact.longitudalDirection.x, 0.01f);
    EXPECT_NEAR(std::cos(0.3f), contact.lateralDirection.x, 0.01f);
    car->setLinearVelocity(V(0, 0, 4));
    Step(50);
    // Turned toward +x: its velocity and heading follow.
    EXPECT_GT(car->getLinearVelocity().x, 0.5f);
    EXPECT_GT(car->getAngularVelocity().y, 0.1f);
}

TEST_F(PhysicsKitWheelTest, TheSuspensionNeverPulls)
{
    PhysicsKitActor* car = Car();
    for (PhysicsKitWheelShape* wheel : m_Wheels)
    {
        PhysicsKitSpring spring = wheel->getSuspension();
        spring.damper = 1e6f;
        wheel->setSuspension(spring);
    }
    // The car has not settled, but at 0.62 the springs are already compressed by 0.13 and push
    // with about 240 N each. Moving up at 4 m/s, the damper asks for a far larger pull, so the sum
    // is negative and has to end at 0, spring push included.
    car->setLinearVelocity(V(0, 4, 0));
    Step();
    // Only gravity slows it: a damper pulling down would stop it.
    EXPECT_NEAR(4.0f - 9.81f * kStep, car->getLinearVelocity().y, 0.01f);
}

TEST_F(PhysicsKitWheelTest, ARemovedGroundLeavesNoContact)
{
    Car();
    Step(10);
    PhysicsKitWheelContactData contact;
    ASSERT_NE(nullptr, m_Wheels[0]->getContact(contact));
    m_Scene->releaseActor(*m_Ground);
    // Asked before any step: the release itself must clear the contact, or the wheel would hand
    // out a pointer to a shape that is gone.
    EXPECT_EQ(nullptr, m_Wheels[0]->getContact(contact));
    Step();
    EXPECT_EQ(nullptr, m_Wheels[0]->getContact(contact));
    // With nothing below it, the wheel hangs at full travel.
    EXPECT_EQ(kTravel, contact.contactPosition);
}

TEST(PhysicsKitTireFunction, RisesToTheExtremumFallsToTheAsymptoteAndStaysFlat)
{
    PhysicsKitTireFunctionDesc curve;
    curve.extremumSlip = 1.0f;
    curve.extremumValue = 200.0f;
    curve.asymptoteSlip = 3.0f;
    curve.asymptoteValue = 100.0f;
    curve.stiffnessFactor = 2.0f;
    // The stiffness factor of 2 doubles the curve's values. Half the extremum slip already gives
    // 0.6875 of the peak, 275, and slip 2, midway between the extremum and the asymptote, gives
    // 300, midway between 400 and 200. A slip of -1 gives +400, so the result has no direction and
    // the caller must add it.
    struct Case
    {
        float slip, force;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 2.0f * 200.0f * 0.6875f}, {1.0f, 400.0f}, {-1.0f, 400.0f},
                 {2.0f, 300.0f}, {3.0f, 200.0f}, {50.0f, 200.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slip);
        EXPECT_NEAR(c.force, curve.Evaluate(c.slip), 1e-3f);
    }
    curve.stiffnessFactor = 0.0f;
    EXPECT_EQ(0.0f, curve.Evaluate(1.0f));
}

TEST_F(PhysicsKitWheelTest, BadDescriptionsAndValuesAreRefused)
{
    PhysicsKitActor* car = Box(At(0, 1, 0), V(1, 0.25f, 0.5f), 100.0f);
    struct Case
    {
        const char* name;
        void (*spoil)(PhysicsKitWheelShapeDesc&);
    } cases[] = {
        {"asymptote slip at the extremum", [](PhysicsKitWheelShapeDesc& d) { d.lateralTireForceFunction.asymptoteSlip = 1.0f; }},
        {"extremum slip 0", [](PhysicsKitWheelShapeDesc& d) { d.longitudalTireForceFunction.extremumSlip = 0.0f; }},
        {"extremum value 0", [](PhysicsKitWheelShapeDesc& d) { d.longitudalTireForceFunction.extremumValue = 0.0f; }},
        {"asymptote value 0", [](PhysicsKitWheelShapeDesc& d) { d.lateralTireForceFunction.asymptoteValue = 0.0f; }},
        {"negative stiffness", [](PhysicsKitWheelShapeDesc& d) { d.lateralTireForceFunction.stiffnessFactor = -1.0f; }},
        {"radius 0", [](PhysicsKitWheelShapeDesc& d) { d.radius = 0.0f; }},
        {"negative travel", [](PhysicsKitWheelShapeDesc& d) { d.suspensionTravel = -0.1f; }},
        {"infinite travel", [](PhysicsKitWheelShapeDesc& d) { d.suspensionTravel = INFINITY; }},
        {"inverse mass 0", [](PhysicsKitWheelShapeDesc& d) { d.inverseWheelMass = 0.0f; }},
        {"negative spring", [](PhysicsKitWheelShapeDesc& d) { d.suspension.spring = -1.0f; }},
        {"negative damper", [](PhysicsKitWheelShapeDesc& d) { d.suspension.damper = -1.0f; }},
        {"negative brake", [](PhysicsKitWheelShapeDesc& d) { d.brakeTorque = -1.0f; }},
        {"infinite motor", [](PhysicsKitWheelShapeDesc& d) { d.motorTorque = INFINITY; }},
        {"NaN steer", [](PhysicsKitWheelShapeDesc& d) { d.steerAngle = NAN; }},
        {"trigger", [](PhysicsKitWheelShapeDesc& d) { d.shapeFlags |= kShapeTriggerOnEnter; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsKitWheelShapeDesc desc = WheelDesc(0, 0);
        // Checked before spoiling, so the refusal below can only come from the one changed value.
        ASSERT_TRUE(desc.IsValid());
        c.spoil(desc);
        EXPECT_FALSE(desc.IsValid());
        EXPECT_EQ(nullptr, car->createShape(desc));
    }
    EXPECT_FALSE(PhysicsKitShapeDesc(kShapeWheel).IsValid()) << "a wheel needs its own description";

    PhysicsKitWheelShape* wheel = car->createShape(WheelDesc(0, 0))->asWheel();
    ASSERT_NE(nullptr, wheel);
    // Messages from the refused creations above would otherwise be counted below.
    m_Output.messages.clear();
    wheel->setRadius(-1.0f);
    wheel->setSuspensionTravel(NAN);
    wheel->setInverseWheelMass(0.0f);
    wheel->setBrakeTorque(-5.0f);
    wheel->setMotorTorque(INFINITY);
    wheel->setSteerAngle(NAN);
    PhysicsKitTireFunctionDesc bad;
    // Below the extremum slip of 1 that the default curve has, so the curve would turn back on
    // itself.
    bad.asymptoteSlip = 0.5f;
    wheel->setLongitudalTireForceFunction(bad);
    // One message for each of the seven refused setters.
    EXPECT_EQ(7u, m_Output.messages.size());
    PhysicsKitWheelShapeDesc kept;
    // Reading the wheel back shows that a refused value leaves the former one in place. The tyre
    // curve was not set by WheelDesc, so its slips of 1 and 2 are the defaults. The steer angle is
    // not compared, but a NAN kept there would make the description invalid.
    wheel->saveToDesc(kept);
    EXPECT_EQ(kRadius, kept.radius);
    EXPECT_EQ(kTravel, kept.suspensionTravel);
    EXPECT_EQ(1.0f, kept.inverseWheelMass);
    EXPECT_EQ(0.0f, kept.brakeTorque);
    EXPECT_EQ(0.0f, kept.motorTorque);
    EXPECT_EQ(1.0f, kept.longitudalTireForceFunction.extremumSlip);
    EXPECT_EQ(2.0f, kept.longitudalTireForceFunction.asymptoteSlip);
    EXPECT_TRUE(kept.IsValid());
}
