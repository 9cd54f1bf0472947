using System;
using OrrexEngine;
using OrrexTesting;

namespace GameProgressTests
{
    public class EasingTests
    {
        delegate float Curve(float t, float b, float c, float d);

        const float B = 2f, C = 3f, D = 1.5f;

        static void Near(float expected, float actual, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) <= 1e-5f, what + ": expected " + expected.ToString("R") +
                                                                      " but was " + actual.ToString("R"));
        }

        [Test]
        public static void InOutAndInOutCurvesRunFromBToBPlusC()
        {
            var curves = new[] {
                new { name = "Linear", f = (Curve)Easing.Linear },
                new { name = "QuadIn", f = (Curve)Easing.QuadIn }, new { name = "QuadOut", f = (Curve)Easing.QuadOut },
                new { name = "QuadInOut", f = (Curve)Easing.QuadInOut },
                new { name = "CubicIn", f = (Curve)Easing.CubicIn }, new { name = "CubicOut", f = (Curve)Easing.CubicOut },
                new { name = "CubicInOut", f = (Curve)Easing.CubicInOut },
                new { name = "QuartIn", f = (Curve)Easing.QuartIn }, new { name = "QuartOut", f = (Curve)Easing.QuartOut },
                new { name = "QuartInOut", f = (Curve)Easing.QuartInOut },
                new { name = "QuintIn", f = (Curve)Easing.QuintIn }, new { name = "QuintOut", f = (Curve)Easing.QuintOut },
                new { name = "QuintInOut", f = (Curve)Easing.QuintInOut },
                new { name = "SineIn", f = (Curve)Easing.SineIn }, new { name = "SineOut", f = (Curve)Easing.SineOut },
                new { name = "SineInOut", f = (Curve)Easing.SineInOut },
                new { name = "CircIn", f = (Curve)Easing.CircIn }, new { name = "CircOut", f = (Curve)Easing.CircOut },
                new { name = "CircInOut", f = (Curve)Easing.CircInOut },
                new { name = "BackIn", f = (Curve)Easing.BackIn }, new { name = "BackOut", f = (Curve)Easing.BackOut },
                new { name = "BackInOut", f = (Curve)Easing.BackInOut },
                new { name = "ElasticIn", f = (Curve)Easing.ElasticIn }, new { name = "ElasticOut", f = (Curve)Easing.ElasticOut },
                new { name = "ElasticInOut", f = (Curve)Easing.ElasticInOut },
                new { name = "BounceIn", f = (Curve)Easing.BounceIn }, new { name = "BounceOut", f = (Curve)Easing.BounceOut },
                new { name = "BounceInOut", f = (Curve)Easing.BounceInOut },
                new { name = "QuadOutIn", f = (Curve)Easing.QuadOutIn }, new { name = "SineOutIn", f = (Curve)Easing.SineOutIn },
                new { name = "BounceOutIn", f = (Curve)Easing.BounceOutIn },
                new { name = "ElasticOutIn", f = (Curve)Easing.ElasticOutIn },
            };
            foreach (var curve in curves)
            {
                Near(B, curve.f(0f, B, C, D), curve.name + " at 0");
                Near(B + C, curve.f(D, B, C, D), curve.name + " at d");
            }
            // Out-in: the Out curve to the middle, then the In curve.
            Near(Easing.QuadOut(0.5f, B, C / 2f, D), Easing.QuadOutIn(0.25f, B, C, D), "QuadOutIn's first half");
            Near(B + C / 2f, Easing.QuadOutIn(D / 2f, B, C, D), "QuadOutIn in the middle");
        }

        [Test]
        public static void ExponentialCurvesMissTheirEndsByAThousandTwentyFourth()
        {
            Near(B + C / 1024f, Easing.ExpoIn(0f, B, C, D), "ExpoIn at 0");
            Near(B + C, Easing.ExpoIn(D, B, C, D), "ExpoIn at d");
            Near(B, Easing.ExpoOut(0f, B, C, D), "ExpoOut at 0");
            Near(B + C * (1f - 1f / 1024f), Easing.ExpoOut(D, B, C, D), "ExpoOut at d");
        }

        [Test]
        public static void QuadInOutMeetsItselfHalfWayForAnyDuration()
        {
            foreach (float d in new[] { 1f, 3f, 0.7f, 12.5f })
            {
                Near(B + C / 2f, Easing.QuadInOut(d / 2f, B, C, d), "the second half at d/2, d " + d);
                float before = Easing.QuadInOut(d / 2f * (1f - 1e-6f), B, C, d);
                Assert.IsTrue(Math.Abs(B + C / 2f - before) < 1e-4f, "the first half just before, d " + d + ": " + before);
            }
        }

        [Test]
        public static void ElasticPunchSpringAndBounceEdges()
        {
            Near(B, Easing.ElasticOut(0.4f, B, 0f, D), "ElasticOut with c 0");
            Near(B, Easing.ElasticIn(0.4f, B, 0f, D, 2f, 0.3f), "ElasticIn with c 0");
            Near(B, Easing.ElasticInOut(1f, B, 0f, D), "ElasticInOut with c 0");
            Assert.AreEqual(B + C, Easing.ElasticOut(D, B, C, D, 5f, 0.3f), "ElasticOut exactly b + c at d");
            Assert.AreEqual(B + C, Easing.ElasticInOut(D, B, C, D), "ElasticInOut exactly b + c at d");

            Assert.AreEqual(0f, Easing.Punch(4f, 0f), "Punch at 0");
            Assert.AreEqual(0f, Easing.Punch(4f, 1f), "Punch at 1");
            int signChanges = 0;
            float last = Easing.Punch(4f, 0.01f);
            for (float v = 0.02f; v < 1f; v += 0.01f)
            {
                float p = Easing.Punch(4f, v);
                Assert.IsTrue(Math.Abs(p) <= 4f * Mathf.Pow(2f, -10f * v) + 1e-5f, "inside the envelope at " + v);
                if (p * last < 0f)
                    ++signChanges;
                last = p;
            }
            Assert.IsTrue(signChanges >= 5 && signChanges <= 7, "a half period of 0.15: " + signChanges);

            Near(B, Easing.Spring(-1f, B, C, D), "Spring before 0");
            Near(B + C, Easing.Spring(D + 2f, B, C, D), "Spring after d");
            Near(B + C, Easing.Spring(D, B, C, D), "Spring at d");
            Assert.IsTrue(Easing.Spring(D * 0.6f, B, C, D) > B + C, "Spring overshoots");

            foreach (float u in new[] { 0.36363637f, 0.72727275f, 0.90909094f })
                Assert.IsTrue(Math.Abs(Easing.BounceOut(u * D, B, C, D) - Easing.BounceOut((u - 1e-6f) * D, B, C, D)) < 1e-3f,
                              "BounceOut continuous at " + u);
        }
    }
}
