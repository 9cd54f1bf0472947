using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;

namespace OrrexEnginePhysicsTests
{
    // Rays, segments, sweeps and overlaps against boxes placed away from the
    // sample scene, at x = 200 and beyond.
    public class PhysicsQueryTests
    {
        static readonly Vector3 Above = new Vector3(200f, 10f, 0f);

        [Test]
        public static void RaysFindTheirHitsAlongTheNormalisedDirection()
        {
            BoxCollider target = PhysicsScene.Box("RayTarget", new Vector3(200f, 0f, 0f), new Vector3(2f, 2f, 2f));
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(Above, new Vector3(0f, -10f, 0f), out hit), "a long direction");
            MathAssert.Near(9f, hit.distance, 1e-4f, "the distance along the unit direction");
            MathAssert.Near(new Vector3(200f, 1f, 0f), hit.point, 1e-4f, "point");
            MathAssert.Near(Vector3.up, hit.normal, 1e-4f, "normal");
            Assert.IsTrue(hit.collider == target, "the box's collider");

            RaycastHit unit;
            Assert.IsTrue(Physics.Raycast(new Ray(Above, Vector3.down), out unit), "the same ray as a Ray");
            Assert.AreEqual(hit.distance, unit.distance, "one distance for both lengths");
            Assert.IsTrue(Physics.Raycast(Above, Vector3.down), "the test form");
            Assert.IsFalse(Physics.Raycast(Above, Vector3.down, 8.5f), "short of the box");
            Assert.IsFalse(Physics.Raycast(Above, Vector3.down, out hit, 8.5f), "the hit form short of the box");
            Assert.IsTrue(hit.collider == null, "a miss leaves no collider");

            RaycastHit[] all = Physics.RaycastAll(Above, new Vector3(0f, -3f, 0f));
            Assert.AreEqual(1, all.Length, "RaycastAll");
            MathAssert.Near(9f, all[0].distance, 1e-4f, "RaycastAll distance");
            Assert.IsTrue(all[0].collider == target, "RaycastAll collider");
            PhysicsScene.Destroy(target);
        }

        [Test]
        public static void DegenerateDirectionsFindNothingWithoutAQuery()
        {
            BoxCollider target = PhysicsScene.Box("DegenerateTarget", new Vector3(200f, 0f, 0f), new Vector3(2f, 2f, 2f));
            Vector3[] directions = { Vector3.zero, new Vector3(0f, -1e-5f, 0f), new Vector3(float.NaN, -1f, 0f) };
            foreach (Vector3 direction in directions)
            {
                string what = "direction " + direction;
                RaycastHit hit;
                Assert.IsTrue(Physics.Raycast(Above, Vector3.down, out hit), "a hit first, " + what);
                Assert.IsFalse(Physics.Raycast(Above, direction, out hit), what);
                Assert.IsTrue(hit.collider == null, "the reused hit's collider is cleared, " + what);
                Assert.IsFalse(Physics.Raycast(Above, direction), "test form, " + what);
                RaycastHit[] all = Physics.RaycastAll(Above, direction);
                Assert.IsTrue(all != null && all.Length == 0, "RaycastAll empty, " + what);
                RaycastHit[] swept = Physics.CapsuleCastAll(Above, Above, 0.5f, direction);
                Assert.IsTrue(swept != null && swept.Length == 0, "CapsuleCastAll empty, " + what);
                Assert.IsTrue(Physics.CapsuleCast(Above, Above, 0.5f, Vector3.down, out hit), "a sweep hit first, " + what);
                Assert.IsFalse(Physics.CapsuleCast(Above, Above, 0.5f, direction, out hit), "CapsuleCast, " + what);
                Assert.IsTrue(hit.collider == null, "the sweep's hit is cleared, " + what);
            }
            Assert.IsTrue(Physics.Raycast(Above, new Vector3(0f, -1.1e-5f, 0f)), "just above the limit is a direction");
            PhysicsScene.Destroy(target);
        }

        [Test]
        public static void MasksChooseLayersAndOverlapSphereSeesLayerTwoByDefault()
        {
            BoxCollider hidden = PhysicsScene.Box("LayerTwo", new Vector3(210f, 0f, 0f), new Vector3(2f, 2f, 2f));
            hidden.gameObject.layer = 2;
            Vector3 above = new Vector3(210f, 10f, 0f);
            Assert.IsFalse(Physics.Raycast(above, Vector3.down), "the default mask skips layer 2");
            Assert.IsTrue(Physics.Raycast(above, Vector3.down, float.PositiveInfinity, -1), "mask -1 finds it");
            Assert.IsTrue(Physics.Raycast(above, Vector3.down, 100f, 1 << 2), "its own bit finds it");
            Assert.IsFalse(Physics.Raycast(above, Vector3.down, 100f, 0), "mask 0 finds nothing");
            Assert.IsFalse(Physics.CheckSphere(new Vector3(210f, 0f, 0f), 0.5f), "CheckSphere's default skips it");
            Assert.IsTrue(Physics.CheckSphere(new Vector3(210f, 0f, 0f), 0.5f, -1), "CheckSphere with -1");
            Assert.IsTrue(Physics.CheckCapsule(new Vector3(210f, -3f, 0f), new Vector3(210f, 3f, 0f), 0.1f, -1), "CheckCapsule");
            Assert.IsFalse(Physics.CheckCapsule(new Vector3(215f, -3f, 0f), new Vector3(215f, 3f, 0f), 0.1f, -1), "a capsule beside it");

            Collider[] found = Physics.OverlapSphere(new Vector3(210f, 0f, 0f), 0.5f);
            Assert.AreEqual(1, found.Length, "OverlapSphere's default mask is every layer");
            Assert.IsTrue(found[0] == hidden, "the box");
            Assert.IsTrue(found[0] is BoxCollider, "as its own class");
            Assert.AreEqual(0, Physics.OverlapSphere(new Vector3(210f, 0f, 0f), 0.5f, Physics.DefaultQueryLayers).Length, "the query mask");
            Collider[] none = Physics.OverlapSphere(new Vector3(210f, 50f, 0f), 0.5f);
            Assert.IsTrue(none != null && none.Length == 0, "nothing nearby: an empty array");
            Assert.AreEqual(typeof(Collider[]), none.GetType(), "an array of Collider");
            PhysicsScene.Destroy(hidden);
        }

