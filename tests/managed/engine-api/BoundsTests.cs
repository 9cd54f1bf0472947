using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class BoundsTests
    {
        [Test]
        public static void CornersEncapsulateAndExpand()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 2f, 2f));
            Assert.AreEqual(new Vector3(-1f, -1f, -1f), b.min);
            Assert.AreEqual(new Vector3(1f, 1f, 1f), b.max);
            Assert.AreEqual(new Vector3(2f, 2f, 2f), b.size);
            b.Encapsulate(new Vector3(3f, 0f, 0f));
            Assert.AreEqual(new Vector3(1f, 0f, 0f), b.center);
            Assert.AreEqual(new Vector3(2f, 1f, 1f), b.extents);

            Bounds unit = new Bounds(Vector3.zero, Vector3.one);
            unit.Expand(2f);
            Assert.AreEqual(new Vector3(3f, 3f, 3f), unit.size);
            unit.Expand(new Vector3(1f, 0f, -1f));
            Assert.AreEqual(new Vector3(4f, 3f, 2f), unit.size);

            Bounds grown = new Bounds(Vector3.zero, Vector3.zero);
            grown.Encapsulate(new Bounds(new Vector3(5f, 0f, 0f), new Vector3(2f, 2f, 2f)));
            Assert.AreEqual(new Vector3(0f, -1f, -1f), grown.min);
            Assert.AreEqual(new Vector3(6f, 1f, 1f), grown.max);
            grown.min = new Vector3(-6f, -1f, -1f);
            Assert.AreEqual(Vector3.zero, grown.center);
            grown.max = new Vector3(6f, 3f, 1f);
            Assert.AreEqual(new Vector3(6f, 2f, 1f), grown.extents);
            grown.size = new Vector3(1f, 1f, 1f);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0.5f), grown.extents);
        }

        [Test]
        public static void IntersectionsAndTheNativeQueries()
        {
            Bounds a = new Bounds(Vector3.zero, new Vector3(2f, 2f, 2f));
            Assert.IsTrue(a.Intersects(new Bounds(new Vector3(2f, 0f, 0f), new Vector3(2f, 2f, 2f))), "sharing one face");
            Assert.IsFalse(a.Intersects(new Bounds(new Vector3(2.01f, 0f, 0f), new Vector3(2f, 2f, 2f))), "apart");
            Assert.IsFalse(a.Intersects(new Bounds(new Vector3(float.NaN, 0f, 0f), Vector3.one)), "NaN");

            Assert.IsTrue(a.Contains(new Vector3(1f, 0f, 0f)), "a point on a face");
            Assert.IsTrue(a.Contains(new Vector3(1f, -1f, 1f)), "a corner");
            Assert.IsFalse(a.Contains(new Vector3(1.0001f, 0f, 0f)), "just outside");
            Assert.AreEqual(0f, a.SqrDistance(new Vector3(0.5f, 0f, 0f)));
            Assert.AreEqual(9f + 4f, a.SqrDistance(new Vector3(4f, -3f, 0f)));

            float distance;
            Assert.IsTrue(a.IntersectRay(new Ray(Vector3.zero, Vector3.right), out distance), "from inside");
            Assert.IsTrue(distance < 0f, "negative distance from inside: " + distance);
            Assert.AreEqual(-1f, distance);
            Assert.IsTrue(a.IntersectRay(new Ray(new Vector3(-5f, 0f, 0f), Vector3.right), out distance), "from outside");
            Assert.AreEqual(4f, distance);
            Assert.IsFalse(a.IntersectRay(new Ray(new Vector3(-5f, 5f, 0f), Vector3.right), out distance), "passing by");
            Assert.AreEqual(0f, distance);
            Assert.IsFalse(a.IntersectRay(new Ray(new Vector3(5f, 0f, 0f), Vector3.right)), "box behind the ray");
        }

        [Test]
        public static void ComparisonHashAndText()
        {
            Bounds a = new Bounds(new Vector3(1f, 2f, 3f), new Vector3(2f, 4f, 6f));
            Bounds close = new Bounds(new Vector3(1f, 2f, 3.000001f), new Vector3(2f, 4f, 6f));
            Assert.IsTrue(a == close, "the vector tolerance");
            Assert.IsFalse(a != close, "!=");
            Assert.IsFalse(a.Equals(close), "Equals is exact");
            Assert.IsTrue(a.Equals(new Bounds(new Vector3(1f, 2f, 3f), new Vector3(2f, 4f, 6f))), "Equals");
            Assert.AreEqual(a.center.GetHashCode() ^ (a.extents.GetHashCode() << 2), a.GetHashCode());
            Assert.AreEqual("Center: (1.0, 2.0, 3.0), Extents: (1.0, 2.0, 3.0)", a.ToString());
            Assert.AreEqual("Center: (1.00, 2.00, 3.00), Extents: (1.00, 2.00, 3.00)", a.ToString("F2"));
        }
    }
}
