using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class Vector3Tests
    {
        private struct EqualityCase
        {
            public string name;
            public Vector3 a, b;
            public bool equal, unequal, equals;

            public EqualityCase(string name, Vector3 a, Vector3 b, bool equal, bool unequal, bool equals)
            {
                this.name = name;
                this.a = a;
                this.b = b;
                this.equal = equal;
                this.unequal = unequal;
                this.equals = equals;
            }
        }

        [Test]
        public static void EqualityHasATolerance()
        {
            float nan = float.NaN;
            EqualityCase[] cases = {
                new EqualityCase("far below the threshold", new Vector3(1f, 2f, 3f), new Vector3(1f, 2f, 3.000001f), true, false, false),
                new EqualityCase("1e-5 squared is the threshold, not below it", Vector3.zero, new Vector3(0.00001f, 0f, 0f), false, true, false),
                new EqualityCase("a NaN component", new Vector3(nan, 0f, 0f), new Vector3(nan, 0f, 0f), false, false, true),
                new EqualityCase("0 and -0", new Vector3(0f, 0f, 0f), new Vector3(-0f, 0f, 0f), true, false, true),
            };
            foreach (EqualityCase c in cases)
            {
                Assert.AreEqual(c.name + " " + c.equal, c.name + " " + (c.a == c.b));
                Assert.AreEqual(c.name + " " + c.unequal, c.name + " " + (c.a != c.b));
                Assert.AreEqual(c.name + " " + c.equals, c.name + " " + c.a.Equals(c.b));
            }
            Assert.IsFalse(Vector3.zero.Equals(null), "null");
            Assert.IsFalse(Vector3.zero.Equals(Vector2.zero), "another type");

            // The threshold is 1e-5 squared in single precision, one step below 1e-10.
            float epsilon = 0.00001f;
            Assert.AreEqual(MathAssert.Bits(9.99999944E-11f), MathAssert.Bits(epsilon * epsilon));
            Assert.AreEqual(MathAssert.Bits(1E-10f) - 1, MathAssert.Bits(9.99999944E-11f));
        }

        [Test]
        public static void NormalisationAnglesAndProjections()
        {
            Assert.AreEqual(Vector3.zero, new Vector3(0.00001f, 0f, 0f).normalized);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), new Vector3(0.00002f, 0f, 0f).normalized);
            Assert.AreEqual(Vector3.zero, new Vector3(float.NaN, 1f, 0f).normalized);
            Vector3 v = new Vector3(0f, 3f, 4f);
            v.Normalize();
            Assert.AreEqual(new Vector3(0f, 0.6f, 0.8f), v);
            Assert.AreEqual(new Vector3(0f, 0.6f, 0.8f), Vector3.Normalize(new Vector3(0f, 3f, 4f)));

            Vector3 unit = new Vector3(0.267261237f, 0.534522474f, 0.801783681f);
            Assert.AreEqual(0f, Vector3.Angle(unit, unit));
            Assert.AreEqual(90f, Vector3.Angle(Vector3.zero, unit));
            MathAssert.Near((float)Math.PI / 2f, Vector3.AngleBetween(Vector3.zero, unit), 1e-6f, "radians");
            MathAssert.Near(45f, Vector3.Angle(Vector3.right, new Vector3(1f, 1f, 0f)), 1e-4f, "45");

            Assert.AreEqual(Vector3.zero, Vector3.Project(new Vector3(1f, 2f, 3f), Vector3.zero));
            Assert.AreEqual(new Vector3(0f, 2f, 0f), Vector3.Project(new Vector3(1f, 2f, 3f), new Vector3(0f, 5f, 0f)));
            Assert.AreEqual(new Vector3(1f, 0f, 3f), Vector3.Exclude(new Vector3(0f, 5f, 0f), new Vector3(1f, 2f, 3f)));
            Assert.AreEqual(new Vector3(1f, 1f, 0f), Vector3.Reflect(new Vector3(1f, -1f, 0f), new Vector3(0f, 1f, 0f)));
            Assert.AreEqual(new Vector3(-3f, 6f, -3f), Vector3.Cross(new Vector3(1f, 2f, 3f), new Vector3(4f, 5f, 6f)));
            Assert.AreEqual(5f, Vector3.Distance(new Vector3(1f, 1f, 1f), new Vector3(1f, 4f, 5f)));
            Assert.AreEqual(new Vector3(1.2f, 1.6f, 0f), Vector3.ClampMagnitude(new Vector3(3f, 4f, 0f), 2f));
            Assert.AreEqual(new Vector3(3f, 4f, 0f), Vector3.ClampMagnitude(new Vector3(3f, 4f, 0f), 5f));
        }

        [Test]
        public static void MoveTowardsLerpAndTheNativeInterpolations()
        {
            Vector3 from = new Vector3(1f, 2f, 3f), to = new Vector3(1f, 2f, 13f);
            Assert.AreEqual(from, Vector3.MoveTowards(from, from, 1f));
            Assert.AreEqual(to, Vector3.MoveTowards(from, to, 20f));
            Assert.AreEqual(new Vector3(1f, 2f, 6f), Vector3.MoveTowards(from, to, 3f));
            Assert.AreEqual(new Vector3(1f, 2f, 2f), Vector3.MoveTowards(from, to, -1f));
            Assert.AreEqual(to, Vector3.Lerp(from, to, 2f));
            Assert.AreEqual(new Vector3(1f, 2f, 5.5f), Vector3.Lerp(from, to, 0.25f));

            Vector3 half = Vector3.Slerp(Vector3.right, Vector3.up, 0.5f);
            MathAssert.Near(new Vector3(0.70710677f, 0.70710677f, 0f), half, 1e-6f, "half way round");
            Assert.AreEqual(Vector3.Slerp(Vector3.right, Vector3.up, 1f), Vector3.Slerp(Vector3.right, Vector3.up, 2f));
            MathAssert.Near(new Vector3(0f, 0f, 2f), Vector3.Slerp(Vector3.forward, new Vector3(0f, 0f, 3f), 0.5f), 1e-6f, "length blends");

            Vector3 turned = Vector3.RotateTowards(Vector3.right, Vector3.up, 0.5f, 0f);
            MathAssert.Near(new Vector3(Mathf.Cos(0.5f), Mathf.Sin(0.5f), 0f), turned, 1e-6f, "0.5 radians");

            Vector3 normal = new Vector3(0f, 5f, 0f), tangent = new Vector3(1f, 1f, 0f);
            Vector3.OrthoNormalize(ref normal, ref tangent);
            Assert.AreEqual(Vector3.up, normal);
            Assert.AreEqual(Vector3.right, tangent);
            Vector3 binormal = new Vector3(3f, 3f, 3f);
            Vector3.OrthoNormalize(ref normal, ref tangent, ref binormal);
            Assert.AreEqual(Vector3.forward, binormal);
        }

        [Test]
        public static void SmoothDampEdgeCases()
        {
            Vector3 velocity = Vector3.zero;
            Vector3 stepped = Vector3.SmoothDamp(Vector3.zero, new Vector3(10f, 0f, 0f), ref velocity, 1f, float.PositiveInfinity, 0.02f);
            Assert.IsTrue(stepped.x > 0f && stepped.x < 1f, "a little towards the target: " + stepped);
            Assert.IsTrue(velocity.x > 0f, "moving");

            // An overshooting step ends exactly on the target, at rest.
            velocity = new Vector3(1000f, 0f, 0f);
            Vector3 target = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(target, Vector3.SmoothDamp(new Vector3(0f, 2f, 3f), target, ref velocity, 0.1f, float.PositiveInfinity, 0.1f));
            Assert.AreEqual(Vector3.zero, velocity);

            // maxSpeed 0 clamps the change to nothing.
            velocity = Vector3.zero;
            Assert.AreEqual(new Vector3(4f, 0f, 0f), Vector3.SmoothDamp(new Vector3(4f, 0f, 0f), Vector3.zero, ref velocity, 1f, 0f, 0.02f));

            // smoothTime 0 behaves as 0.0001.
            Vector3 v0 = Vector3.one, v1 = Vector3.one;
            Vector3 a = Vector3.SmoothDamp(Vector3.zero, new Vector3(5f, 5f, 5f), ref v0, 0f, 1f, 0.00001f);
            Vector3 b = Vector3.SmoothDamp(Vector3.zero, new Vector3(5f, 5f, 5f), ref v1, 0.0001f, 1f, 0.00001f);
            Assert.AreEqual(b, a);
            Assert.AreEqual(v1, v0);
        }

        [Test]
        public static void IndexerConstantsHashAndText()
        {
            Vector3 v = new Vector3(1f, 2f);
            Assert.AreEqual(0f, v.z);
            v[2] = 7f;
            Assert.AreEqual(new Vector3(1f, 2f, 7f), v);
            foreach (int index in new int[] { -1, 3 })
            {
                IndexOutOfRangeException e = Assert.Throws<IndexOutOfRangeException>(delegate { float unused = v[index]; });
                Assert.AreEqual("Invalid Vector3 index!", e.Message);
            }

            Assert.AreEqual(new Vector3(0f, 0f, 1f), Vector3.forward);
            Assert.AreEqual(new Vector3(0f, 0f, -1f), Vector3.back);
            Assert.AreEqual(new Vector3(0f, -1f, 0f), Vector3.down);
            Assert.AreEqual(new Vector3(-1f, 0f, 0f), Vector3.left);
            Assert.AreEqual(Vector3.forward, Vector3.forwardLegacy);
            Assert.AreEqual(new Vector3(1f, 1f, 1f), Vector3.one);
            Assert.AreEqual(new Vector3(1f, -2f, 3f), Vector3.Min(new Vector3(1f, 5f, 3f), new Vector3(2f, -2f, 3f)));
            Assert.AreEqual(new Vector3(2f, 5f, 3f), Vector3.Max(new Vector3(1f, 5f, 3f), new Vector3(2f, -2f, 3f)));
            Assert.AreEqual(new Vector3(2f, -10f, 9f), Vector3.Scale(new Vector3(1f, 5f, 3f), new Vector3(2f, -2f, 3f)));

            // The right shifts keep the sign of a negative hash.
            Vector3 negative = new Vector3(0f, 0f, -1f);
            int expected = 0f.GetHashCode() ^ (0f.GetHashCode() << 2) ^ ((-1f).GetHashCode() >> 2);
            Assert.AreEqual(expected, negative.GetHashCode());
            Assert.IsTrue(negative.GetHashCode() < 0, "arithmetic shift");

            Assert.AreEqual("(1.0, 2.0, 7.0)", v.ToString());
            Assert.AreEqual("(1.000, 2.000, 7.000)", v.ToString("F3"));
        }
    }
}
