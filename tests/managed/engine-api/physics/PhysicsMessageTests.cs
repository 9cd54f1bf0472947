using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePhysicsTests
{
    // The collision, trigger and joint-break messages reaching scripts with
    // their arguments, at x = 700 and beyond.
    public class PhysicsMessageTests
    {
        static T Add<T>(Component component) where T : MonoBehaviour
        {
            return (T)component.gameObject.AddComponent(typeof(T));
        }

        [Test]
        public static void BothSidesOfACollisionGetItSeenFromTheirOwnSide()
        {
            BoxCollider ground = PhysicsScene.Box("MessageGround", new Vector3(700f, -0.5f, 0f), new Vector3(10f, 1f, 10f));
            Rigidbody box = PhysicsScene.Body("MessageBox", new Vector3(700f, 1.5f, 0f));
            CollisionRecorder onGround = Add<CollisionRecorder>(ground);
            CollisionRecorder onBox = Add<CollisionRecorder>(box);
            ParameterlessRecorder plain = Add<ParameterlessRecorder>(box);
            NativeFixtures.PlayFrames(30);

            Assert.AreEqual(1, onBox.entered.Count, "one OnCollisionEnter on the box");
            Assert.AreEqual(1, onGround.entered.Count, "one on the ground");
            Assert.AreEqual(1, plain.collisions, "the parameterless handler runs too");
            Collision fromBox = onBox.entered[0];
            Collision fromGround = onGround.entered[0];

            Assert.IsTrue(fromBox.collider == ground, "the box sees the ground's collider");
            Assert.IsTrue(fromBox.rigidbody == null, "and no body");
            Assert.IsTrue(fromBox.gameObject == ground.gameObject, "the ground's game object");
            Assert.IsTrue(fromBox.transform == ground.transform, "the ground's transform");
            Assert.IsTrue(fromBox.other == ground, "other is the collider without a body");
            Assert.IsTrue(fromGround.collider == box.collider, "the ground sees the box's collider");
            Assert.IsTrue(fromGround.rigidbody == box, "and its body");
            Assert.IsTrue(fromGround.other == box, "other is the body");
            Assert.IsTrue(fromGround.gameObject == box.gameObject, "the box's game object");

            ContactPoint[] boxContacts = fromBox.contacts;
            ContactPoint[] groundContacts = fromGround.contacts;
            Assert.IsTrue(boxContacts.Length >= 1, "at least one contact");
            Assert.AreEqual(boxContacts.Length, groundContacts.Length, "the same contacts on both sides");
            Assert.IsTrue(fromBox.contacts == boxContacts, "contacts is the array itself");
            for (int i = 0; i < boxContacts.Length; i++)
            {
                string what = "contact " + i;
                Assert.IsTrue(boxContacts[i].thisCollider == box.collider, what + ": the box's own collider first");
                Assert.IsTrue(boxContacts[i].otherCollider == ground, what + ": the ground's second");
                Assert.IsTrue(groundContacts[i].thisCollider == ground, what + ": the ground's own first on its side");
                Assert.IsTrue(groundContacts[i].otherCollider == box.collider, what + ": the box's second");
                Assert.AreEqual(boxContacts[i].point, groundContacts[i].point, what + ": one point");
                Assert.AreEqual(-boxContacts[i].normal, groundContacts[i].normal, what + ": the normal negated");
                MathAssert.Near(1f, Mathf.Abs(boxContacts[i].normal.y), 1e-3f, what + ": a vertical normal");
                MathAssert.Near(0f, boxContacts[i].point.y, 0.05f, what + ": on the ground's top");
            }
            int visited = 0;
            foreach (ContactPoint contact in fromBox)
            {
                Assert.AreEqual(boxContacts[visited].point, contact.point, "enumerated in order, " + visited);
                visited++;
            }
            Assert.AreEqual(boxContacts.Length, visited, "every contact enumerated");

            Assert.IsTrue(fromBox.relativeVelocity.magnitude > 1f, "the box hit at speed (" + fromBox.relativeVelocity + ")");
            Assert.AreEqual(-fromBox.relativeVelocity, fromGround.relativeVelocity, "the relative velocity negated");
            Assert.AreEqual(fromBox.relativeVelocity, fromBox.impactSum, "impactSum");
            PhysicsScene.Destroy(ground, box);
        }

        static float MeanX(ContactPoint[] contacts)
        {
            float sum = 0f;
            foreach (ContactPoint contact in contacts)
                sum += contact.point.x;
            return sum / contacts.Length;
        }

        [Test]
        public static void KeptCollisionsReadLaterHoldTheContactsOfTheirOwnStep()
        {
            BoxCollider ground = PhysicsScene.Box("SlideGround", new Vector3(780f, -0.5f, 0f), new Vector3(10f, 1f, 10f));
            Rigidbody box = PhysicsScene.Body("SlideBox", new Vector3(777f, 0.5f, 0f));
            box.velocity = new Vector3(6f, 0f, 0f);
            StayRecorder onBox = Add<StayRecorder>(box);
            StayRecorder onGround = Add<StayRecorder>(ground);
            NativeFixtures.PlayFrames(15);

            List<Collision> kept = onBox.stayed;
            Assert.IsTrue(kept.Count >= 5, "the box stayed on the ground (" + kept.Count + " steps)");
            Assert.AreEqual(kept.Count, onGround.stayed.Count, "both sides every step");
            // Enumerated before contacts was ever read: the same contacts, in order.
            Collision first = kept[0];
            List<Vector3> enumerated = new List<Vector3>();
            foreach (ContactPoint contact in first)
                enumerated.Add(contact.point);
            ContactPoint[] firstContacts = first.contacts;
            Assert.AreEqual(firstContacts.Length, enumerated.Count, "every contact enumerated");
            for (int i = 0; i < enumerated.Count; i++)
                Assert.AreEqual(firstContacts[i].point, enumerated[i], "enumerated in order, " + i);
            for (int step = 0; step < kept.Count; step++)
            {
                ContactPoint[] fromBox = kept[step].contacts;
                ContactPoint[] fromGround = onGround.stayed[step].contacts;
                string what = "step " + step;
                Assert.IsTrue(fromBox.Length >= 1, what + ": contacts");
                Assert.IsTrue(kept[step].contacts == fromBox, what + ": the same array when read again");
                Assert.AreEqual(fromBox.Length, fromGround.Length, what + ": both sides");
                for (int i = 0; i < fromBox.Length; i++)
                {
                    Assert.IsTrue(fromBox[i].thisCollider == box.collider && fromBox[i].otherCollider == ground,
                                  what + ": the box's side");
                    Assert.IsTrue(fromGround[i].thisCollider == ground && fromGround[i].otherCollider == box.collider,
                                  what + ": the ground's side");
                    Assert.AreEqual(fromBox[i].point, fromGround[i].point, what + ": one point");
                    Assert.AreEqual(-fromBox[i].normal, fromGround[i].normal, what + ": the normal negated");
                }
            }
            // Read after the box moved on: each kept collision still has where it was.
            float from = MeanX(kept[0].contacts);
            float to = MeanX(kept[kept.Count - 1].contacts);
            Assert.IsTrue(to > from + 0.2f, "the contacts follow the slide (x " + from + " to " + to + ")");
            Assert.IsTrue(Mathf.Abs(from - 777f) < 0.8f, "the first step's contacts are under the start (x " + from + ")");
            PhysicsScene.Destroy(ground, box);
        }

        [Test]
        public static void ContactsOfAChildColliderNameThatCollider()
        {
            BoxCollider ground = PhysicsScene.Box("CompoundGround", new Vector3(800f, -0.5f, 0f), new Vector3(10f, 1f, 10f));
            Rigidbody body = new GameObject("Compound", typeof(Rigidbody)).GetComponent<Rigidbody>();
            body.transform.position = new Vector3(800f, 1.5f, 0f);
            BoxCollider left = PhysicsScene.Box("Left", new Vector3(799.4f, 1.5f, 0f), new Vector3(1f, 1f, 1f));
            BoxCollider right = PhysicsScene.Box("Right", new Vector3(800.6f, 1.5f, 0f), new Vector3(1f, 1f, 1f));
            left.transform.parent = body.transform;
            right.transform.parent = body.transform;
            CollisionRecorder onBody = Add<CollisionRecorder>(body);
            CollisionRecorder onGround = Add<CollisionRecorder>(ground);
            NativeFixtures.PlayFrames(30);

            Assert.AreEqual(1, onBody.entered.Count, "one OnCollisionEnter on the body");
            Assert.AreEqual(1, onGround.entered.Count, "one on the ground");
            ContactPoint[] fromBody = onBody.entered[0].contacts;
            ContactPoint[] fromGround = onGround.entered[0].contacts;
            Assert.AreEqual(fromBody.Length, fromGround.Length, "both sides");
            bool leftTouched = false, rightTouched = false;
            for (int i = 0; i < fromBody.Length; i++)
            {
                string what = "contact " + i;
                Assert.IsTrue(fromBody[i].thisCollider == left || fromBody[i].thisCollider == right, what + ": a child's");
                Assert.IsTrue(fromBody[i].otherCollider == ground, what + ": the ground");
                Assert.IsTrue(fromGround[i].thisCollider == ground, what + ": the ground's own on its side");
                Assert.IsTrue(fromGround[i].otherCollider == fromBody[i].thisCollider, what + ": that child on the ground's side");
                Assert.AreEqual(fromBody[i].thisCollider == left, fromBody[i].point.x < 800f, what + ": under its own child");
                leftTouched |= fromBody[i].thisCollider == left;
                rightTouched |= fromBody[i].thisCollider == right;
            }
            Assert.IsTrue(leftTouched && rightTouched, "both children touched the ground");
            PhysicsScene.Destroy(ground, body);
        }

        [Test]
        public static void TriggersHandBothSidesTheOthersCollider()
        {
            BoxCollider trigger = PhysicsScene.Box("MessageTrigger", new Vector3(720f, 0f, 0f), new Vector3(3f, 1f, 3f));
            trigger.isTrigger = true;
            Rigidbody box = PhysicsScene.Body("TriggeredBox", new Vector3(720f, 2f, 0f));
            CollisionRecorder onTrigger = Add<CollisionRecorder>(trigger);
            CollisionRecorder onBox = Add<CollisionRecorder>(box);
            ParameterlessRecorder plain = Add<ParameterlessRecorder>(trigger);
            NativeFixtures.PlayFrames(20);

            Assert.AreEqual(1, onBox.triggered.Count, "one OnTriggerEnter on the box");
            Assert.AreEqual(1, onTrigger.triggered.Count, "one on the trigger");
            Assert.IsTrue(onBox.triggered[0] == trigger, "the box gets the trigger's collider");
            Assert.IsTrue(onBox.triggered[0] is BoxCollider, "as a BoxCollider");
            Assert.IsTrue(onTrigger.triggered[0] == box.collider, "the trigger gets the box's");
            Assert.AreEqual(1, plain.triggers, "the parameterless handler runs too");
            Assert.AreEqual(0, onBox.entered.Count + onTrigger.entered.Count, "a trigger sends no collision");
            PhysicsScene.Destroy(trigger, box);
        }

        [Test]
        public static void AHandlerWithAnotherParameterTypeIsRefused()
        {
            BoxCollider ground = PhysicsScene.Box("RefusedGround", new Vector3(740f, -0.5f, 0f), new Vector3(10f, 1f, 10f));
            Rigidbody box = PhysicsScene.Body("RefusedBox", new Vector3(740f, 1.5f, 0f));
            StringCollisionHandler handler = null;
            string log = PhysicsScene.Log(() => {
                handler = Add<StringCollisionHandler>(box);
                NativeFixtures.PlayFrames(30);
            });
            Assert.IsTrue(log.Contains("Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\n" +
                                       "The message will be ignored."),
                          log);
            Assert.AreEqual(0, handler.calls, "never called");
            Assert.IsTrue(box.position.y < 0.6f, "the box landed (y " + box.position.y + ")");
            PhysicsScene.Destroy(ground, box);
        }

        [Test]
        public static void ABrokenJointReportsItsForceAndIsGoneAFrameLater()
        {
            Rigidbody body = PhysicsScene.Body("Breaking", new Vector3(760f, 5f, 0f));
            body.mass = 10f;
            FixedJoint joint = (FixedJoint)body.gameObject.AddComponent(typeof(FixedJoint));
            joint.breakForce = 1f;
            JointBreakRecorder recorder = Add<JointBreakRecorder>(body);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(1, recorder.forces.Count, "one OnJointBreak");
            Assert.IsTrue(recorder.forces[0] > 1f, "a force above the break force (" + recorder.forces[0] + ")");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(joint == null, "the joint is gone");
            Assert.IsTrue(body.GetComponent<FixedJoint>() == null, "from its game object");
            Assert.AreEqual(1, recorder.forces.Count, "reported once");
            PhysicsScene.Destroy(body);
        }
    }
}
