using System;
using OrrexTesting;

namespace GameScreensTests
{
    // The game played from a first start over an input file of touches
    // (random-touch.sh writes a seeded random one, or adds a fixed one to the
    // full play-through): every screen is a state of the screen plan, every
    // way out of it tapped answers, and nothing logs an error. The plan
    // (content/game/README.md), the input file and the frames to play come
    // from ORREX_SCREEN_PLAN, ORREX_RANDOM_TOUCH_INPUT and
    // ORREX_RANDOM_TOUCH_FRAMES; ORREX_RANDOM_TOUCH_TRACE=1 prints each
    // change of state as it is seen. A fixed input names in
    // ORREX_RANDOM_TOUCH_ANSWERED the ways out it must have seen answered,
    // "STATE: WAY OUT" joined by ";".
    public class RandomTouchTests
    {
        static string Setting(string name)
        {
            string value = Environment.GetEnvironmentVariable(name);
            Assert.IsTrue(!string.IsNullOrEmpty(value), name + " is set");
            return value;
        }

        [Test]
        public static void EveryScreenIsAStateOfThePlanAndEveryWayOutTappedAnswers()
        {
            RandomTouchRun run = new RandomTouchRun(ScreenStates.Read(Setting("ORREX_SCREEN_PLAN")),
                                                    TouchTaps.Read(Setting("ORREX_RANDOM_TOUCH_INPUT")),
                                                    Environment.GetEnvironmentVariable("ORREX_RANDOM_TOUCH_TRACE") == "1");
            run.Play(int.Parse(Setting("ORREX_RANDOM_TOUCH_FRAMES")));
            Console.Write(run.Summary());
            Assert.IsTrue(run.findings.Count == 0, run.findings.Count + " findings, the first: " +
                          (run.findings.Count > 0 ? run.findings[0] : ""));
            string answered = Environment.GetEnvironmentVariable("ORREX_RANDOM_TOUCH_ANSWERED");
            foreach (string wayOut in (answered ?? "").Split(';'))
            {
                if (wayOut.Trim().Length > 0)
                    Assert.IsTrue(run.Answered(wayOut.Trim()), "the way out " + wayOut.Trim() + " was tapped and answered");
            }
        }
    }
}
