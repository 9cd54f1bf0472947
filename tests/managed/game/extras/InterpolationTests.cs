using System;
using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;
using GamePlayTests;

namespace GameExtrasTests
{
    // The interpolation kit: the held curves and the lazy sequences, the
    // timed ones over the runner's frames.
    public class InterpolationTests
    {
        const float B = 2f, C = 3f, D = 1.5f;

        static List<object> Take(IEnumerator sequence, int most)
        {
            var values = new List<object>();
            while (values.Count < most && sequence.MoveNext())
                values.Add(sequence.Current);
            return values;
        }

        [Test]
        public static void EveryCurveHoldsItsEndPastTheDurationAndStrayKindsAreLinear()
        {
            for (int kind = 0; kind < 22; ++kind)
            {
                Interpolation.EasingFunction f = Interpolation.EasingFor((EasingKind)kind);
                string what = ((EasingKind)kind).ToString();
                float end = B + C;
                if (kind == (int)EasingKind.ExpoOut)
                    end = B + C * (1f - Mathf.Pow(2f, -10f));
                else if (kind == (int)EasingKind.ExpoInOut)
                    end = B + C * (1f - Mathf.Pow(2f, -11f));
                Play.Near(end, f(B, C, D, D), 1e-5f, what + " at the duration");
                Play.Near(end, f(B, C, D * 3f, D), 1e-5f, what + " past the duration");
                float start = kind == (int)EasingKind.ExpoIn ? B + C * Mathf.Pow(2f, -10f) : B;
                if (kind != (int)EasingKind.ExpoInOut)
                    Play.Near(start, f(B, C, 0f, D), 1e-5f, what + " at 0");
            }
            Play.Near(B + C / 2f, Interpolation.EasingFor(EasingKind.Linear)(B, C, D / 2f, D), 1e-6f, "linear halfway");
            foreach (int stray in new[] { 22, -1 })
            {
                Interpolation.EasingFunction f = Interpolation.EasingFor((EasingKind)stray);
                Play.Near(B + C * 0.3f, f(B, C, D * 0.3f, D), 1e-5f, "kind " + stray + " is linear");
            }
            // The held curves are Easing's own in between.
            Play.Near(Easing.CircInOut(0.4f, B, C, D), Interpolation.EasingFor(EasingKind.CircInOut)(B, C, 0.4f, D), 0f,
                      "CircInOut is Easing's");
            Vector3 eased = Interpolation.EaseVector(Interpolation.EasingFor(EasingKind.QuadIn), new Vector3(1f, 2f, 3f),
                                                     new Vector3(4f, -4f, 0f), 0.5f, 1f);
            Play.Near(new Vector3(2f, 1f, 3f), eased, 1e-6f, "EaseVector per component");
        }

        [Test]
        public static void SlicedPathsSplinesAndBezierCurvesGiveTheirPoints()
        {
            Interpolation.EasingFunction linear = Interpolation.EasingFor(EasingKind.Linear);
            Vector3 a = new Vector3(0f, 0f, 0f), b = new Vector3(8f, 4f, -4f);
            List<object> path = Take(Interpolation.EasedPathSlices(linear, a, b, 3), 10);
            Assert.AreEqual(5, path.Count, "slices + 2 points");
            Play.Near(a, (Vector3)path[0], 0f, "from a");
            Play.Near(new Vector3(2f, 1f, -1f), (Vector3)path[1], 1e-6f, "the first slice");
            Play.Near(b, (Vector3)path[4], 1e-6f, "to b");

            Vector3[] two = { new Vector3(0f, 0f, 0f), new Vector3(10f, 20f, 0f) };
            List<object> spline = Take(Interpolation.SplinePath(two, 1, false), 10);
            Assert.AreEqual(3, spline.Count, "node 0, the midpoint, node 1");
            Play.Near(two[0], (Vector3)spline[0], 0f, "node 0");
            Play.Near(new Vector3(5f, 10f, 0f), (Vector3)spline[1], 1e-5f, "the midpoint");
            Play.Near(two[1], (Vector3)spline[2], 1e-5f, "node 1");
            Assert.AreEqual(50, Take(Interpolation.SplinePath(two, 1, true), 50).Count, "a loop never ends");

            Assert.AreEqual(0, Take(Interpolation.BezierPath(linear, new[] { a }, 1f), 10).Count, "one node: nothing");
            Assert.AreEqual(0, Take(Interpolation.BezierPathSlices(linear, (Vector3[])null, 2), 10).Count, "no nodes");
            Vector3[] three = { new Vector3(0f, 0f, 0f), new Vector3(2f, 2f, 0f), new Vector3(4f, 0f, 0f) };
            List<object> bezier = Take(Interpolation.BezierPathSlices(linear, three, 1), 10);
            Assert.AreEqual(3, bezier.Count, "three points");
            Play.Near(new Vector3(2f, 1f, 0f), (Vector3)bezier[1], 1e-6f, "the quadratic's middle");
            Play.Near(three[2], (Vector3)bezier[2], 1e-6f, "its end");
            Play.Near(new Vector3(2f, 2f, 0f), three[1], 0f, "the nodes are copied, not overwritten");

            Assert.AreEqual("1,3,5", string.Join(",", Take(Interpolation.Counter(1, 6, 2), 10).ConvertAll(v => v.ToString()).ToArray()),
                            "the counter");
            IEnumerator counter = Interpolation.Counter(0, 1, 1);
            Assert.Throws<NotSupportedException>(() => counter.Reset());
        }

