using OrrexEngine;
using OrrexTesting;

namespace GameProgressTests
{
    public class ScriptMathTests
    {
        [Test]
        public static void DifferencesRemapsAndClockTexts()
        {
            Assert.AreEqual(5f, ScriptMath.Difference(-2f, 3f), "Difference(-2, 3)");
            Assert.AreEqual(0f, ScriptMath.Difference(3f, 3f), "Difference(3, 3)");
            float low = 0f;
            string[] logged = NativeFixtures.CaptureLog(() => low = ScriptMath.RemapClamped(-5f, 0f, 10f, 1f, 50f));
            Assert.AreEqual(1f, low, "below the range: the low end");
            Assert.AreEqual(1, logged.Length, "one line: " + Logs.Joined(logged));
            Assert.AreEqual(50f, ScriptMath.RemapClamped(10f, 0f, 10f, 1f, 50f), "the top");
            Assert.AreEqual(25.5f, ScriptMath.RemapClamped(5f, 0f, 10f, 1f, 50f), "the middle");
            Assert.AreEqual(25.5f, ScriptMath.RemapClamped(5f, 0f, 10f, 50f, 1f), "downward");
            Assert.AreEqual(75f, ScriptMath.Remap(15f, 0f, 10f, 0f, 50f), "Remap goes past the range");
            Assert.AreEqual("1:02", ScriptMath.ClockText(61.2f), "62 s");
            Assert.AreEqual("0:00", ScriptMath.ClockText(3600f), "the minutes wrap");
            Assert.AreEqual("10:30", ScriptMath.ClockText(630f), "no pad from 10 s");
        }

        // Seeded draws: the two candidates left, each about half the time;
        // a value excluded twice leaves the others even.
        [Test]
        public static void RandomExceptDrawsEvenlyFromWhatIsLeft()
        {
            Random.seed = 3;
            foreach (int[] excluded in new[] { new[] { 2 }, new[] { 2, 2 } })
            {
                int ones = 0, threes = 0;
                NativeFixtures.BeginLogCapture();
                for (int i = 0; i < 1000; ++i)
                {
                    int drawn = excluded.Length == 1 ? ScriptMath.RandomExcept(1, 3, 2) : ScriptMath.RandomExcept(1, 3, 2, 2);
                    if (drawn == 1)
                        ++ones;
                    else if (drawn == 3)
                        ++threes;
                    else
                        Assert.IsTrue(false, "drew " + drawn);
                }
                NativeFixtures.EndLogCapture();
                Assert.IsTrue(ones > 430 && ones < 570, excluded.Length + " exclusions: 1 drawn " + ones + " times");
                Assert.AreEqual(1000, ones + threes, "only 1 and 3");
            }
            int none = -1;
            string[] logged = NativeFixtures.CaptureLog(() => none = ScriptMath.RandomExcept(1, 1, 1));
            Assert.AreEqual(0, none, "nothing left");
            Assert.IsTrue(Logs.Count(logged, "every candidate is excluded") == 1, Logs.Joined(logged));
        }

        // The check camera: orthographic, 240 units up and 160 across from
        // its centre at the origin.
        [Test]
        public static void EdgeDistanceIsPositiveInsideAndNegativeBeyond()
        {
            Camera cam = GameObject.Find("CheckCamera").GetComponent<Camera>();
            GameObject probe = new GameObject("EdgeProbe");
            try
            {
                var cases = new[] {
                    new { side = GameNames.Labels.EdgeTop, inside = new Vector3(0f, 200f, 0f), inDistance = 40f,
                          outside = new Vector3(0f, 300f, 0f), outDistance = -60f },
                    new { side = GameNames.Labels.EdgeBottom, inside = new Vector3(0f, -230f, 0f), inDistance = 10f,
                          outside = new Vector3(0f, -250f, 0f), outDistance = -10f },
                    new { side = GameNames.Labels.EdgeRight, inside = new Vector3(100f, 0f, 0f), inDistance = 60f,
                          outside = new Vector3(200f, 0f, 0f), outDistance = -40f },
                    new { side = GameNames.Labels.EdgeLeft, inside = new Vector3(-100f, 0f, 0f), inDistance = 60f,
                          outside = new Vector3(-170f, 0f, 0f), outDistance = -10f },
                };
                foreach (var edge in cases)
                {
                    probe.transform.position = edge.inside;
                    Assert.IsTrue(Mathf.Abs(edge.inDistance - ScriptMath.EdgeDistance(probe, cam, edge.side)) < 0.01f,
                                  edge.side + " inside: " + ScriptMath.EdgeDistance(probe, cam, edge.side));
                    probe.transform.position = edge.outside;
                    Assert.IsTrue(Mathf.Abs(edge.outDistance - ScriptMath.EdgeDistance(probe, cam, edge.side)) < 0.01f,
                                  edge.side + " beyond: " + ScriptMath.EdgeDistance(probe, cam, edge.side));
                }
                float bad = -1f;
                string[] logged = NativeFixtures.CaptureLog(() => bad = ScriptMath.EdgeDistance(probe, cam, "up"));
                Assert.AreEqual(0f, bad, "a bad side");
                Assert.AreEqual(1, logged.Length, "logged");
            }
            finally
            {
                Object.DestroyImmediate(probe);
            }
        }
    }
}
