using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePhysicsTests
{
    // Wheel colliders from script, at x = 500 and beyond.
    public class WheelColliderTests
    {
        static JointSpring Spring(float spring, float damper, float target)
        {
            JointSpring value = new JointSpring();
            value.spring = spring;
            value.damper = damper;
            value.targetPosition = target;
            return value;
        }

        // A wheel on a child of the body, added once the child is in place.
        static WheelCollider Wheel(Rigidbody body, Vector3 local)
        {
            GameObject child = new GameObject("Wheel");
            child.transform.parent = body.transform;
            child.transform.localPosition = local;
            WheelCollider wheel = (WheelCollider)child.AddComponent(typeof(WheelCollider));
            wheel.radius = 0.3f;
            wheel.suspensionDistance = 0.2f;
            wheel.suspensionSpring = Spring(8000f, 800f, 0.5f);
            return wheel;
        }

        [Test]
        public static void WithoutABodyAWheelHasNoShapeAndItsDrivingSettingsReadZero()
        {
            GameObject holder = null;
            string log = PhysicsScene.Log(() => holder = new GameObject("LoneWheel", typeof(WheelCollider)));
            Assert.IsTrue(log.Contains("WheelCollider requires an attached Rigidbody to function."), log);
            WheelCollider wheel = holder.GetComponent<WheelCollider>();
            wheel.steerAngle = 30f;
            wheel.motorTorque = 5f;
            wheel.brakeTorque = 6f;
            Assert.AreEqual(0f, wheel.steerAngle, "steerAngle");
            Assert.AreEqual(0f, wheel.motorTorque, "motorTorque");
            Assert.AreEqual(0f, wheel.brakeTorque, "brakeTorque");
            Assert.AreEqual(0f, wheel.rpm, "rpm");
            Assert.IsFalse(wheel.isGrounded, "isGrounded");
            WheelGroundHit hit;
            Assert.IsFalse(wheel.GetGroundHit(out hit), "GetGroundHit");
            Assert.IsTrue(hit.collider == null, "no collider");

            wheel.radius = 0.4f;
            Assert.AreEqual(0.4f, wheel.radius, "the stored settings still read back");
            wheel.mass = 0f;
            Assert.AreEqual(0.00001f, wheel.mass, "mass is at least 0.00001");
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void AWheelOnABodySteersAndKeepsItsCurvesAndSpring()
        {
            Rigidbody body = PhysicsScene.Body("WheelBody", new Vector3(500f, 50f, 0f));
            body.useGravity = false;
            WheelCollider wheel = Wheel(body, new Vector3(0f, -0.25f, 0f));
            wheel.steerAngle = 90f;
            MathAssert.Near(90f, wheel.steerAngle, 1e-4f, "steerAngle with a shape");
            wheel.motorTorque = 5f;
            Assert.AreEqual(5f, wheel.motorTorque, "motorTorque");
            wheel.brakeTorque = 2f;
            Assert.AreEqual(2f, wheel.brakeTorque, "brakeTorque");
            wheel.mass = 3f;
            Assert.AreEqual(3f, wheel.mass, "mass");

            wheel.suspensionSpring = Spring(500f, 20f, 0.25f);
            JointSpring spring = wheel.suspensionSpring;
            Assert.AreEqual(500f, spring.spring, "spring");
            Assert.AreEqual(20f, spring.damper, "damper");
            Assert.AreEqual(0.25f, spring.targetPosition, "targetPosition");

            WheelFrictionCurve curve = new WheelFrictionCurve();
            curve.extremumSlip = 1.5f;
            curve.extremumValue = 20000f;
            curve.asymptoteSlip = 2.5f;
            curve.asymptoteValue = 10000f;
            curve.stiffnessFactor = 0.8f;
            wheel.sidewaysFriction = curve;
            WheelFrictionCurve read = wheel.sidewaysFriction;
            Assert.AreEqual(1.5f, read.extremumSlip, "extremumSlip");
            Assert.AreEqual(20000f, read.extremumValue, "extremumValue");
            Assert.AreEqual(2.5f, read.asymptoteSlip, "asymptoteSlip");
            Assert.AreEqual(10000f, read.asymptoteValue, "asymptoteValue");
            Assert.AreEqual(0.8f, read.stiffnessFactor, "stiffnessFactor");

            NativeFixtures.PlayFrames(2);
            WheelGroundHit hit;
            Assert.IsFalse(wheel.isGrounded, "in the air");
            Assert.IsFalse(wheel.GetGroundHit(out hit), "no ground hit in the air");
            PhysicsScene.Destroy(body);
        }

        [Test]
        public static void ACarsWheelsStandOnTheGround()
        {
            BoxCollider ground = PhysicsScene.Box("WheelGround", new Vector3(520f, -0.5f, 0f), new Vector3(20f, 1f, 20f));
            Rigidbody car = PhysicsScene.Body("Car", new Vector3(520f, 0.62f, 0f));
            car.mass = 100f;
            car.GetComponent<BoxCollider>().size = new Vector3(2f, 0.5f, 1f);
            WheelCollider[] wheels = {
                Wheel(car, new Vector3(0.8f, -0.25f, 0.5f)), Wheel(car, new Vector3(-0.8f, -0.25f, 0.5f)),
                Wheel(car, new Vector3(0.8f, -0.25f, -0.5f)), Wheel(car, new Vector3(-0.8f, -0.25f, -0.5f)),
            };
            NativeFixtures.PlayFrames(40);
            foreach (WheelCollider wheel in wheels)
                Assert.IsTrue(wheel.isGrounded, "grounded");
            WheelGroundHit hit;
            Assert.IsTrue(wheels[0].GetGroundHit(out hit), "a ground hit");
            Assert.IsTrue(hit.collider == ground, "on the ground's collider");
            MathAssert.Near(1f, hit.normal.y, 1e-3f, "the ground's normal");
            MathAssert.Near(245.25f, hit.force, 10f, "a quarter of the car's weight");
            MathAssert.Near(0f, hit.point.y, 0.05f, "the point on the ground");
            PhysicsScene.Destroy(car, ground);
        }
    }
}
