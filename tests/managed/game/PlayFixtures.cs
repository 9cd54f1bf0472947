using System;
using OrrexEngine;
using OrrexTesting;

namespace GamePlayTests
{
    // The PlayChecks scene as the tests use it: its behaviours awake, the
    // glue's own game start switched off, a normal (not first-run) game.
    public static class Play
    {
        static bool s_Ready;

        public static PlayManager Manager
        {
            get { return Find<PlayManager>(GameNames.Objects.PlayManager); }
        }

        public static ProgressStore Progress
        {
            get { return Find<ProgressStore>(GameNames.Objects.ProgressStore); }
        }

        public static CritterController Critter
        {
            get { return Find<CritterController>("Critter"); }
        }

        public static TitleScreen Title
        {
            get { return Find<TitleScreen>(GameNames.Objects.TitleScreen); }
        }

        public static T Find<T>(string name) where T : Component
        {
            GameObject found = GameObject.Find(name);
            return found != null ? found.GetComponent<T>() : null;
        }

        public static PlayManager Ready()
        {
            if (!s_Ready)
            {
                s_Ready = true;
                NativeFixtures.PlayFrames(1);
                Find<PlayCheckGlue>("PlayGlue").beginAt = -1f;
                NativeFixtures.PlayFrames(2);
            }
            ProgressStore progress = Progress;
            progress.firstRun = false;
            progress.counter1 = 1;
            progress.counter2 = 10;
            progress.option2 = false;
            progress.option4 = true;
            progress.soundOn = true;
            progress.counter4 = 3;
            EndGame();
            return Manager;
        }

        // Ends a running game through two corners and waits for the title.
        public static void EndGame()
        {
            PlayManager manager = Manager;
            if (manager.playing && !manager.stopping)
            {
                manager.SetCornerTouched(GameNames.Objects.CornerTopLeft, true);
                manager.SetCornerTouched(GameNames.Objects.CornerBottomRight, true);
            }
            Until(() => !manager.playing && !manager.stopping, 10f, "the game ended");
            NativeFixtures.PlayFrames(1);
        }

        public static void Until(Func<bool> condition, float seconds, string what)
        {
            float end = Time.time + seconds;
            while (!condition() && Time.time < end)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(condition(), what + " within " + seconds + " s");
        }

        public static void Seconds(float seconds)
        {
            float end = Time.time + seconds;
            while (Time.time < end)
                NativeFixtures.PlayFrames(1);
        }

        // A seed after which draw gives want (draw replays the code's own
        // sequence of draws).
        public static int SeedFor(Func<int> draw, int want)
        {
            for (int seed = 1; seed < 1000000; ++seed)
            {
                OrrexEngine.Random.seed = seed;
                if (draw() == want)
                    return seed;
            }
            throw new InvalidOperationException("no seed draws " + want);
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Assert.IsTrue(Vector3.Distance(expected, actual) <= tolerance, what + ": " + expected + " expected, got " + actual);
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) <= tolerance, what + ": " + expected + " expected, got " + actual);
        }

        public static void Near(Color expected, Color actual, string what)
        {
            Assert.IsTrue(Math.Abs(expected.r - actual.r) < 1e-4f && Math.Abs(expected.g - actual.g) < 1e-4f &&
                          Math.Abs(expected.b - actual.b) < 1e-4f && Math.Abs(expected.a - actual.a) < 1e-4f,
                          what + ": " + expected + " expected, got " + actual);
        }

        public static int Count(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
            {
                if (entry.Contains(text))
                    ++count;
            }
            return count;
        }
    }
}
