using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePhysicsTests
{
    // Joints and constant forces from script, at x = 600 and beyond.
    public class JointTests
    {
        static T Joined<T>(string name, Vector3 position) where T : Joint
        {
            Rigidbody body = PhysicsScene.Body(name, position);
            body.useGravity = false;
            return (T)body.gameObject.AddComponent(typeof(T));
        }

        [Test]
        public static void HingeSettingsReadBackAsWritten()
        {
            HingeJoint hinge = Joined<HingeJoint>("Hinge", new Vector3(600f, 0f, 0f));
            Assert.AreEqual(float.PositiveInfinity, hinge.breakForce, "breakForce is unbreakable by default");
            Assert.AreEqual(float.PositiveInfinity, hinge.breakTorque, "breakTorque too");

            JointLimits limits = new JointLimits();
            limits.min = 30f;
            limits.max = -30f;
            limits.minBounce = 0.25f;
            hinge.limits = limits;
            hinge.useLimits = true;
            Assert.AreEqual(30f, hinge.limits.min, "min kept as given");
            Assert.AreEqual(-30f, hinge.limits.max, "max kept as given");
            Assert.AreEqual(0.25f, hinge.limits.minBounce, "minBounce");
            Assert.IsTrue(hinge.useLimits, "useLimits");

            JointMotor motor = new JointMotor();
            motor.targetVelocity = 90f;
            motor.force = 12f;
            motor.freeSpin = true;
            hinge.motor = motor;
            Assert.IsTrue(hinge.motor.freeSpin, "freeSpin");
            Assert.AreEqual(90f, hinge.motor.targetVelocity, "targetVelocity");
            Assert.AreEqual(12f, hinge.motor.force, "force");
            motor.freeSpin = false;
            hinge.motor = motor;
            Assert.IsFalse(hinge.motor.freeSpin, "freeSpin off");

            JointSpring spring = new JointSpring();
            spring.spring = 4f;
            spring.damper = 0.5f;
            spring.targetPosition = 45f;
            hinge.spring = spring;
            Assert.AreEqual(45f, hinge.spring.targetPosition, "the spring's target");

            hinge.axis = new Vector3(0f, 0f, 1f);
            hinge.anchor = new Vector3(0.5f, 0f, 0f);
            Assert.AreEqual(new Vector3(0f, 0f, 1f), hinge.axis, "axis");
            Assert.AreEqual(new Vector3(0.5f, 0f, 0f), hinge.anchor, "anchor");
            hinge.breakForce = 50f;
            Assert.AreEqual(50f, hinge.breakForce, "breakForce");

            hinge.gameObject.active = false;
            Assert.AreEqual(0f, hinge.angle, "no kit joint on an inactive object: angle 0");
            Assert.AreEqual(0f, hinge.velocity, "and velocity 0");
            Assert.AreEqual(-30f, hinge.limits.max, "the settings stay");
            PhysicsScene.Destroy(hinge);
        }

        [Test]
        public static void ConnectedBodiesAndTheirDestruction()
        {
            SpringJoint joint = Joined<SpringJoint>("Springy", new Vector3(610f, 0f, 0f));
            Assert.IsTrue(joint.connectedBody == null, "the world by default");
            Rigidbody other = PhysicsScene.Body("SpringOther", new Vector3(612f, 0f, 0f));
            joint.connectedBody = other;
            Assert.IsTrue(joint.connectedBody == other, "connectedBody");
            joint.spring = 10f;
            joint.damper = 0.5f;
            joint.minDistance = 1f;
            joint.maxDistance = 3f;
            Assert.AreEqual(10f, joint.spring, "spring");
            Assert.AreEqual(0.5f, joint.damper, "damper");
            Assert.AreEqual(1f, joint.minDistance, "minDistance");
            Assert.AreEqual(3f, joint.maxDistance, "maxDistance");
            PhysicsScene.Destroy(other);
            Assert.IsTrue(joint.connectedBody == null, "a destroyed connected body reads null");
            joint.connectedBody = null;
            Assert.IsTrue(joint.connectedBody == null, "null connects to the world");
            PhysicsScene.Destroy(joint);
        }

        [Test]
        public static void SoftLimitsHaveOneBouncinessUnderTwoNames()
        {
            SoftJointLimit limit = new SoftJointLimit();
            limit.bounciness = 0.3f;
            Assert.AreEqual(0.3f, limit.bouncyness, "bouncyness reads it");
            limit.bouncyness = 0.6f;
            Assert.AreEqual(0.6f, limit.bounciness, "and writes it");

            CharacterJoint joint = Joined<CharacterJoint>("Ragdoll", new Vector3(620f, 0f, 0f));
            limit.limit = 40f;
            limit.spring = 2f;
            limit.damper = 1f;
            joint.swing1Limit = limit;
            Assert.AreEqual(40f, joint.swing1Limit.limit, "swing1Limit");
            Assert.AreEqual(0.6f, joint.swing1Limit.bounciness, "its bounciness");
            limit.limit = -20f;
            joint.lowTwistLimit = limit;
            Assert.AreEqual(-20f, joint.lowTwistLimit.limit, "lowTwistLimit");
            joint.swingAxis = new Vector3(0f, 0f, 1f);
            Assert.AreEqual(new Vector3(0f, 0f, 1f), joint.swingAxis, "swingAxis");
            PhysicsScene.Destroy(joint);
        }

        [Test]
        public static void ConfigurableJointDrivesAndMotionsRoundTrip()
        {
            ConfigurableJoint joint = Joined<ConfigurableJoint>("Configured", new Vector3(630f, 0f, 0f));
            JointMotionKind[] motions = { JointMotionKind.Locked, JointMotionKind.Limited, JointMotionKind.Free };
            foreach (JointMotionKind motion in motions)
            {
                joint.xMotion = motion;
                joint.angularZMotion = motion;
                Assert.AreEqual(motion, joint.xMotion, "xMotion " + motion);
                Assert.AreEqual(motion, joint.angularZMotion, "angularZMotion " + motion);
            }

            JointDrive drive = new JointDrive();
            drive.mode = JointDriveKind.PositionAndVelocity;
            drive.positionSpring = 100f;
            drive.positionDamper = 5f;
            drive.maximumForce = 250f;
            joint.xDrive = drive;
            joint.slerpDrive = drive;
            JointDrive read = joint.xDrive;
            Assert.AreEqual(JointDriveKind.PositionAndVelocity, read.mode, "xDrive mode");
            Assert.AreEqual(100f, read.positionSpring, "positionSpring");
            Assert.AreEqual(5f, read.positionDamper, "positionDamper");
            Assert.AreEqual(250f, read.maximumForce, "maximumForce");
            Assert.AreEqual(JointDriveKind.PositionAndVelocity, joint.slerpDrive.mode, "slerpDrive");

            joint.rotationDriveMode = RotationDriveMode.Slerp;
            Assert.AreEqual(RotationDriveMode.Slerp, joint.rotationDriveMode, "rotationDriveMode");
            joint.projectionMode = JointProjection.PositionOnly;
            Assert.AreEqual(JointProjection.PositionOnly, joint.projectionMode, "projectionMode");
            joint.targetPosition = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), joint.targetPosition, "targetPosition");
            joint.configuredInWorldSpace = true;
            Assert.IsTrue(joint.configuredInWorldSpace, "configuredInWorldSpace");
            PhysicsScene.Destroy(joint);
        }

        [Test]
        public static void ConstantForcesAreStoredAndActFromTheNextStep()
        {
            Rigidbody body = PhysicsScene.Body("Forced", new Vector3(640f, 0f, 0f));
            body.useGravity = false;
            ConstantForce force = (ConstantForce)body.gameObject.AddComponent(typeof(ConstantForce));
            force.force = new Vector3(2f, 0f, 0f);
            force.relativeTorque = new Vector3(0f, 1f, 0f);
            Assert.AreEqual(new Vector3(2f, 0f, 0f), force.force, "force");
            Assert.AreEqual(new Vector3(0f, 1f, 0f), force.relativeTorque, "relativeTorque");
            Assert.AreEqual(Vector3.zero, force.relativeForce, "relativeForce");
            NativeFixtures.PlayFrames(5);
            Assert.IsTrue(body.velocity.x > 0.1f, "the force pushes (vx " + body.velocity.x + ")");
            Assert.IsTrue(body.angularVelocity.y > 0.01f, "the torque turns (wy " + body.angularVelocity.y + ")");
            PhysicsScene.Destroy(body);
        }
    }
}