        [Test]
        public static void TimedSequencesFollowTheFrameTimeAndNeverSkipTheirEnd()
        {
            float scale = Time.timeScale;
            try
            {
                // 1/30 s frames at a time scale of 6: 0.2 s of game time each.
                Time.timeScale = 6f;
                NativeFixtures.PlayFrames(1);
                var times = new List<float>();
                IEnumerator timer = Interpolation.Timer(0.5f);
                while (timer.MoveNext())
                {
                    times.Add((float)timer.Current);
                    NativeFixtures.PlayFrames(1);
                }
                Assert.AreEqual(4, times.Count, "four values");
                for (int i = 0; i < 4; ++i)
                    Play.Near(0.2f * i, times[i], 1e-4f, "value " + i);
                Assert.AreEqual(0, Take(Interpolation.Timer(0f), 5).Count, "a zero timer gives nothing");

                // A Bézier path follows a node that moves between steps.
                GameObject first = new GameObject("BezierNodeA");
                GameObject second = new GameObject("BezierNodeB");
                second.transform.position = new Vector3(10f, 0f, 0f);
                IEnumerator bezier = Interpolation.BezierPath(Interpolation.EasingFor(EasingKind.Linear),
                                                              new[] { first.transform, second.transform }, 0.3f);
                Assert.IsTrue(bezier.MoveNext(), "a first point");
                Play.Near(Vector3.zero, (Vector3)bezier.Current, 1e-5f, "at node 0");
                NativeFixtures.PlayFrames(1);
                second.transform.position = new Vector3(0f, 10f, 0f);
                Assert.IsTrue(bezier.MoveNext(), "a second point");
                Play.Near(new Vector3(0f, 20f / 3f, 0f), (Vector3)bezier.Current, 1e-3f, "two thirds of the way to where node 1 is now");
                NativeFixtures.PlayFrames(1);
                Assert.IsTrue(bezier.MoveNext(), "the end");
                Play.Near(new Vector3(0f, 10f, 0f), (Vector3)bezier.Current, 1e-4f, "at node 1, held");
                Assert.IsFalse(bezier.MoveNext(), "over");
                UnityDestroy(first);
                UnityDestroy(second);

                List<object> eased = new List<object>();
                IEnumerator path = Interpolation.EasedPath(Interpolation.EasingFor(EasingKind.QuadOut), Vector3.zero,
                                                           new Vector3(1f, 0f, 0f), 0.3f);
                while (path.MoveNext())
                {
                    eased.Add(path.Current);
                    NativeFixtures.PlayFrames(1);
                }
                Assert.AreEqual(3, eased.Count, "0, 0.2 and the held end");
                Play.Near(new Vector3(1f, 0f, 0f), (Vector3)eased[2], 1e-6f, "ends at the end");
            }
            finally
            {
                Time.timeScale = scale;
            }
        }

        static void UnityDestroy(GameObject target)
        {
            OrrexEngine.Object.Destroy(target);
        }
    }
}
