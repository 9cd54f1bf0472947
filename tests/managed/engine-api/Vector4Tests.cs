using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class Vector4Tests
    {
        [Test]
        public static void ProjectionNormalisationAndConversions()
        {
            Vector4 onZero = Vector4.Project(new Vector4(1f, 2f, 3f, 4f), Vector4.zero);
            for (int i = 0; i < 4; i++)
                MathAssert.IsNaN(onZero[i], "component " + i);
            Assert.AreEqual(new Vector4(0f, 0f, 3f, 0f), Vector4.Project(new Vector4(1f, 2f, 3f, 4f), new Vector4(0f, 0f, 2f, 0f)));
            Assert.AreEqual(Vector4.zero, new Vector4(0f, 0f, 0f, 0.00001f).normalized);
            Assert.AreEqual(new Vector4(0f, 0f, 0f, 1f), new Vector4(0f, 0f, 0f, 0.00002f).normalized);
            Assert.AreEqual(2f, new Vector4(1f, 1f, 1f, 1f).magnitude);
            Assert.AreEqual(4f, Vector4.SqrMagnitude(new Vector4(1f, 1f, 1f, 1f)));
            Assert.AreEqual(new Vector4(1f, 2f, 0f, 0f), new Vector4(1f, 2f));
            Assert.AreEqual(new Vector4(1f, 2f, 3f, 0f), new Vector4(1f, 2f, 3f));

            Vector4 fromVector3 = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector4(1f, 2f, 3f, 0f), fromVector3);
            Vector3 toVector3 = new Vector4(1f, 2f, 3f, 4f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), toVector3);
            Vector4 fromVector2 = new Vector2(1f, 2f);
            Assert.AreEqual(new Vector4(1f, 2f, 0f, 0f), fromVector2);
            Vector2 toVector2 = new Vector4(1f, 2f, 3f, 4f);
            Assert.AreEqual(new Vector2(1f, 2f), toVector2);
            Assert.AreEqual(new Vector4(1f, 1f, 3f, 4f), Vector4.MoveTowards(new Vector4(1f, 1f, 0f, 0f), new Vector4(1f, 1f, 3f, 4f), 5f));
        }

        [Test]
        public static void IndexerHashAndTheTextSharedWithQuaternion()
        {
            Vector4 v = new Vector4(1f, 2f, 3f, 4f);
            IndexOutOfRangeException e = Assert.Throws<IndexOutOfRangeException>(delegate { float unused = v[4]; });
            Assert.AreEqual("Invalid Vector4 index!", e.Message);
            Assert.Throws<IndexOutOfRangeException>(delegate { v[-1] = 0f; });
            int expected = 1f.GetHashCode() ^ (2f.GetHashCode() << 2) ^ (3f.GetHashCode() >> 2) ^ (4f.GetHashCode() >> 1);
            Assert.AreEqual(expected, v.GetHashCode());
            Assert.AreEqual("(1.0, 2.0, 3.0, 4.0)", v.ToString());
            Assert.AreEqual(new Quaternion(1f, 2f, 3f, 4f).ToString(), v.ToString());
            Assert.AreEqual(new Quaternion(1f, 2f, 3f, 4f).ToString("F2"), v.ToString("F2"));
            Assert.IsTrue(v == new Vector4(1f, 2f, 3f, 4.000001f), "within the tolerance");
            Assert.IsFalse(v.Equals(new Vector4(1f, 2f, 3f, 4.000001f)), "Equals is exact");
        }
    }
}
