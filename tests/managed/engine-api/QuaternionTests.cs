using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class QuaternionTests
    {
        private static readonly Quaternion QuarterTurnZ = new Quaternion(0f, 0f, 0.70710677f, 0.70710677f);

        [Test]
        public static void ProductsRotationAndComparison()
        {
            Quaternion q = new Quaternion(0.1f, 0.7f, -0.3f, 0.6f);
            Assert.AreEqual(q, Quaternion.identity * q);
            Assert.AreEqual(q, q * Quaternion.identity);
            MathAssert.Near(new Vector3(0f, 1f, 0f), QuarterTurnZ * new Vector3(1f, 0f, 0f), 1e-6f, "x turned onto y");
            // Applies the right-hand rotation first.
            Quaternion aboutX = Quaternion.AngleAxis(90f, Vector3.right);
            MathAssert.Near(new Vector3(0f, 0f, 1f), (aboutX * QuarterTurnZ) * Vector3.right, 1e-6f, "z then x");

            // Its dot product with itself rounds to 1.0000001: clamped, not NaN.
            Quaternion unit = new Quaternion(0.141421363f, 0.282842726f, 0.424264103f, 0.848528206f);
            Quaternion minus = new Quaternion(-unit.x, -unit.y, -unit.z, -unit.w);
            Assert.IsTrue(Quaternion.Dot(unit, unit) > 1f, "rounds above 1");
            Assert.IsFalse(unit == minus, "q == -q");
            Assert.IsTrue(unit != minus, "q != -q");
            Assert.AreEqual(0f, Quaternion.Angle(unit, minus));
            Assert.AreEqual(0f, Quaternion.Angle(unit, unit));
            MathAssert.Near(90f, Quaternion.Angle(Quaternion.identity, QuarterTurnZ), 1e-4f, "quarter turn");
            Quaternion nan = new Quaternion(float.NaN, 0f, 0f, 1f);
            Assert.IsFalse(nan == Quaternion.identity, "NaN ==");
            Assert.IsFalse(nan != Quaternion.identity, "NaN !=");
            Assert.AreEqual(new Quaternion(-0.1f, -0.7f, 0.3f, 0.6f), Quaternion.Inverse(q));
        }

        [Test]
        public static void EulerAnglesComeBackInTheWrappedRange()
        {
            Quaternion q = Quaternion.identity;
            q.eulerAngles = new Vector3(0f, 90f, 0f);
            MathAssert.Near(new Vector3(0f, 90f, 0f), q.eulerAngles, 1e-3f, "(0, 90, 0)");
            q.eulerAngles = new Vector3(0f, -90f, 0f);
            MathAssert.Near(new Vector3(0f, 270f, 0f), q.eulerAngles, 1e-3f, "(0, -90, 0)");
            MathAssert.Near(new Vector3(30f, 45f, 60f), Quaternion.Euler(30f, 45f, 60f).eulerAngles, 1e-3f, "(30, 45, 60)");
            Assert.AreEqual(Quaternion.Euler(new Vector3(10f, 20f, 30f)), Quaternion.Euler(10f, 20f, 30f));
            MathAssert.Near(QuarterTurnZ, Quaternion.EulerRadians(0f, 0f, (float)Math.PI / 2f), 1e-6f, "radians");
            MathAssert.Near(new Vector3(0f, 0f, (float)Math.PI / 2f), QuarterTurnZ.ToEulerRadians(), 1e-6f, "to radians");

            // m12 = 2(yz - wx) = -0.9995: past the gimbal switch, x is 90 and z 0.
            float angle = (float)Math.Asin(0.9995);
            Quaternion nearPole = new Quaternion((float)Math.Sin(angle / 2), 0f, 0f, (float)Math.Cos(angle / 2));
            Vector3 euler = nearPole.eulerAngles;
            MathAssert.Near(90f, euler.x, 1e-4f, "x");
            Assert.AreEqual(0f, euler.z);
        }

        [Test]
        public static void LookAndFromToRotations()
        {
            Assert.AreEqual(Quaternion.identity, Quaternion.LookRotation(Vector3.zero));
            Assert.AreEqual(Quaternion.identity, Quaternion.LookRotation(Vector3.forward));
            // Forward parallel to up: the from-to rotation from +z.
            Vector3 forward = new Vector3(0f, 3f, 0f);
            Assert.AreEqual(Quaternion.FromToRotation(Vector3.forward, forward), Quaternion.LookRotation(forward, Vector3.up));
            MathAssert.Near(Vector3.up, Quaternion.LookRotation(forward) * Vector3.forward, 1e-6f, "looks along forward");

            Quaternion look = Quaternion.LookRotation(new Vector3(1f, 0f, 0f), Vector3.up);
            MathAssert.Near(Vector3.right, look * Vector3.forward, 1e-6f, "forward");
            MathAssert.Near(Vector3.up, look * Vector3.up, 1e-6f, "up");
            Quaternion set = Quaternion.identity;
            set.SetLookRotation(new Vector3(1f, 0f, 0f));
            Assert.AreEqual(look, set);

            Assert.AreEqual(Quaternion.identity, Quaternion.FromToRotation(Vector3.zero, Vector3.up));
            MathAssert.Near(Vector3.up, Quaternion.FromToRotation(Vector3.right, new Vector3(0f, 2f, 0f)) * Vector3.right, 1e-6f, "from-to");
            Quaternion opposite = Quaternion.FromToRotation(Vector3.right, Vector3.left);
            MathAssert.Near(Vector3.left, opposite * Vector3.right, 1e-6f, "half turn");
        }

        [Test]
        public static void InterpolationAndAxisAngle()
        {
            Assert.AreEqual(Quaternion.Slerp(Quaternion.identity, QuarterTurnZ, 1f), Quaternion.Slerp(Quaternion.identity, QuarterTurnZ, 2f));
            Assert.AreEqual(Quaternion.Lerp(Quaternion.identity, QuarterTurnZ, 0f), Quaternion.Lerp(Quaternion.identity, QuarterTurnZ, -3f));
            Quaternion past = Quaternion.UnclampedSlerp(Quaternion.identity, QuarterTurnZ, 2f);
            MathAssert.Near(180f, Quaternion.Angle(Quaternion.identity, past), 1e-3f, "extrapolated");
            Quaternion minus = new Quaternion(0f, 0f, -0.70710677f, -0.70710677f);
            MathAssert.Near(45f, Quaternion.Angle(Quaternion.identity, Quaternion.Slerp(Quaternion.identity, minus, 0.5f)), 1e-3f, "shorter arc");

            Assert.AreEqual(Quaternion.identity, Quaternion.RotateTowards(Quaternion.identity, QuarterTurnZ, 0f));
            MathAssert.Near(30f, Quaternion.Angle(Quaternion.identity, Quaternion.RotateTowards(Quaternion.identity, QuarterTurnZ, 30f)), 1e-3f, "30 of 90");
            MathAssert.Near(QuarterTurnZ, Quaternion.RotateTowards(Quaternion.identity, QuarterTurnZ, 500f), 1e-6f, "no further than the target");

            Assert.AreEqual(Quaternion.identity, Quaternion.AngleAxis(90f, Vector3.zero));
            MathAssert.Near(QuarterTurnZ, Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 5f)), 1e-6f, "degrees, any axis length");
            MathAssert.Near(QuarterTurnZ, Quaternion.AxisAngle(Vector3.forward, (float)Math.PI / 2f), 1e-6f, "radians");
            float angle;
            Vector3 axis;
            Quaternion.identity.ToAngleAxis(out angle, out axis);
            Assert.AreEqual(0f, angle);
            Assert.AreEqual(Vector3.right, axis);
            QuarterTurnZ.ToAngleAxis(out angle, out axis);
            MathAssert.Near(90f, angle, 1e-4f, "degrees");
            MathAssert.Near(Vector3.forward, axis, 1e-6f, "axis");
            QuarterTurnZ.ToAxisAngleRadians(out axis, out angle);
            MathAssert.Near((float)Math.PI / 2f, angle, 1e-6f, "radians");
        }

        [Test]
        public static void IndexerHashAndText()
        {
            Quaternion q = new Quaternion(1f, 2f, 3f, 4f);
            q[3] = 5f;
            Assert.AreEqual(5f, q.w);
            IndexOutOfRangeException e = Assert.Throws<IndexOutOfRangeException>(delegate { float unused = q[4]; });
            Assert.AreEqual("Invalid Quaternion index!", e.Message);
            int expected = 1f.GetHashCode() ^ (2f.GetHashCode() << 2) ^ (3f.GetHashCode() >> 2) ^ (5f.GetHashCode() >> 1);
            Assert.AreEqual(expected, q.GetHashCode());
            Assert.AreEqual("(1.0, 2.0, 3.0, 5.0)", q.ToString());
            Assert.IsFalse(q.Equals(new Vector4(1f, 2f, 3f, 5f)), "another type");
        }
    }
}
