using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class MathfTests
    {
        private static void Expect(object expected, object actual, string what)
        {
            Assert.AreEqual(what + " = " + expected, what + " = " + actual);
        }

        [Test]
        public static void NativeHelpers()
        {
            int[][] powers = {
                new int[] { 3, 4 }, new int[] { 5, 4 }, new int[] { 6, 8 }, new int[] { 0, 0 }, new int[] { 1, 1 },
                new int[] { 1000, 1024 }, new int[] { -1, 0 },
            };
            foreach (int[] c in powers)
                Expect(c[1], Mathf.ClosestPowerOfTwo(c[0]), "ClosestPowerOfTwo(" + c[0] + ")");
            Expect(0, Mathf.NextPowerOfTwo(0), "NextPowerOfTwo(0)");
            Expect(1024, Mathf.NextPowerOfTwo(513), "NextPowerOfTwo(513)");
            Expect(int.MinValue, Mathf.NextPowerOfTwo(0x40000001), "NextPowerOfTwo(2^30 + 1)");
            Assert.IsTrue(Mathf.IsPowerOfTwo(0), "IsPowerOfTwo(0)");
            Assert.IsTrue(Mathf.IsPowerOfTwo(64), "IsPowerOfTwo(64)");
            Assert.IsFalse(Mathf.IsPowerOfTwo(65), "IsPowerOfTwo(65)");

            float atLattice = 0.69f / 1.483f;
            foreach (float x in new float[] { 0f, 1f, -7f, 300f })
                Assert.AreEqual(atLattice, Mathf.PerlinNoise(x, 2f));
            foreach (float x in new float[] { 0.3f, 12.71f, 1000.5f })
            {
                Assert.AreEqual(Mathf.PerlinNoise(x, 3.2f), Mathf.PerlinNoise(-x, 3.2f));
                Assert.AreEqual(Mathf.PerlinNoise(x, 3.2f), Mathf.PerlinNoise(x, -3.2f));
                Assert.IsFalse(Mathf.PerlinNoise(x, 3.2f) == atLattice, "varies between the lattice points");
            }
            Assert.AreEqual(0f, Mathf.LinearToGammaSpace(-1f));
            Assert.AreEqual(1f, Mathf.GammaToLinearSpace(1f));
        }

        [Test]
        public static void RoundingSignAndConversions()
        {
            object[][] cases = {
                new object[] { "Round(2.5)", 2f, Mathf.Round(2.5f) },
                new object[] { "Round(3.5)", 4f, Mathf.Round(3.5f) },
                new object[] { "Round(-2.5)", -2f, Mathf.Round(-2.5f) },
                new object[] { "RoundToInt(-0.5)", 0, Mathf.RoundToInt(-0.5f) },
                new object[] { "CeilToInt(1.0001)", 2, Mathf.CeilToInt(1.0001f) },
                new object[] { "FloorToInt(-0.5)", -1, Mathf.FloorToInt(-0.5f) },
                new object[] { "Ceil(-0.5)", 0f, Mathf.Ceil(-0.5f) },
                new object[] { "Floor(2.7)", 2f, Mathf.Floor(2.7f) },
                new object[] { "Sign(0)", 1f, Mathf.Sign(0f) },
                new object[] { "Sign(-0)", 1f, Mathf.Sign(-0f) },
                new object[] { "Sign(NaN)", -1f, Mathf.Sign(float.NaN) },
                new object[] { "Sign(-3)", -1f, Mathf.Sign(-3f) },
                // Out of range and NaN: the runtime's unchecked conversion.
                new object[] { "CeilToInt(NaN)", int.MinValue, Mathf.CeilToInt(float.NaN) },
                new object[] { "FloorToInt(1e10)", int.MinValue, Mathf.FloorToInt(1e10f) },
                new object[] { "RoundToInt(-1e10)", int.MinValue, Mathf.RoundToInt(-1e10f) },
            };
            foreach (object[] c in cases)
                Expect(c[1], c[2], (string)c[0]);
            Assert.Throws<OverflowException>(delegate { Mathf.Abs(int.MinValue); });
            Expect(5, Mathf.Abs(-5), "Abs(-5)");
            Expect(2.5f, Mathf.Abs(-2.5f), "Abs(-2.5)");
        }

        [Test]
        public static void ClampsMinimaAndMaxima()
        {
            MathAssert.IsNaN(Mathf.Clamp(float.NaN, 0f, 1f), "Clamp(NaN, 0, 1)");
            MathAssert.IsNaN(Mathf.Clamp01(float.NaN), "Clamp01(NaN)");
            Expect(0f, Mathf.Clamp01(-0.1f), "Clamp01(-0.1)");
            Expect(1f, Mathf.Clamp01(1.1f), "Clamp01(1.1)");
            Expect(10f, Mathf.Clamp(5f, 10f, 0f), "Clamp(5, 10, 0)");
            Expect(0f, Mathf.Clamp(20f, 10f, 0f), "Clamp(20, 10, 0)");
            Expect(10, Mathf.Clamp(5, 10, 0), "Clamp(int 5, 10, 0)");
            Expect(3, Mathf.Clamp(3, 0, 7), "Clamp(int 3, 0, 7)");
            Expect(0f, Mathf.Min(new float[0]), "Min()");
            Expect(0, Mathf.Max(new int[0]), "Max()");
            Expect(1f, Mathf.Min(3f, 1f, 2f), "Min(3, 1, 2)");
            Expect(3, Mathf.Max(3, 1, 2), "Max(3, 1, 2)");
            Expect(-2, Mathf.Min(3, -2, 2), "Min(int 3, -2, 2)");
            Expect(5f, Mathf.Max(-1f, 5f, 2f), "Max(-1, 5, 2)");
            Expect(2f, Mathf.Min(float.NaN, 2f), "Min(NaN, 2)");
            Expect(2f, Mathf.Max(float.NaN, 2f), "Max(NaN, 2)");
            Assert.Throws<NullReferenceException>(delegate { Mathf.Min((float[])null); });
        }

        [Test]
        public static void AnglesWrapsAndInterpolation()
        {
            object[][] cases = {
                new object[] { "Repeat(-1, 360)", 359f, Mathf.Repeat(-1f, 360f) },
                new object[] { "Repeat(720, 360)", 0f, Mathf.Repeat(720f, 360f) },
                new object[] { "PingPong(3, 2)", 1f, Mathf.PingPong(3f, 2f) },
                new object[] { "PingPong(5, 2)", 1f, Mathf.PingPong(5f, 2f) },
                new object[] { "DeltaAngle(10, -170)", 180f, Mathf.DeltaAngle(10f, -170f) },
                new object[] { "DeltaAngle(0, 270)", -90f, Mathf.DeltaAngle(0f, 270f) },
                new object[] { "DeltaAngle(0, 180)", 180f, Mathf.DeltaAngle(0f, 180f) },
                new object[] { "LerpAngle(350, 10, 0.5)", 360f, Mathf.LerpAngle(350f, 10f, 0.5f) },
                new object[] { "MoveTowardsAngle(350, 10, 5)", 355f, Mathf.MoveTowardsAngle(350f, 10f, 5f) },
                new object[] { "InverseLerp(5, 5, 3)", 0f, Mathf.InverseLerp(5f, 5f, 3f) },
                new object[] { "InverseLerp(10, 0, 2.5)", 0.75f, Mathf.InverseLerp(10f, 0f, 2.5f) },
                new object[] { "InverseLerp(0, 10, 12)", 1f, Mathf.InverseLerp(0f, 10f, 12f) },
                new object[] { "InverseLerp(0, 10, 2.5)", 0.25f, Mathf.InverseLerp(0f, 10f, 2.5f) },
                new object[] { "MoveTowards(0, 10, 3)", 3f, Mathf.MoveTowards(0f, 10f, 3f) },
                new object[] { "MoveTowards(0, 10, 20)", 10f, Mathf.MoveTowards(0f, 10f, 20f) },
                new object[] { "MoveTowards(0, 10, -1)", -1f, Mathf.MoveTowards(0f, 10f, -1f) },
                new object[] { "Lerp(2, 4, 2)", 4f, Mathf.Lerp(2f, 4f, 2f) },
                new object[] { "SmoothStep(0, 10, 0.5)", 5f, Mathf.SmoothStep(0f, 10f, 0.5f) },
                new object[] { "Gamma(-8, 4, 2)", -8f, Mathf.Gamma(-8f, 4f, 2f) },
                new object[] { "Gamma(-2, 4, 2)", -1f, Mathf.Gamma(-2f, 4f, 2f) },
            };
            foreach (object[] c in cases)
                Expect(c[1], c[2], (string)c[0]);
            MathAssert.IsNaN(Mathf.Repeat(3f, 0f), "Repeat(3, 0)");
        }

        [Test]
        public static void ApproximatelyIsRelativeWithATinyFloor()
        {
            object[][] cases = {
                new object[] { 1f, 1.0000001f, true },
                new object[] { 0f, 1e-38f, true },
                new object[] { 0f, 1e-37f, false },
                new object[] { 100000f, 100000.05f, true },
                new object[] { 100000f, 100000.2f, false },
                new object[] { 0f, 0f, true },
            };
            foreach (object[] c in cases)
                Expect(c[2], Mathf.Approximately((float)c[0], (float)c[1]), "Approximately(" + c[0] + ", " + c[1] + ")");
            float floor = Mathf.Epsilon * 8f;
            Assert.AreEqual(MathAssert.Bits(9.40395481E-38f), MathAssert.Bits(floor));
        }

        [Test]
        public static void SmoothDampSettlesOnTheTarget()
        {
            float velocity = 0f;
            float stepped = Mathf.SmoothDamp(0f, 10f, ref velocity, 1f, Mathf.Infinity, 0.02f);
            Assert.IsTrue(stepped > 0f && stepped < 1f, "a little towards 10: " + stepped);
            Assert.IsTrue(velocity > 0f, "a positive velocity");

            velocity = 500f;
            Expect(10f, Mathf.SmoothDamp(9f, 10f, ref velocity, 0.1f, Mathf.Infinity, 0.1f), "overshooting step");
            Expect(0f, velocity, "velocity after the overshoot");
            velocity = 0f;
            Expect(5f, Mathf.SmoothDamp(5f, 5f, ref velocity, 0.3f, Mathf.Infinity, 0.02f), "starting on the target");
            velocity = 0f;
            Expect(3f, Mathf.SmoothDamp(3f, 10f, ref velocity, 1f, 0f, 0.02f), "maxSpeed 0");

            velocity = 0f;
            float angle = Mathf.SmoothDampAngle(350f, 10f, ref velocity, 0.2f, Mathf.Infinity, 0.05f);
            Assert.IsTrue(angle > 350f && angle < 370f, "the short way round: " + angle);
        }

        [Test]
        public static void LinesMeetOrAreParallel()
        {
            Vector2 result = new Vector2(-7f, -7f);
            Assert.IsFalse(Mathf.LineIntersection(Vector2.zero, new Vector2(1f, 1f), new Vector2(0f, 1f), new Vector2(1f, 2f), ref result), "parallel");
            Assert.AreEqual(new Vector2(-7f, -7f), result);
            Assert.IsTrue(Mathf.LineIntersection(Vector2.zero, new Vector2(1f, 0f), new Vector2(5f, -1f), new Vector2(5f, 1f), ref result), "lines");
            Assert.AreEqual(new Vector2(5f, 0f), result);
            Assert.IsFalse(Mathf.LineSegmentIntersection(Vector2.zero, new Vector2(1f, 0f), new Vector2(5f, -1f), new Vector2(5f, 1f), ref result), "segments apart");
            Assert.IsTrue(Mathf.LineSegmentIntersection(Vector2.zero, new Vector2(2f, 0f), new Vector2(2f, 0f), new Vector2(3f, 5f), ref result), "touching at an end");
            Assert.AreEqual(new Vector2(2f, 0f), result);
        }

        [Test]
        public static void Constants()
        {
            Assert.AreEqual(MathAssert.Bits((float)(Math.PI / 180.0)), MathAssert.Bits(Mathf.Deg2Rad));
            Assert.AreEqual(MathAssert.Bits((float)(180.0 / Math.PI)), MathAssert.Bits(Mathf.Rad2Deg));
            Assert.AreEqual(0x00800000, MathAssert.Bits(Mathf.Epsilon));
            Assert.IsTrue(float.IsPositiveInfinity(Mathf.Infinity), "Infinity");
            MathAssert.Near(0.5f, Mathf.Sin((float)Math.PI / 6f), 1e-7f, "Sin");
            Expect(8f, Mathf.Pow(2f, 3f), "Pow");
            Expect(3f, Mathf.Log(8f, 2f), "Log(8, 2)");
            Expect(2f, Mathf.Log10(100f), "Log10");
            MathAssert.Near((float)Math.PI / 4f, Mathf.Atan2(1f, 1f), 1e-7f, "Atan2");
        }
    }
}
