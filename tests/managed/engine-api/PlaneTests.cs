using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class PlaneTests
    {
        private static readonly Plane Floor = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 3f, 0f));

        [Test]
        public static void DistancesAndSides()
        {
            Assert.AreEqual(new Vector3(0f, 1f, 0f), Floor.normal);
            Assert.AreEqual(-3f, Floor.distance);
            Assert.AreEqual(2f, Floor.GetDistanceToPoint(new Vector3(0f, 5f, 0f)));
            Assert.IsFalse(Floor.GetSide(new Vector3(0f, 3f, 0f)), "on the plane");
            Assert.IsTrue(Floor.GetSide(new Vector3(7f, 3.5f, 0f)), "above");
            Assert.IsTrue(Floor.SameSide(new Vector3(0f, 4f, 0f), new Vector3(0f, 5f, 0f)), "both above");
            Assert.IsTrue(Floor.SameSide(new Vector3(0f, 1f, 0f), new Vector3(0f, -5f, 0f)), "both below");
            Assert.IsFalse(Floor.SameSide(new Vector3(0f, 2f, 0f), new Vector3(0f, 4f, 0f)), "either side");
            Assert.IsFalse(Floor.SameSide(new Vector3(0f, 3f, 0f), new Vector3(0f, 4f, 0f)), "one on the plane");
        }

        [Test]
        public static void RaycastReportsTheSignedDistance()
        {
            object[][] cases = {
                new object[] { "up", Vector3.up, true, 3f },
                new object[] { "down", Vector3.down, false, -3f },
                new object[] { "along x", Vector3.right, false, 0f },
            };
            foreach (object[] c in cases)
            {
                float enter;
                bool hit = Floor.Raycast(new Ray(Vector3.zero, (Vector3)c[1]), out enter);
                Assert.AreEqual(c[0] + " " + c[2] + " " + c[3], c[0] + " " + hit + " " + enter);
            }
            float onPlane;
            Assert.IsFalse(Floor.Raycast(new Ray(new Vector3(0f, 3f, 0f), Vector3.up), out onPlane), "starting on the plane");
            Assert.AreEqual(0f, onPlane);
        }

        [Test]
        public static void ConstructionForms()
        {
            Plane fromPoints = new Plane(Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f));
            Assert.AreEqual(new Vector3(0f, 0f, 1f), fromPoints.normal);
            Assert.AreEqual(0f, fromPoints.distance);
            Plane p = new Plane(new Vector3(0f, 0f, 4f), 2f);
            Assert.AreEqual(new Vector3(0f, 0f, 1f), p.normal);
            Assert.AreEqual(2f, p.distance);
            p.normal = new Vector3(0f, 0f, 4f);
            Assert.AreEqual(new Vector3(0f, 0f, 4f), p.normal);
            p.SetNormalAndPosition(new Vector3(3f, 0f, 0f), new Vector3(2f, 9f, 9f));
            Assert.AreEqual(new Vector3(1f, 0f, 0f), p.normal);
            Assert.AreEqual(-2f, p.distance);
            p.Set3Points(new Vector3(0f, 0f, 1f), new Vector3(0f, 1f, 1f), new Vector3(1f, 0f, 1f));
            Assert.AreEqual(new Vector3(0f, 0f, -1f), p.normal);
            Assert.AreEqual(1f, p.distance);
            Assert.AreEqual(Vector3.zero, new Plane(Vector3.zero, Vector3.one).normal);
        }
    }
}