        [Test]
        public static void LinecastsStopAtTheirEnd()
        {
            BoxCollider wall = PhysicsScene.Box("LineWall", new Vector3(220f, 0f, 5f), new Vector3(4f, 4f, 1f));
            Vector3 start = new Vector3(220f, 0f, 0f);
            Assert.IsFalse(Physics.Linecast(start, new Vector3(220f, 0f, 4f)), "the wall lies beyond the end");
            RaycastHit hit;
            Assert.IsTrue(Physics.Linecast(start, new Vector3(220f, 0f, 6f), out hit), "the wall lies between");
            MathAssert.Near(4.5f, hit.distance, 1e-4f, "hit distance from the start");
            Assert.IsTrue(hit.collider == wall, "the wall");
            Assert.IsFalse(Physics.Linecast(start, start), "from a point to itself");
            Assert.IsFalse(Physics.Linecast(start, new Vector3(220f, 0f, 6f), 0), "mask 0");
            PhysicsScene.Destroy(wall);
        }

        [Test]
        public static void SphereCastsAreCapsuleCastsWithBothEndsAtTheOrigin()
        {
            BoxCollider target = PhysicsScene.Box("SweepTarget", new Vector3(230f, 0f, 0f), new Vector3(2f, 2f, 2f));
            Vector3 origin = new Vector3(230f, 10f, 0f);
            RaycastHit sphere, capsule;
            Assert.IsTrue(Physics.SphereCast(origin, 0.5f, Vector3.down, out sphere), "SphereCast");
            Assert.IsTrue(Physics.CapsuleCast(origin, origin, 0.5f, Vector3.down, out capsule), "CapsuleCast");
            Assert.AreEqual(capsule.distance, sphere.distance, "distance");
            Assert.AreEqual(capsule.point, sphere.point, "point");
            Assert.AreEqual(capsule.normal, sphere.normal, "normal");
            Assert.IsTrue(sphere.collider == capsule.collider && sphere.collider == target, "collider");
            MathAssert.Near(8.5f, sphere.distance, 1e-3f, "the sphere stops half a unit above the box");
            Assert.AreEqual(new Vector2(0f, 0f), new Vector2(sphere.barycentricCoordinate.y, sphere.barycentricCoordinate.z), "sweeps have no (u, v)");

            Ray ray = new Ray(origin, Vector3.down);
            RaycastHit fromRay;
            Assert.IsTrue(Physics.SphereCast(ray, 0.5f, out fromRay), "the Ray form");
            Assert.AreEqual(sphere.distance, fromRay.distance, "the Ray form's distance");
            Assert.IsTrue(Physics.SphereCast(ray, 0.5f), "the test form");
            Assert.IsFalse(Physics.SphereCast(ray, 0.5f, 5f), "the test form short of the box");
            Assert.IsTrue(Physics.CapsuleCast(origin, origin + Vector3.right, 0.5f, Vector3.down), "the capsule's test form");
            Assert.AreEqual(1, Physics.SphereCastAll(origin, 0.5f, Vector3.down).Length, "SphereCastAll");
            Assert.AreEqual(1, Physics.SphereCastAll(ray, 0.5f).Length, "SphereCastAll of a Ray");
            Assert.AreEqual(0, Physics.SphereCastAll(ray, 0.5f, 5f).Length, "SphereCastAll short of the box");
            PhysicsScene.Destroy(target);
        }

        [Test]
        public static void AHitOnAChildColliderNamesTheBodysTransform()
        {
            Rigidbody body = new GameObject("Parent", typeof(Rigidbody)).GetComponent<Rigidbody>();
            body.isKinematic = true;
            body.transform.position = new Vector3(240f, 0f, 0f);
            BoxCollider child = PhysicsScene.Box("Child", new Vector3(240f, 0f, 0f), new Vector3(2f, 2f, 2f));
            child.transform.parent = body.transform;
            NativeFixtures.PlayFrames(1);
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Vector3(240f, 10f, 0f), Vector3.down, out hit), "the child's box");
            Assert.IsTrue(hit.collider == child, "collider");
            Assert.IsTrue(hit.rigidbody == body, "rigidbody is the parent's body");
            Assert.IsTrue(hit.transform == body.transform, "transform is the body's");
            PhysicsScene.Destroy(body);
        }
    }
}
