using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class RectTests
    {
        [Test]
        public static void ContainsIncludesOnlyTheMinimumEdges()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            object[][] cases = {
                new object[] { new Vector2(10f, 5f), false },
                new object[] { new Vector2(0f, 0f), true },
                new object[] { new Vector2(9.999f, 9.999f), true },
                new object[] { new Vector2(5f, 10f), false },
                new object[] { new Vector2(-0.001f, 5f), false },
                new object[] { new Vector2(float.NaN, 5f), false },
            };
            foreach (object[] c in cases)
            {
                Vector2 point = (Vector2)c[0];
                Assert.AreEqual(point + " " + c[1], point + " " + r.Contains(point));
                Assert.AreEqual(point + " " + c[1], point + " " + r.Contains(new Vector3(point.x, point.y, 99f)));
            }
            Rect negative = Rect.MinMaxRect(10f, 0f, 0f, 10f);
            Assert.AreEqual(-10f, negative.width);
            Assert.IsFalse(negative.Contains(new Vector2(5f, 5f)), "a negative width contains nothing");
        }

        [Test]
        public static void EdgesMoveTheSizeOrThePosition()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            r.xMin = 4f;
            Assert.AreEqual(new Rect(4f, 0f, 6f, 10f), r);
            r = new Rect(0f, 0f, 10f, 10f);
            r.xMax = 4f;
            Assert.AreEqual(new Rect(0f, 0f, 4f, 10f), r);
            r = new Rect(0f, 0f, 10f, 10f);
            r.yMin = -2f;
            Assert.AreEqual(new Rect(0f, -2f, 10f, 12f), r);
            r.yMax = 3f;
            Assert.AreEqual(new Rect(0f, -2f, 10f, 5f), r);
            Assert.AreEqual(10f, r.right);
            Assert.AreEqual(3f, r.bottom);
            Assert.AreEqual(-2f, r.top);
            Assert.AreEqual(new Vector2(5f, 0.5f), r.center);
            r.center = new Vector2(0f, 0f);
            Assert.AreEqual(new Rect(-5f, -2.5f, 10f, 5f), r);
            Rect copy = new Rect(r);
            copy.Set(1f, 2f, 3f, 4f);
            Assert.AreEqual(new Rect(-5f, -2.5f, 10f, 5f), r);
            Assert.AreEqual(4f, copy.height);
        }

        [Test]
        public static void ComparisonIsExact()
        {
            Rect a = new Rect(1f, 2f, 3f, 4f);
            Assert.IsTrue(a == new Rect(1f, 2f, 3f, 4f), "==");
            Assert.IsFalse(a == new Rect(1f, 2f, 3f, 4.000001f), "1e-6 apart");
            Assert.IsTrue(a != new Rect(1f, 2f, 3f, 4.000001f), "!=");
            Assert.IsTrue(new Rect(0f, 0f, 0f, 0f) == new Rect(-0f, 0f, 0f, 0f), "0 and -0");
            Rect nan = new Rect(float.NaN, 0f, 0f, 0f), otherNaN = nan;
            Assert.IsFalse(nan == otherNaN, "NaN ==");
            Assert.IsTrue(nan != otherNaN, "NaN !=");
            Assert.IsTrue(nan.Equals(otherNaN), "Equals of NaN");
            int expected = 1f.GetHashCode() ^ (3f.GetHashCode() << 2) ^ (2f.GetHashCode() >> 2) ^ (4f.GetHashCode() >> 1);
            Assert.AreEqual(expected, a.GetHashCode());
            Assert.AreEqual("(x:1.00, y:2.00, width:3.00, height:4.00)", a.ToString());
            Assert.AreEqual("(x:1, y:2, width:3, height:4)", a.ToString("F0"));
        }
    }
}
