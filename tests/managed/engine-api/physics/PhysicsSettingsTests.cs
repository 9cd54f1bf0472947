using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;

namespace OrrexEnginePhysicsTests
{
    // The global settings and the layer and pair switches, from script.
    public class PhysicsSettingsTests
    {
        [Test]
        public static void SettingsReadBackWhatWasWrittenThroughTheirConversions()
        {
            float bounce = Physics.bounceThreshold, sleep = Physics.sleepVelocity;
            float angularSleep = Physics.sleepAngularVelocity, maxAngular = Physics.maxAngularVelocity;
            float penetration = Physics.minPenetrationForPenalty;
            int solver = Physics.solverIterationCount;
            Vector3 gravity = Physics.gravity;

            // The kit holds the threshold negated and the sleep velocities squared.
            Physics.bounceThreshold = 2f;
            Assert.AreEqual(2f, Physics.bounceThreshold, "bounceThreshold");
            Assert.AreEqual(2f, Physics.bounceTreshold, "bounceTreshold reads the same setting");
            Physics.bounceTreshold = 3f;
            Assert.AreEqual(3f, Physics.bounceThreshold, "bounceTreshold writes it");
            Physics.sleepVelocity = 0.15f;
            MathAssert.Near(0.15f, Physics.sleepVelocity, 1e-6f, "sleepVelocity");
            Physics.sleepAngularVelocity = 0.25f;
            MathAssert.Near(0.25f, Physics.sleepAngularVelocity, 1e-6f, "sleepAngularVelocity");
            Physics.maxAngularVelocity = 11f;
            Assert.AreEqual(11f, Physics.maxAngularVelocity, "maxAngularVelocity");
            Physics.minPenetrationForPenalty = 0.03f;
            MathAssert.Near(0.03f, Physics.minPenetrationForPenalty, 1e-7f, "minPenetrationForPenalty");
            Physics.gravity = new Vector3(1f, -4f, 0.5f);
            Assert.AreEqual(new Vector3(1f, -4f, 0.5f), Physics.gravity, "gravity");

            int[][] counts = { new[] { 0, 1 }, new[] { -7, 1 }, new[] { 500, 100 }, new[] { 37, 37 } };
            foreach (int[] count in counts)
            {
                Physics.solverIterationCount = count[0];
                Assert.AreEqual(count[1], Physics.solverIterationCount, "solverIterationCount " + count[0]);
            }
            Physics.penetrationPenaltyForce = 5f;
            Assert.AreEqual(0f, Physics.penetrationPenaltyForce, "penetrationPenaltyForce");

            Physics.bounceThreshold = bounce;
            Physics.sleepVelocity = sleep;
            Physics.sleepAngularVelocity = angularSleep;
            Physics.maxAngularVelocity = maxAngular;
            Physics.minPenetrationForPenalty = penetration;
            Physics.solverIterationCount = solver;
            Physics.gravity = gravity;
        }

        [Test]
        public static void LayerSwitchesRefuseLayersOutsideZeroToThirtyOne()
        {
            int[][] refused = { new[] { 3, 32 }, new[] { -1, 2 }, new[] { 40, 1 } };
            foreach (int[] pair in refused)
            {
                string what = "(" + pair[0] + ", " + pair[1] + ")";
                Assert.AreEqual("layer numbers must be between 0 and 32",
                                PhysicsScene.Log(() => Physics.IgnoreLayerCollision(pair[0], pair[1], true)), what);
                bool answer = true;
                Assert.AreEqual("layer numbers must be between 0 and 32",
                                PhysicsScene.Log(() => answer = Physics.GetIgnoreLayerCollision(pair[0], pair[1])), what);
                Assert.IsFalse(answer, "refused pairs are not ignored " + what);
            }
            Assert.IsFalse(Physics.GetIgnoreLayerCollision(3, 31), "nothing changed");

            Physics.IgnoreLayerCollision(5, 9, true);
            Assert.IsTrue(Physics.GetIgnoreLayerCollision(5, 9), "(5, 9)");
            Assert.IsTrue(Physics.GetIgnoreLayerCollision(9, 5), "both ways");
            Physics.IgnoreLayerCollision(9, 5, false);
            Assert.IsFalse(Physics.GetIgnoreLayerCollision(5, 9), "switched back from the other side");
            Physics.IgnoreLayerCollision(6, 6);
            Assert.IsTrue(Physics.GetIgnoreLayerCollision(6, 6), "ignore defaults to true");
            Physics.IgnoreLayerCollision(6, 6, false);
        }

        [Test]
        public static void BodiesOnIgnoredLayersPassThroughEachOther()
        {
            BoxCollider floor = PhysicsScene.Box("Floor", new Vector3(50f, 0f, 0f), new Vector3(4f, 1f, 4f));
            Rigidbody faller = PhysicsScene.Body("Faller", new Vector3(50f, 2f, 0f));
            floor.gameObject.layer = 12;
            faller.gameObject.layer = 13;
            Physics.IgnoreLayerCollision(12, 13, true);
            NativeFixtures.PlayFrames(30);
            Assert.IsTrue(faller.position.y < -1f, "fell through the floor (y " + faller.position.y + ")");

            Physics.IgnoreLayerCollision(12, 13, false);
            faller.position = new Vector3(50f, 2f, 0f);
            faller.velocity = Vector3.zero;
            NativeFixtures.PlayFrames(30);
            Assert.IsTrue(faller.position.y > 0.9f, "rests on it again (y " + faller.position.y + ")");
            PhysicsScene.Destroy(floor, faller);
        }

        [Test]
        public static void IgnoreCollisionNeedsTwoActiveCollidersAndLiveArguments()
        {
            BoxCollider floor = PhysicsScene.Box("PairFloor", new Vector3(60f, 0f, 0f), new Vector3(4f, 1f, 4f));
            Rigidbody faller = PhysicsScene.Body("PairFaller", new Vector3(60f, 2f, 0f));
            Physics.IgnoreCollision(floor, faller.collider);
            NativeFixtures.PlayFrames(30);
            Assert.IsTrue(faller.position.y < -1f, "the pair passes through (y " + faller.position.y + ")");

            BoxCollider asleep = PhysicsScene.Box("PairInactive", new Vector3(70f, 0f, 0f), Vector3.one);
            asleep.gameObject.active = false;
            Assert.AreEqual("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision",
                            PhysicsScene.Log(() => Physics.IgnoreCollision(floor, asleep, true)));

            BoxCollider gone = PhysicsScene.Box("PairGone", new Vector3(80f, 0f, 0f), Vector3.one);
            PhysicsScene.Destroy(gone);
            PhysicsScene.NullReference(() => Physics.IgnoreCollision(gone, floor), "a destroyed first collider");
            PhysicsScene.NullReference(() => Physics.IgnoreCollision(floor, gone), "a destroyed second collider");
            PhysicsScene.NullReference(() => Physics.IgnoreCollision(null, floor), "a null collider");
            PhysicsScene.Destroy(floor, faller, asleep);
        }
    }
}
