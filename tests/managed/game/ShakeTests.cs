using OrrexEngine;
using OrrexTesting;

namespace GamePlayTests
{
    // The shake detector over the accelerometer samples of shake/feed.txt:
    // one game, the tests in file order along the feed's frames.
    public class ShakeTests
    {
        static ShakeDetector Detector
        {
            get { return Play.Manager.shakeDetector; }
        }

        static CreatureController Creature
        {
            get { return Play.Find<CreatureController>("Creature"); }
        }

        [Test]
        public static void AFlatDeviceDoesNotJoltOnASmallShake()
        {
            NativeFixtures.PlayUntilFrame(20);
            PlayManager manager = Play.Ready();
            Play.Progress.option1 = true;
            // The critter stays off: nothing but the detector calls RunAway.
            Play.Progress.counter2 = 600;
            manager.Begin();
            Creature.creatureEnabled = true;
            ShakeDetector shake = Detector;
            Assert.IsTrue(shake.active && !shake.armed && shake.flat, "detecting, not armed");
            Assert.IsTrue(shake.indicator.active, "the indicator on");
            NativeFixtures.PlayUntilFrame(90);
            Assert.AreEqual(0, shake.jolts, "no jolt");
            Assert.IsTrue(shake.flat, "flat");
            Play.Near(new Vector3(0.5f, 0.3f, -0.85f), shake.lastAcceleration, 1e-5f, "the sample moved enough to be kept");
            Play.Near(new Vector3(0.5f, 0.3f, 0f), shake.tilt, 1e-5f, "the tilt follows x and y");
        }

        [Test]
        public static void BeforeArmingAJoltKnocksTheCreatureDownOnly()
        {
            ShakeDetector shake = Detector;
            CritterController critter = Play.Critter;
            critter.roaming = true;
            critter.transform.position = new Vector3(20f, 30f, 0f);
            critter.gameObject.layer = 0;
            shake.prop.transform.localScale = new Vector3(2f, 2f, 2f);
            Assert.IsTrue(Creature.present, "the creature out");
            NativeFixtures.BeginLogCapture();
            NativeFixtures.PlayUntilFrame(125);
            string[] logged = NativeFixtures.EndLogCapture();
            Assert.AreEqual(1, shake.jolts, "one jolt");
            Assert.AreEqual(1, Play.Count(logged, "CreatureHitReaction: knocked down"), "the creature knocked down");
            Assert.AreEqual(0, Play.Count(logged, "the critters knocked off"), "the critters left alone");
            Assert.AreEqual(0, critter.gameObject.layer, "the critter's layer untouched");
            Assert.IsFalse(critter.knockedOff, "the critter stays");
            Play.Near(new Vector3(2f, 2f, 2f), shake.prop.transform.localScale, 0f, "the props untouched");
            Assert.IsTrue(shake.flat, "a strong shake is judged flat by the sample kept before it");
        }

        [Test]
        public static void ArmedAJoltKnocksTheCrittersOffAndAnimatesTheProps()
        {
            ShakeDetector shake = Detector;
            CritterController critter = Play.Critter;
            NativeFixtures.PlayUntilFrame(130);
            // A reset critter disarms the detector: reset it first.
            critter.Reset();
            critter.roaming = true;
            critter.appeared = true;
            critter.transform.position = new Vector3(20f, 30f, 0f);
            critter.gameObject.layer = 0;
            shake.Arm();
            NativeFixtures.PlayUntilFrame(130 + 103);
            Assert.IsFalse(shake.armed, "not armed before 3.5 s");
            NativeFixtures.PlayUntilFrame(130 + 107);
            Assert.IsTrue(shake.armed, "armed after 3.5 s");

            NativeFixtures.PlayUntilFrame(263);
            Play.Near(new Vector3(0.6f, -0.8f, 0f), shake.tilt, 1e-5f, "a sample of length 2 gives a tilt of length 1");
            Play.Until(() => shake.jolts == 2, 0.7f, "the second jolt");
            Assert.AreEqual(GameNames.Layers.Critters, critter.gameObject.layer, "the critter on layer 9");
            Assert.IsTrue(critter.knockedOff || critter.falling, "the critter knocked off");
            Play.Near(new Vector3(6f, 6f, 6f), shake.prop.transform.localScale, 1e-4f, "the props reset");
            Play.Near(shake.propLeftStart, shake.propLeft.transform.localPosition, 1e-4f, "prop left at its start");
            NativeFixtures.PlayFrames(4);
            Play.Near(new Vector3(6f, 6f, 6f), shake.prop.transform.localScale, 1e-4f, "still, during the delay");
            Play.Seconds(0.6f);
            Play.Near(Vector3.one, shake.prop.transform.localScale, 1e-4f, "scaled to 1 in 0.5 s");
            Play.Near(shake.propLeftEnd, shake.propLeft.transform.localPosition, 1e-4f, "prop left at its end");
            Play.Near(shake.propRightEnd, shake.propRight.transform.localPosition, 1e-4f, "prop right at its end");
        }

        [Test]
        public static void StoppedDuringACoolDownItJoltsNoMore()
        {
            ShakeDetector shake = Detector;
            NativeFixtures.PlayUntilFrame(355);
            Play.Until(() => shake.jolts == 3, 0.7f, "the third jolt");
            shake.StopDetection();
            Assert.IsTrue(!shake.active && !shake.armed && shake.flat, "stopped, disarmed, flat");
            Play.Near(Vector3.zero, shake.tilt, 0f, "no tilt");
            NativeFixtures.PlayUntilFrame(470);
            Assert.AreEqual(3, shake.jolts, "the shake goes on, no jolt");
            Play.Near(Vector3.zero, shake.tilt, 0f, "the tilt tracker stopped");

            // Started again, the game's end ends its loops.
            shake.StartDetection();
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(shake.active, "detecting again");
            Assert.AreEqual(4, shake.jolts, "the shake still on");
            int jolts = shake.jolts;
            Play.EndGame();
            Assert.AreEqual(jolts, shake.jolts, "no jolt once the game ended");
        }
    }
}
