using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;

namespace OrrexEnginePhysicsTests
{
    // Bodies from script: their switches, forces, explosions and sweeps, at
    // x = 300 and beyond, away from the sample scene.
    public class RigidbodyTests
    {
        static Rigidbody Floating(string name, Vector3 position)
        {
            Rigidbody body = PhysicsScene.Body(name, position);
            body.useGravity = false;
            return body;
        }

        [Test]
        public static void ConstraintsKeepTheirFreezeBitsAndFreezeRotationSetsAllThree()
        {
            Rigidbody body = Floating("Constrained", new Vector3(300f, 0f, 0f));
            int[][] cases = { new[] { 0xff, 0x7e }, new[] { 0x01, 0 }, new[] { 0x80, 0 }, new[] { 0x12, 0x12 } };
            foreach (int[] c in cases)
            {
                body.constraints = (BodyConstraintFlags)c[0];
                Assert.AreEqual(c[1], (int)body.constraints, "constraints 0x" + c[0].ToString("x"));
            }

            body.constraints = BodyConstraintFlags.FreezePositionX;
            Assert.IsFalse(body.freezeRotation, "no rotation frozen");
            body.freezeRotation = true;
            Assert.AreEqual(0x72, (int)body.constraints, "freezeRotation adds the three rotation bits");
            Assert.IsTrue(body.freezeRotation, "freezeRotation reads true");
            body.freezeRotation = false;
            Assert.AreEqual(2, (int)body.constraints, "and takes them away");

            body.SetMaxAngularVelocity(7f);
            Assert.AreEqual(7f, body.maxAngularVelocity, "SetMaxAngularVelocity");
            body.mass = 2.5f;
            Assert.AreEqual(2.5f, body.mass, "mass");
            body.drag = 0.75f;
            Assert.AreEqual(0.75f, body.drag, "drag");
            body.interpolation = BodyInterpolation.Extrapolate;
            Assert.AreEqual(BodyInterpolation.Extrapolate, body.interpolation, "interpolation");
            body.collisionDetectionMode = CollisionDetectionKind.Continuous;
            Assert.AreEqual(CollisionDetectionKind.Continuous, body.collisionDetectionMode, "collisionDetectionMode");
            body.solverIterationCount = 150;
            Assert.AreEqual(150, body.solverIterationCount, "the body's own count is not held to the global 1..100");
            PhysicsScene.Destroy(body);
        }

        [Test]
        public static void ForcesMoveDynamicBodiesAndNotKinematicOnes()
        {
            Rigidbody moving = Floating("Pushed", new Vector3(310f, 0f, 0f));
            Rigidbody held = Floating("Held", new Vector3(310f, 0f, 10f));
            held.isKinematic = true;
            moving.AddForce(new Vector3(3f, 0f, 0f), ForceApplyMode.VelocityChange);
            held.AddForce(new Vector3(3f, 0f, 0f), ForceApplyMode.VelocityChange);
            NativeFixtures.PlayFrames(3);
            MathAssert.Near(new Vector3(3f, 0f, 0f), moving.velocity, 1e-3f, "the velocity change");
            Assert.IsTrue(moving.position.x > 310.1f, "the dynamic body moved (x " + moving.position.x + ")");
            Assert.AreEqual(new Vector3(310f, 0f, 10f), held.position, "the kinematic body stays");
            Assert.AreEqual(Vector3.zero, held.velocity, "with no velocity");

            held.MovePosition(new Vector3(311f, 0f, 10f));
            NativeFixtures.PlayFrames(1);
            MathAssert.Near(new Vector3(311f, 0f, 10f), held.position, 1e-4f, "MovePosition moves a kinematic body");
            PhysicsScene.Destroy(moving, held);
        }

        [Test]
        public static void ExplosionsFallOffToTheRadiusAndPushStraightUpFromInside()
        {
            // (explosion position, radius, expected velocity) for a unit box at x = 320.
            Vector3 centre = new Vector3(320f, 0f, 0f);
            object[][] cases = {
                new object[] { new Vector3(315f, 0f, 0f), 0f, new Vector3(4f, 0f, 0f), "radius 0: the full force" },
                new object[] { new Vector3(310f, 0f, 0f), 5f, Vector3.zero, "from beyond the radius: none" },
                new object[] { new Vector3(318.5f, 0f, 0f), 4f, new Vector3(3f, 0f, 0f), "a quarter of the radius away: three quarters" },
                new object[] { centre, 5f, new Vector3(0f, 4f, 0f), "from inside the bounds: straight up" },
            };
            foreach (object[] c in cases)
            {
                Rigidbody body = Floating("Exploded", centre);
                body.AddExplosionForce(4f, (Vector3)c[0], (float)c[1], 0f, ForceApplyMode.VelocityChange);
                NativeFixtures.PlayFrames(1);
                MathAssert.Near((Vector3)c[2], body.velocity, 1e-3f, (string)c[3]);
                PhysicsScene.Destroy(body);
            }
        }

        [Test]
        public static void SweepsFindWhatTheBodyWouldHit()
        {
            Rigidbody body = Floating("Sweeper", new Vector3(330f, 0f, 0f));
            BoxCollider wall = PhysicsScene.Box("SweepWall", new Vector3(335f, 0f, 0f), new Vector3(1f, 4f, 4f));
            NativeFixtures.PlayFrames(1);
            RaycastHit hit;
            Assert.IsTrue(body.SweepTest(Vector3.right, out hit), "the wall ahead");
            MathAssert.Near(4f, hit.distance, 1e-3f, "from the body's face to the wall's");
            Assert.IsTrue(hit.collider == wall, "the wall's collider");
            Assert.IsFalse(body.SweepTest(Vector3.right, out hit, 3f), "short of the wall");
            Assert.IsFalse(body.SweepTest(Vector3.left, out hit, 20f), "nothing behind");
            Assert.IsFalse(body.SweepTest(Vector3.zero, out hit), "a zero direction");
            RaycastHit[] all = body.SweepTestAll(Vector3.right, 20f);
            Assert.AreEqual(1, all.Length, "SweepTestAll");
            Assert.IsTrue(all[0].collider == wall, "SweepTestAll's collider");
            Assert.AreEqual(0, body.SweepTestAll(Vector3.zero).Length, "SweepTestAll of a zero direction");

            PhysicsScene.Destroy(body);
            Assert.IsFalse(body.SweepTest(Vector3.zero, out hit), "a degenerate sweep of a destroyed body answers false");
            Assert.AreEqual(0, body.SweepTestAll(new Vector3(0f, 1e-6f, 0f)).Length, "and its SweepTestAll nothing");
            PhysicsScene.NullReference(() => body.SweepTest(Vector3.right, out hit), "a real sweep of a destroyed body");
            PhysicsScene.Destroy(wall);
        }

        [Test]
        public static void SweepTestAllStopsAt128Hits()
        {
            Rigidbody body = Floating("LongSweeper", new Vector3(340f, 0f, 0f));
            Component[] row = new Component[130];
            for (int i = 0; i < row.Length; i++)
                row[i] = PhysicsScene.Box("Post" + i, new Vector3(342f + i, 0f, 0f), new Vector3(0.2f, 0.2f, 0.2f));
            NativeFixtures.PlayFrames(1);
            RaycastHit[] all = body.SweepTestAll(Vector3.right);
            Assert.AreEqual(128, all.Length, "capped");
            foreach (RaycastHit hit in all)
                Assert.IsTrue(hit.collider != null && hit.collider.name.StartsWith("Post"), "every hit a post");
            PhysicsScene.Destroy(row);
            PhysicsScene.Destroy(body);
        }
    }
}
