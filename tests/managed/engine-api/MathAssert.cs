using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    // Comparisons for the math tests: within a tolerance, or of the raw bits.
    public static class MathAssert
    {
        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new AssertionException(what + ": expected " + expected.ToString("R") + " but was " + actual.ToString("R"));
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            for (int i = 0; i < 3; i++)
                Near(expected[i], actual[i], tolerance, what + "[" + i + "]");
        }

        public static void Near(Quaternion expected, Quaternion actual, float tolerance, string what)
        {
            for (int i = 0; i < 4; i++)
                Near(expected[i], actual[i], tolerance, what + "[" + i + "]");
        }

        public static int Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        public static void IsNaN(float value, string what)
        {
            Assert.IsTrue(float.IsNaN(value), what + " is NaN (was " + value.ToString("R") + ")");
        }
    }
}
