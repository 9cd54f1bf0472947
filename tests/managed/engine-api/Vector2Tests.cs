using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class Vector2Tests
    {
        [Test]
        public static void AnglesAndClampsFollowTheVectorRules()
        {
            Assert.AreEqual(90f, Vector2.Angle(new Vector2(0f, 0f), new Vector2(1f, 0f)));
            Assert.AreEqual(0f, Vector2.Angle(new Vector2(0.6f, 0.8f), new Vector2(0.6f, 0.8f)));
            MathAssert.Near(180f, Vector2.Angle(new Vector2(1f, 0f), new Vector2(-2f, 0f)), 1e-4f, "opposite");

            Vector2 clamped = Vector2.ClampMagnitude(new Vector2(3f, 4f), 2f);
            MathAssert.Near(1.2f, clamped.x, 1e-6f, "x");
            MathAssert.Near(1.6f, clamped.y, 1e-6f, "y");
            Assert.AreEqual(new Vector2(3f, 4f), Vector2.ClampMagnitude(new Vector2(3f, 4f), 5f));
            Assert.AreEqual(Vector2.zero, new Vector2(0.00001f, 0f).normalized);
            Assert.AreEqual(new Vector2(0f, 1f), new Vector2(0f, 0.00002f).normalized);
            Assert.AreEqual(new Vector2(4f, 3f), Vector2.MoveTowards(new Vector2(1f, -1f), new Vector2(4f, 3f), 6f));
            Assert.IsTrue(new Vector2(1.6f, -0.2f) == Vector2.MoveTowards(new Vector2(1f, -1f), new Vector2(4f, 3f), 1f), "one step of 1");
        }

        [Test]
        public static void IndexerConversionsAndText()
        {
            Vector2 v = new Vector2(1f, 2f);
            v[1] = 5f;
            Assert.AreEqual(5f, v.y);
            foreach (int index in new int[] { -1, 2 })
            {
                IndexOutOfRangeException e = Assert.Throws<IndexOutOfRangeException>(delegate { float unused = v[index]; });
                Assert.AreEqual("Invalid Vector2 index!", e.Message);
                Assert.Throws<IndexOutOfRangeException>(delegate { v[index] = 9f; });
            }
            Assert.AreEqual(new Vector2(1f, 5f), v);

            Vector3 back = (Vector2)new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(1f, 2f, 0f), back);
            Assert.AreEqual("(1.0, 5.0)", v.ToString());
            Assert.AreEqual("(1.00, 5.00)", v.ToString("F2"));
            Assert.AreEqual(1f.GetHashCode() ^ (5f.GetHashCode() << 2), v.GetHashCode());
            Assert.IsTrue(new Vector2(1f, 2f) == new Vector2(1f, 2.000001f), "within the tolerance");
            Assert.IsFalse(new Vector2(1f, 2f).Equals(new Vector2(1f, 2.000001f)), "Equals is exact");
        }
    }
}
