using System;
using GamePlayTests;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GameSceneTests
{
    // The touch pad and the critters' trigger watch over the PlayChecks scene.
    public class SceneTests
    {
        static CritterController InPlay()
        {
            PlayManager manager = Play.Ready();
            CritterController critter = Play.Critter;
            critter.Reset();
            manager.playing = true;
            manager.entryTaken = true;
            manager.touchArea.armed = false;
            critter.appeared = true;
            critter.roaming = true;
            critter.holdStill = false;
            critter.transform.position = new Vector3(20f, 30f, 0f);
            return critter;
        }

        static void Done(params CritterController[] critters)
        {
            foreach (CritterController critter in critters)
            {
                critter.holdStill = false;
                critter.Reset();
                critter.StopAllCoroutines();
                critter.reactor.StopAllCoroutines();
                critter.reactor.grabbed = false;
            }
            Play.Manager.playing = false;
            Play.Manager.extraCritters = null;
        }

        static TouchPad Pad()
        {
            return Play.Find<TouchPad>(GameNames.Objects.TouchPad);
        }

        static void Send(TouchPad pad, int code, Vector3 screen)
        {
            pad.control.ProcessInput(new GuiInput(code, screen, -1));
        }

        // The release does not end the press: for pressDuration after it,
        // every critter that comes to hold still is flung at the pressed
        // point, the extra ones too; after that, none.
        [Test]
        public static void APressFlingsEveryCritterThatHoldsStillForThePressDuration()
        {
            CritterController critter = InPlay();
            CritterController extra = Play.Find<CritterController>("CrowdCritter0");
            extra.Reset();
            extra.reactor.grabbed = false;
            extra.transform.position = new Vector3(-40f, 10f, 0f);
            PlayManager manager = Play.Manager;
            manager.extraCritters = new CritterController[] { extra };
            Play.Progress.counter1 = 2;
            TouchPad pad = Pad();
            Assert.AreEqual(1.5f, pad.pressDuration);
            Vector3 screen = new Vector3(100f, 300f, 0f);
            Vector3 point = manager.cameraRef.ScreenPointToRay(screen).GetPoint(critter.transform.position.z);

            Send(pad, GuiInputCode.Press, screen);
            float pressedAt = Time.time;
            Assert.IsTrue(pad.pressed, "pressed");
            Play.Near(pressedAt, pad.lastPressTime, 0f, "the press time");
            NativeFixtures.PlayFrames(2);
            Send(pad, GuiInputCode.Release, screen);
            Assert.IsFalse(pad.pressed, "released");
            Play.Seconds(0.3f);
            Assert.IsFalse(critter.reactor.grabbed || extra.reactor.grabbed, "nothing held still, nothing flung");

            string[] log = NativeFixtures.CaptureLog(() =>
            {
                critter.holdStill = true;
                extra.holdStill = true;
                NativeFixtures.PlayFrames(1);
            });
            Assert.IsTrue(critter.reactor.grabbed && extra.reactor.grabbed, "both flung after the release");
            Assert.AreEqual(GameNames.Labels.CritterFlung, critter.stateLabel);
            Assert.IsTrue(pad.touched, "touched");
            Assert.AreEqual(2, Play.Count(log, "CritterGrab: flung toward " + point), string.Join("\n", log));
            Play.Seconds(0.3f);
            Send(pad, GuiInputCode.Release, screen);
            Assert.IsFalse(critter.reactor.grabbed || extra.reactor.grabbed, "a release lets every critter in play go");

            // Past pressDuration a critter holding still stays where it is.
            critter.holdStill = extra.holdStill = false;
            critter.reactor.grabbed = extra.reactor.grabbed = false;
            while (Time.time < pressedAt + pad.pressDuration + 0.1f)
                NativeFixtures.PlayFrames(1);
            critter.holdStill = true;
            NativeFixtures.PlayFrames(3);
            Assert.IsFalse(critter.reactor.grabbed, "not flung after the press ended");
            Done(critter, extra);
            Play.Progress.counter1 = 1;
        }

        [Test]
        public static void APressThatFindsNoCritterHoldingStillLogsAndOneOutOfPlayIsIgnored()
        {
            CritterController critter = InPlay();
            TouchPad pad = Pad();
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                Send(pad, GuiInputCode.Press, new Vector3(50f, 50f, 0f));
                Play.Seconds(pad.pressDuration + 0.2f);
            });
            Assert.AreEqual(1, Play.Count(log, "TouchPad: the press touched no critter"), string.Join("\n", log));
            Send(pad, GuiInputCode.Release, Vector3.zero);

            Play.Manager.playing = false;
            float last = pad.lastPressTime;
            Play.Seconds(0.1f);
            Send(pad, GuiInputCode.Press, new Vector3(50f, 50f, 0f));
            Assert.IsFalse(pad.pressed, "no game, no press");
            Play.Near(last, pad.lastPressTime, 0f, "the press time kept");
            Done(critter);
        }

        [Test]
        public static void RotateBetweenTurnsAnObjectFromOneRotationToTheOtherOverTheDuration()
        {
            Play.Ready();
            TouchPad pad = Pad();
            GameObject turned = new GameObject("Turned");
            Quaternion from = Quaternion.Euler(0f, 0f, 10f), to = Quaternion.Euler(0f, 0f, 90f);
            pad.RotateBetween(turned, from, to, 1f);
            Play.Seconds(0.5f);
            float z = turned.transform.localEulerAngles.z;
            Assert.IsTrue(z > 40f && z < 60f, "half way: " + z);
            Play.Seconds(0.6f);
            Play.Near(90f, turned.transform.localEulerAngles.z, 1e-3f, "at the end");
            OrrexEngine.Object.Destroy(turned);
        }

        static Collider Toucher(string name, string tag)
        {
            GameObject made = new GameObject(name);
            made.tag = tag;
            made.transform.position = new Vector3(5f, 6f, 0f);
            return made.AddComponent<BoxCollider>();
        }

        [Test]
        public static void TheTriggerWatchAnswersEachTagAsTheCritterStands()
        {
            CritterController critter = InPlay();
            CritterTriggerWatch watch = critter.GetComponent<CritterTriggerWatch>();
            Assert.IsTrue(watch != null && watch.critter == critter, "the critter's own watch");
            Collider stop = Toucher("Stop", GameNames.Tags.CritterStop);
            Collider nudge = Toucher("Nudge", GameNames.Tags.CritterNudge);
            Collider brush = Toucher("Brush", GameNames.Tags.CritterBrush);
            Collider quietA = Toucher(GameNames.Objects.QuietBrushA, GameNames.Tags.CritterBrush);
            Collider quietB = Toucher(GameNames.Objects.QuietBrushB, GameNames.Tags.CritterBrush);

            // A stop during a game: physics off, no roaming, a fresh act.
            critter.stateLabel = "";
            watch.OnTrigger(stop);
            Assert.IsFalse(critter.roaming || critter.falling, "stopped");
            Assert.IsTrue(critter.stateLabel != "", "acting afresh");
            Done(critter);
            critter = InPlay();
            Play.Manager.playing = false;
            watch.OnTrigger(stop);
            Assert.IsTrue(critter.roaming, "a stop out of a game does nothing");

            // A nudge: roaming within 1 to 4 s when not roaming, a dodge when roaming.
            Play.Manager.playing = true;
            critter.roaming = false;
            watch.OnTrigger(nudge);
            Play.Seconds(0.9f);
            Assert.IsFalse(critter.roaming, "not before a second");
            Play.Seconds(3.2f);
            Assert.IsTrue(critter.roaming, "roaming within four seconds");
            watch.OnTrigger(nudge);
            Assert.IsTrue(critter.dodging, "touched while roaming");
            Done(critter);
            critter = InPlay();
            critter.dodging = true;
            critter.roaming = false;
            watch.OnTrigger(nudge);
            Play.Seconds(4.1f);
            Assert.IsFalse(critter.roaming, "a dodging critter ignores a nudge");
            critter.dodging = false;

            // A brush rustles only a falling critter, and not from the quiet two.
            var cases = new[] { new { by = brush, falling = true, rustles = true },
                                new { by = brush, falling = false, rustles = false },
                                new { by = quietA, falling = true, rustles = false },
                                new { by = quietB, falling = true, rustles = false },
                                new { by = nudge, falling = true, rustles = false } };
            foreach (var c in cases)
            {
                critter.rustle.Stop();
                critter.falling = c.falling;
                critter.roaming = false;
                watch.OnTrigger(c.by);
                Assert.AreEqual(c.rustles, critter.rustle.isPlaying, c.by.name + (c.falling ? " falling" : " standing"));
            }
            critter.falling = false;
            Play.Seconds(4.1f);
            Assert.IsFalse(critter.roaming, "a nudge while falling sends no roaming");
            foreach (Collider made in new[] { stop, nudge, brush, quietA, quietB })
                OrrexEngine.Object.Destroy(made.gameObject);
            Done(critter);
        }
    }
}
