using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePhysicsTests
{
    // Character controllers moved by scripts, their settings and the hits of
    // their moves, at x = 900 and beyond. A controller stands 0.08 (its skin
    // width) off what it touches.
    public class CharacterControllerTests
    {
        const float kSkin = 0.08f;

        static CharacterController Walker(string name, Vector3 position)
        {
            GameObject gameObject = new GameObject(name, typeof(CharacterController));
            gameObject.transform.position = position;
            CharacterController controller = gameObject.GetComponent<CharacterController>();
            controller.radius = 0.3f;
            controller.height = 2f;
            return controller;
        }

        // A ground whose top is at y 0, 10 m square round x.
        static BoxCollider Ground(string name, float x)
        {
            return PhysicsScene.Box(name, new Vector3(x, -0.5f, 0f), new Vector3(10f, 1f, 10f));
        }

        static ControllerHitRecorder Recorder(CharacterController controller)
        {
            return (ControllerHitRecorder)controller.gameObject.AddComponent(typeof(ControllerHitRecorder));
        }

        [Test]
        public static void MoveGroundsTheControllerAndSimpleMoveKeepsItsOwnFallSpeed()
        {
            BoxCollider ground = Ground("MoveGround", 900f);
            CharacterController walker = Walker("MoveWalker", new Vector3(898f, 1.5f, 0f));
            float dt = Time.deltaTime;
            Assert.IsTrue(dt > 0f, "a frame time");
            Assert.IsFalse(walker.isGrounded, "not grounded before the first move");
            Assert.AreEqual(CollisionFlags.None, walker.collisionFlags, "no flags before the first move");

            CollisionFlags flags = walker.Move(new Vector3(0f, -2f, 0f));
            Assert.AreEqual(CollisionFlags.Below, flags & CollisionFlags.Below, "the move ends on the ground");
            Assert.IsTrue(walker.isGrounded, "isGrounded");
            Assert.AreEqual(flags, walker.collisionFlags, "collisionFlags is the move's result");
            MathAssert.Near(1f + kSkin, walker.transform.position.y, 0.01f, "standing on the ground");

            // Grounded: the horizontal speed is taken, its y never.
            Vector3 before = walker.transform.position;
            Assert.IsTrue(walker.SimpleMove(new Vector3(3f, 5f, 0f)), "SimpleMove stays grounded");
            Vector3 after = walker.transform.position;
            MathAssert.Near(before.x + 3f * dt, after.x, 1e-3f, "x grows by the speed times the frame time");
            Assert.IsTrue(after.y <= before.y + 1e-4f, "the 5 does not lift it (" + after.y + ")");
            MathAssert.Near(3f, walker.velocity.x, 0.05f, "velocity.x");
            MathAssert.Near(0f, walker.velocity.z, 1e-3f, "velocity.z");

            // Airborne: the grounded speed goes on, a new one is ignored.
            walker.transform.position = new Vector3(898f, 4f, 0f);
            Assert.AreEqual(CollisionFlags.None, walker.Move(Vector3.zero), "in the air nothing is touched");
            before = walker.transform.position;
            Assert.IsFalse(walker.SimpleMove(new Vector3(0f, 0f, 3f)), "airborne");
            after = walker.transform.position;
            MathAssert.Near(before.x + 3f * dt, after.x, 1e-3f, "x goes on at the grounded speed");
            MathAssert.Near(before.z, after.z, 1e-4f, "the new z speed is ignored");

            // The fall speed grows until the landing stops it.
            int calls = 0;
            float landingSpeed = 0f;
            while (!walker.SimpleMove(Vector3.zero) && ++calls < 200)
                landingSpeed = walker.velocity.y;
            Assert.IsTrue(calls > 10 && calls < 200, "landed after a fall (" + calls + " calls)");
            Assert.IsTrue(landingSpeed < -5f, "falling fast before the landing (" + landingSpeed + ")");

            // From the ground the next fall starts from rest, one frame of
            // gravity a call (the kit's first drop reaches 0.01 further,
            // past the gap it leaves to the ground).
            ground.enabled = false;
            Assert.IsFalse(walker.SimpleMove(Vector3.zero), "the ground is gone");
            float first = walker.velocity.y;
            walker.SimpleMove(Vector3.zero);
            float second = walker.velocity.y;
            Assert.IsTrue(first < 0f && first > -1f, "the fall starts from rest (" + first + ")");
            MathAssert.Near(Physics.gravity.y * dt, second - first, 1e-3f, "one frame of gravity more");
            PhysicsScene.Destroy(ground, walker);
        }

        [Test]
        public static void ADisabledOrInactiveControllerDoesNotMove()
        {
            BoxCollider ground = Ground("IdleGround", 915f);
            string[] ways = { "component disabled", "game object inactive" };
            foreach (string way in ways)
            {
                CharacterController walker = Walker("IdleWalker", new Vector3(915f, 1.5f, 0f));
                walker.Move(new Vector3(0.1f, -2f, 0f));
                CollisionFlags flags = walker.collisionFlags;
                Vector3 velocity = walker.velocity;
                Vector3 position = walker.transform.position;
                Assert.AreEqual(CollisionFlags.Below, flags & CollisionFlags.Below, way + ": grounded first");
                if (way == "component disabled")
                    walker.enabled = false;
                else
                    walker.gameObject.active = false;

                Assert.AreEqual(CollisionFlags.None, walker.Move(new Vector3(1f, 0f, 0f)), way + ": Move answers 0");
                Assert.IsFalse(walker.SimpleMove(new Vector3(1f, 0f, 0f)), way + ": SimpleMove answers false");
                Assert.AreEqual(position, walker.transform.position, way + ": not moved");
                Assert.AreEqual(flags, walker.collisionFlags, way + ": the last flags kept");
                Assert.AreEqual(velocity, walker.velocity, way + ": the last velocity kept");
                Assert.IsTrue(walker.isGrounded, way + ": still grounded by the last move");
                PhysicsScene.Destroy(walker);
            }
            PhysicsScene.Destroy(ground);
        }

        [Test]
        public static void TheSettingsReadBackAsWritten()
        {
            CharacterController walker = Walker("SettingsWalker", new Vector3(930f, 5f, 0f));
            walker.radius = 0.45f;
            walker.height = 1.5f;
            walker.center = new Vector3(0f, 0.25f, -0.5f);
            walker.slopeLimit = 30f;
            walker.stepOffset = 0.2f;
            walker.detectCollisions = false;
            Assert.AreEqual(0.45f, walker.radius, "radius");
            Assert.AreEqual(1.5f, walker.height, "height");
            Assert.AreEqual(new Vector3(0f, 0.25f, -0.5f), walker.center, "center");
            Assert.AreEqual(30f, walker.slopeLimit, "slopeLimit");
            Assert.AreEqual(0.2f, walker.stepOffset, "stepOffset");
            Assert.IsFalse(walker.detectCollisions, "detectCollisions");
            walker.detectCollisions = true;
            Assert.IsTrue(walker.detectCollisions, "detectCollisions back on");
            PhysicsScene.Destroy(walker);
        }

        // The kit capsule's radius is radius x the larger of |scale x| and
        // |scale z|, its full height height x |scale y|: seen where a move
        // down stops on the ground and a move along x at a wall.
        [Test]
        public static void TheKitCapsuleFollowsTheLossyScale()
        {
            BoxCollider ground = Ground("ScaleGround", 945f);
            // The wall's face is at x 947.
            BoxCollider wall = PhysicsScene.Box("ScaleWall", new Vector3(947.5f, 2f, 0f), new Vector3(1f, 4f, 10f));
            var cases = new[] {
                new { scale = new Vector3(1f, 1f, 1f), radius = 0.3f, halfHeight = 1f },
                new { scale = new Vector3(2f, 1f, 1f), radius = 0.6f, halfHeight = 1f },
                new { scale = new Vector3(1f, 1f, -3f), radius = 0.9f, halfHeight = 1f },
                new { scale = new Vector3(1f, 2f, 1f), radius = 0.3f, halfHeight = 2f },
            };
            foreach (var c in cases)
            {
                string what = "scale " + c.scale;
                CharacterController walker = Walker("ScaledWalker", new Vector3(943f, 4f, 0f));
                walker.transform.localScale = c.scale;
                walker.Move(new Vector3(0f, -5f, 0f));
                MathAssert.Near(c.halfHeight + kSkin, walker.transform.position.y, 0.01f, what + ": standing height");
                walker.Move(new Vector3(5f, 0f, 0f));
                MathAssert.Near(947f - c.radius - kSkin, walker.transform.position.x, 0.01f, what + ": stop at the wall");
                PhysicsScene.Destroy(walker);
            }
            PhysicsScene.Destroy(ground, wall);
        }

        [Test]
        public static void WithoutCollisionDetectionABodyFallsThroughTheController()
        {
            foreach (bool detect in new[] { true, false })
            {
                BoxCollider ground = Ground("DetectGround", 960f);
                CharacterController walker = Walker("DetectWalker", new Vector3(960f, 1.5f, 0f));
                walker.Move(new Vector3(0f, -2f, 0f));
                walker.detectCollisions = detect;
                // The controller's top is at 2.08.
                Rigidbody body = PhysicsScene.Body("DetectBody", new Vector3(960f, 4f, 0f));
                NativeFixtures.PlayFrames(30);
                float y = body.transform.position.y;
                if (detect)
                    Assert.IsTrue(y > 2f, "the body rests on the controller (" + y + ")");
                else
                    MathAssert.Near(0.5f, y, 0.1f, "the body falls through onto the ground");
                PhysicsScene.Destroy(ground, walker, body);
            }
        }

        [Test]
        public static void AMoveSendsItsHitsToTheControllersScripts()
        {
            BoxCollider ground = Ground("HitGround", 975f);
            // The wall's face is at x 977.
            BoxCollider wall = PhysicsScene.Box("HitWall", new Vector3(977.5f, 2f, 0f), new Vector3(1f, 4f, 10f));
            CharacterController walker = Walker("HitWalker", new Vector3(975f, 1.5f, 0f));
            ControllerHitRecorder recorder = Recorder(walker);

            walker.Move(new Vector3(0f, -0.5f, 0f));
            Assert.AreEqual(1, recorder.hits.Count, "one hit: the ground");
            ControllerColliderHit hit = recorder.hits[0];
            Assert.IsTrue(hit.controller == walker, "controller is the moving one");
            Assert.IsTrue(hit.collider == ground, "collider is the ground's");
            Assert.IsTrue(hit.gameObject == ground.gameObject, "gameObject is the ground's");
            Assert.IsTrue(hit.transform == ground.transform, "transform is the ground's");
            Assert.IsTrue(hit.rigidbody == null, "the ground has no body");
            MathAssert.Near(new Vector3(0f, 1f, 0f), hit.normal, 1e-3f, "the normal points up");
            MathAssert.Near(new Vector3(0f, -1f, 0f), hit.moveDirection, 1e-5f, "moveDirection");
            MathAssert.Near(0.5f, hit.moveLength, 1e-5f, "moveLength is the length asked for");
            MathAssert.Near(0f, hit.point.y, 0.01f, "the point is on the ground's top");
            MathAssert.Near(975f, hit.point.x, 0.31f, "under the controller");
            Assert.IsFalse(hit.push, "push starts false");

            // Along the ground into the wall: both, in the kit's order.
            recorder.hits.Clear();
            Vector3 motion = new Vector3(3f, -0.1f, 0f);
            walker.Move(motion);
            Assert.AreEqual(2, recorder.hits.Count, "two hits");
            Assert.IsTrue(recorder.hits[0].collider == wall, "the wall first");
            Assert.IsTrue(recorder.hits[1].collider == ground, "then the ground");
            MathAssert.Near(new Vector3(-1f, 0f, 0f), recorder.hits[0].normal, 1e-3f, "the wall's normal");
            foreach (ControllerColliderHit each in recorder.hits)
            {
                MathAssert.Near(1f, each.moveDirection.magnitude, 1e-5f, "moveDirection is normalised");
                Assert.IsTrue(each.moveLength > 0f && each.moveLength <= motion.magnitude + 1e-5f,
                              "moveLength within the motion (" + each.moveLength + ")");
            }

            // A hit on a body's collider names the body.
            Rigidbody body = PhysicsScene.Body("HitBody", new Vector3(975f, 0.5f, 2f));
            body.isKinematic = true;
            walker.transform.position = new Vector3(975f, 1.08f, 0f);
            recorder.hits.Clear();
            walker.Move(new Vector3(0f, 0f, 2f));
            ControllerColliderHit onBody = recorder.hits.Find(h => h.collider == body.collider);
            Assert.IsTrue(onBody != null, "the body's collider is hit");
            Assert.IsTrue(onBody.rigidbody == body, "rigidbody is the body");
            Assert.IsTrue(onBody.gameObject == body.gameObject, "and its game object");
            PhysicsScene.Destroy(ground, wall, walker, body);
        }

        [Test]
        public static void DestroyingImmediatelyInsideAHitIsRefused()
        {
            BoxCollider ground = Ground("KeptGround", 990f);
            CharacterController walker = Walker("DestroyingWalker", new Vector3(990f, 1.5f, 0f));
            ControllerHitRecorder recorder = Recorder(walker);
            recorder.react = hit => Object.DestroyImmediate(hit.gameObject);
            string log = PhysicsScene.Log(() => walker.Move(new Vector3(0f, -1f, 0f)));
            Assert.AreEqual(1, recorder.hits.Count, "the hit was delivered");
            Assert.IsTrue(log.Contains("Destroying object immediately is not permitted during physics trigger and contact " +
                                       "callbacks. You must use Destroy instead."), "refused: " + log);
            Assert.IsTrue(ground != null && ground.gameObject != null, "the ground lives");
            Assert.IsTrue(walker.isGrounded, "the move ended normally");
            // Outside the message it is allowed again.
            recorder.react = null;
            Object.DestroyImmediate(ground.gameObject);
            Assert.IsTrue(ground == null, "destroyed outside the message");
            PhysicsScene.Destroy(walker);
        }

        // A handler that disables or deactivates the controller ends the move:
        // the later hits are not sent and the controller keeps what it had.
        [Test]
        public static void SwitchingTheControllerOffInsideAHitEndsTheMove()
        {
            BoxCollider ground = Ground("EndGround", 1005f);
            BoxCollider wall = PhysicsScene.Box("EndWall", new Vector3(1007.5f, 2f, 0f), new Vector3(1f, 4f, 10f));
            string[] ways = { "disabled", "deactivated" };
            foreach (string way in ways)
            {
                CharacterController walker = Walker("EndWalker", new Vector3(1005f, 1.5f, 0f));
                walker.Move(new Vector3(0f, -1f, 0f));
                ControllerHitRecorder recorder = Recorder(walker);
                CollisionFlags flags = walker.collisionFlags;
                Vector3 velocity = walker.velocity;
                Vector3 position = walker.transform.position;
                if (way == "disabled")
                    recorder.react = hit => hit.controller.enabled = false;
                else
                    recorder.react = hit => hit.controller.gameObject.active = false;

                walker.Move(new Vector3(3f, -0.1f, 0f));
                Assert.AreEqual(1, recorder.hits.Count, way + ": the second hit is not sent");
                Assert.AreEqual(position, walker.transform.position, way + ": the transform stays");
                Assert.AreEqual(flags, walker.collisionFlags, way + ": the flags stay");
                Assert.AreEqual(velocity, walker.velocity, way + ": the velocity stays");
                PhysicsScene.Destroy(walker);
            }
            PhysicsScene.Destroy(ground, wall);
        }
    }
}
