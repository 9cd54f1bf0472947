using System;
using System.Reflection;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;

namespace OrrexEnginePhysicsTests
{
    // The hit, collision and controller-hit records made in script.
    public class PhysicsRecordTests
    {
        [Test]
        public static void ADefaultRaycastHitNamesNothing()
        {
            RaycastHit hit = new RaycastHit();
            Assert.AreEqual(new Vector3(1f, 0f, 0f), hit.barycentricCoordinate, "barycentricCoordinate");
            Assert.IsTrue(hit.collider == null, "collider");
            Assert.IsTrue(hit.rigidbody == null, "rigidbody");
            Assert.IsTrue(hit.transform == null, "transform");
            Assert.AreEqual(Vector2.zero, hit.textureCoord, "textureCoord without a collider");
            Assert.AreEqual(Vector2.zero, hit.lightmapCoord, "lightmapCoord without a collider");
            Assert.AreEqual(0, hit.triangleIndex, "triangleIndex");

            hit.barycentricCoordinate = new Vector3(0.2f, 0.3f, 0.5f);
            MathAssert.Near(new Vector3(0.2f, 0.3f, 0.5f), hit.barycentricCoordinate, 1e-6f, "barycentricCoordinate written");
            hit.barycentricCoordinate = new Vector3(7f, 0.3f, 0.5f);
            MathAssert.Near(new Vector3(0.2f, 0.3f, 0.5f), hit.barycentricCoordinate, 1e-6f, "only u and v are kept");
            hit.point = new Vector3(1f, 2f, 3f);
            hit.normal = Vector3.up;
            hit.distance = 4f;
            Assert.AreEqual(new Vector3(1f, 2f, 3f), hit.point, "point");
            Assert.AreEqual(Vector3.up, hit.normal, "normal");
            Assert.AreEqual(4f, hit.distance, "distance");
            Assert.AreEqual(hit.textureCoord2, hit.textureCoord1, "textureCoord1 is textureCoord2");
        }

        [Test]
        public static void ACollisionMadeInScriptHasNoSides()
        {
            Collision collision = new Collision();
            Assert.AreEqual(Vector3.zero, collision.frictionSum, "frictionSum");
            Assert.AreEqual(collision.relativeVelocity, collision.impactSum, "impactSum is the relative velocity");
            Assert.IsTrue(collision.rigidbody == null, "rigidbody");
            Assert.IsTrue(collision.collider == null, "collider");
            Assert.IsTrue(collision.other == null, "other");
            Assert.IsTrue(collision.contacts == null, "contacts");
            Assert.Throws<NullReferenceException>(() => { Transform unused = collision.transform; });
            Assert.Throws<NullReferenceException>(() => { GameObject unused = collision.gameObject; });

            ContactPoint contact = new ContactPoint();
            Assert.IsTrue(contact.thisCollider == null && contact.otherCollider == null, "a default contact");
        }

        [Test]
        public static void ControllerHitPushReadsAnyNonZeroByteAsTrue()
        {
            ControllerColliderHit hit = new ControllerColliderHit();
            Assert.IsFalse(hit.push, "push defaults to false");
            FieldInfo field = typeof(ControllerColliderHit).GetField("m_Push", BindingFlags.Instance | BindingFlags.NonPublic);
            Assert.IsTrue(field != null, "the push byte");
            field.SetValue(hit, (byte)2);
            Assert.IsTrue(hit.push, "written 2 reads true");
            hit.push = false;
            Assert.AreEqual((byte)0, field.GetValue(hit), "false stores 0");
            hit.push = true;
            Assert.AreEqual((byte)1, field.GetValue(hit), "true stores 1");
            Assert.IsTrue(hit.controller == null && hit.collider == null, "no sides");
            Assert.Throws<NullReferenceException>(() => { GameObject unused = hit.gameObject; });
        }
    }
}
