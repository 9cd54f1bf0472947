using System;
using OrrexEngine;
using OrrexTesting;
using OrrexTweens;
using Object = OrrexEngine.Object;

namespace TweenTests
{
    // How a run moves its target over game time: modes, easings, delays,
    // endless cycles, numeric turns, tints, pauses and level loads.
    public class TweenRunTests
    {
        [Test]
        public static void AMoveStepsFromTheNextFrameAndEndsExactlyOnItsTargetOnce()
        {
            using (Stage stage = new Stage())
            {
                GameObject mover = stage.Make("Mover");
                Calls calls = new Calls();
                TweenHandle handle = Tween.Move(mover, TweenMode.To, new Vector3(1f, 0f, 0f), Ease.Linear, 1f,
                                                0f, calls.OnStart, calls.OnEnd);
                Assert.IsTrue(handle.running, "running from the call");
                Assert.AreEqual(0f, mover.transform.localPosition.x, "nothing moves on the call");
                Stage.Play(0.5f);
                Stage.Near(0.5f, mover.transform.localPosition.x, Stage.Step, "halfway at 0.5 s");
                Assert.AreEqual(1, calls.starts, "started once");
                Assert.AreEqual(0, calls.ends, "not ended at 0.5 s");
                Stage.Play(0.5f);
                NativeFixtures.PlayFrames(3);
                Assert.AreEqual(new Vector3(1f, 0f, 0f), mover.transform.localPosition, "exactly on the target");
                Assert.AreEqual(1f, mover.transform.localPosition.x, "x exactly 1");
                Assert.AreEqual(1, calls.ends, "ended once");
                Assert.IsFalse(handle.running, "not running after the end");
            }
        }

        struct ModeCase
        {
            public string name;
            public Func<GameObject, TweenHandle> start;
            public Func<Transform, Vector3> read;
            public Vector3 end;
        }

        [Test]
        public static void ByModeAddsToTheStartAndToModeReachesTheValueForEveryKind()
        {
            Vector3 up2 = new Vector3(0f, 2f, 0f);
            ModeCase[] cases = {
                new ModeCase { name = "move by", end = new Vector3(0f, 3f, 0f),
                    start = o => Tween.Move(o, TweenMode.By, up2, Ease.QuadOut, 0.5f), read = t => t.localPosition },
                new ModeCase { name = "move to", end = up2,
                    start = o => Tween.Move(o, TweenMode.To, up2, Ease.SineOut, 0.5f), read = t => t.localPosition },
                new ModeCase { name = "scale by", end = new Vector3(1f, 3f, 1f),
                    start = o => Tween.Scale(o, TweenMode.By, up2, Ease.Linear, 0.5f), read = t => t.localScale },
                new ModeCase { name = "scale to", end = new Vector3(2f, 2f, 2f),
                    start = o => Tween.Scale(o, TweenMode.To, new Vector3(2f, 2f, 2f), Ease.QuartOut, 0.5f),
                    read = t => t.localScale },
                new ModeCase { name = "turn by", end = new Vector3(0f, 0f, 30f),
                    start = o => Tween.Rotate(o, TweenMode.By, new Vector3(0f, 0f, 20f), Ease.SineIn, 0.5f),
                    read = t => t.localEulerAngles },
                new ModeCase { name = "turn to", end = new Vector3(0f, 90f, 0f),
                    start = o => Tween.Rotate(o, TweenMode.To, new Vector3(0f, 90f, 0f), Ease.SineInOut, 0.5f),
                    read = t => t.localEulerAngles },
            };
            using (Stage stage = new Stage())
            {
                GameObject[] targets = new GameObject[cases.Length];
                for (int i = 0; i < cases.Length; ++i)
                {
                    targets[i] = stage.Make(cases[i].name, new Vector3(0f, 1f, 0f));
                    targets[i].transform.localEulerAngles = new Vector3(0f, 0f, 10f);
                    cases[i].start(targets[i]);
                }
                Stage.Play(0.6f);
                for (int i = 0; i < cases.Length; ++i)
                    Stage.Near(cases[i].end, cases[i].read(targets[i].transform), 1e-4f, cases[i].name);
            }
        }

        [Test]
        public static void EachEasingIsItsStandardCurveAtHalfTime()
        {
            Ease[] eases = { Ease.Linear, Ease.QuadOut, Ease.SineIn, Ease.SineOut, Ease.SineInOut, Ease.QuartOut };
            float[] halfway = { 0.5f, 0.75f, 0.2929f, 0.7071f, 0.5f, 0.9375f };
            using (Stage stage = new Stage())
            {
                GameObject[] movers = new GameObject[eases.Length];
                for (int i = 0; i < eases.Length; ++i)
                {
                    movers[i] = stage.Make(eases[i].ToString());
                    Tween.Move(movers[i], TweenMode.To, new Vector3(1f, 0f, 0f), eases[i], 1f);
                }
                Stage.Play(0.5f);
                for (int i = 0; i < eases.Length; ++i)
                    Stage.Near(halfway[i], movers[i].transform.localPosition.x, 1e-3f, eases[i].ToString());
                Stage.Play(0.6f);
                for (int i = 0; i < eases.Length; ++i)
                    Assert.AreEqual(1f, movers[i].transform.localPosition.x, eases[i] + " at the end");
            }
        }

        [Test]
        public static void ADelayHoldsTheRunAndItsStartValueIsTakenWhenTheDelayEnds()
        {
            using (Stage stage = new Stage())
            {
                GameObject mover = stage.Make("Delayed");
                Calls calls = new Calls();
                int called = Time.frameCount;
                TweenHandle handle = Tween.Move(mover, TweenMode.By, new Vector3(1f, 0f, 0f), Ease.Linear, 1f,
                                                0.5f, calls.OnStart, calls.OnEnd);
                Stage.Play(0.25f);
                Assert.AreEqual(0f, mover.transform.localPosition.x, "held during the delay");
                // Moved by hand during the delay: the run starts from here.
                mover.transform.localPosition = new Vector3(5f, 0f, 0f);
                NativeFixtures.PlayFrames(6);
                Assert.AreEqual(5f, mover.transform.localPosition.x, "still held at 14 frames");
                Assert.AreEqual(0, calls.starts, "no start before the delay ends");
                Assert.IsTrue(handle.running, "running during the delay");
                NativeFixtures.PlayFrames(2);
                Assert.AreEqual(1, calls.starts, "started when the delay ended");
                Assert.IsTrue(calls.startFrame - called >= 15 && calls.startFrame - called <= 16,
                              "after 0.5 s: " + (calls.startFrame - called) + " frames");
                Stage.Play(1f);
                Assert.AreEqual(6f, mover.transform.localPosition.x, "by-mode from the value at the start");
                Assert.AreEqual(1, calls.ends, "ended once");
                Assert.AreEqual(1, calls.starts, "started once");
            }
        }

        [Test]
        public static void EndlessRunsRepeatTheirCyclesAndNeverEnd()
        {
            using (Stage stage = new Stage())
            {
                GameObject rocker = stage.Make("Rocker");
                GameObject climber = stage.Make("Climber", new Vector3(0f, 1f, 0f));
                GameObject restarter = stage.Make("Restarter");
                Calls calls = new Calls();
                TweenHandle rock = Tween.Move(rocker, TweenMode.By, new Vector3(1f, 0f, 0f), Ease.Linear, -1f,
                                              0f, null, calls.OnEnd);
                rock.pingPong = true;
                TweenHandle climb = Tween.Move(climber, TweenMode.By, new Vector3(0f, 2f, 0f), Ease.Linear, -1f,
                                               0f, null, calls.OnEnd);
                TweenHandle restart = Tween.Move(restarter, TweenMode.To, new Vector3(1f, 0f, 0f), Ease.Linear, -1f,
                                                 0f, null, calls.OnEnd);
                Stage.Play(1f + 1f / 3f);
                Stage.Near(2f / 3f, rocker.transform.localPosition.x, Stage.Step, "on its way back at 1.33 s");
                Stage.Near(1f / 3f, restarter.transform.localPosition.x, Stage.Step, "to-mode from the start again");
                Stage.Play(1f / 6f);
                Stage.Near(0.5f, rocker.transform.localPosition.x, Stage.Step, "halfway back at 1.5 s");
                Stage.Play(0.5f);
                Stage.Near(0f, rocker.transform.localPosition.x, Stage.Step, "at the start at 2 s");
                float previous = climber.transform.localPosition.y;
                for (int frame = 0; frame < 30; ++frame)
                {
                    NativeFixtures.PlayFrames(1);
                    float y = climber.transform.localPosition.y;
                    Assert.IsTrue(y > previous, "climbs on at frame " + frame + ": " + y);
                    previous = y;
                }
                Stage.Near(7f, climber.transform.localPosition.y, 2f * Stage.Step, "three cycles of 2 at 3 s");
                Stage.Play(4f);
                Assert.IsTrue(rock.running && climb.running && restart.running, "still running at 7 s");
                Assert.AreEqual(0, calls.ends, "never ends");
                Stage.Near(15f, climber.transform.localPosition.y, 2f * Stage.Step, "seven cycles of 2 at 7 s");
                Assert.IsTrue(rocker.transform.localPosition.x >= -1e-4f && rocker.transform.localPosition.x <= 1.0001f,
                              "rocks between start and offset: " + rocker.transform.localPosition.x);
                rock.Stop();
                climb.Stop();
                restart.Stop();
            }
        }

        // Sum of the signed turns between angles a frame apart, each the
        // shortest way, since the getter wraps the angle.
        [Test]
        public static void ATurnByTwoFullTurnsTurnsTwiceAndEndsWhereItBegan()
        {
            using (Stage stage = new Stage())
            {
                GameObject spinner = stage.Make("Spinner");
                spinner.transform.localEulerAngles = new Vector3(0f, 30f, 0f);
                Calls calls = new Calls();
                Tween.Rotate(spinner, TweenMode.By, new Vector3(0f, 720f, 0f), Ease.Linear, 1f, 0f, null, calls.OnEnd);
                float turned = 0f;
                float last = spinner.transform.localEulerAngles.y;
                for (int frame = 0; frame < 32; ++frame)
                {
                    NativeFixtures.PlayFrames(1);
                    float now = spinner.transform.localEulerAngles.y;
                    float step = now - last;
                    if (step > 180f)
                        step -= 360f;
                    if (step < -180f)
                        step += 360f;
                    turned += step;
                    last = now;
                }
                Stage.Near(720f, turned, 0.01f, "turned in all");
                Stage.Near(30f, spinner.transform.localEulerAngles.y, 1e-3f, "ends where it began");
                Assert.AreEqual(1, calls.ends, "ended once");
            }
        }

        [Test]
        public static void ATintHoldsThroughItsDelayAndEndsOnItsColour()
        {
            Swatch marker = new Swatch { color = new Color(1f, 1f, 1f, 1f) };
            Calls calls = new Calls();
            TweenHandle handle = Tween.Tint(marker, TweenMode.To, new Color(1f, 1f, 1f, 0f), Ease.Linear, 8f, 3f,
                                            calls.OnStart, calls.OnEnd);
            NativeFixtures.PlayFrames(89);
            Assert.AreEqual(1f, marker.color.a, "opaque until 3 s");
            Assert.AreEqual(0, calls.starts, "not started before 3 s");
            Stage.Play(4f + 1f / 30f);
            Stage.Near(0.5f, marker.color.a, 1f / 240f + 1e-4f, "half faded at 7 s");
            Assert.AreEqual(1f, marker.color.r, "red kept");
            Stage.Play(4f);
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(new Color(1f, 1f, 1f, 0f), marker.color, "clear at 11 s");
            Assert.AreEqual(1, calls.starts, "started once");
            Assert.AreEqual(1, calls.ends, "ended once");
            Assert.IsFalse(handle.running, "ended");
        }

        [Test]
        public static void APausedGameHoldsItsTweens()
        {
            using (Stage stage = new Stage())
            {
                GameObject mover = stage.Make("Paused");
                float scale = Time.timeScale;
                TweenHandle handle = Tween.Move(mover, TweenMode.To, new Vector3(1f, 0f, 0f), Ease.Linear, 1f);
                Stage.Play(0.5f);
                float x = mover.transform.localPosition.x;
                try
                {
                    Time.timeScale = 0f;
                    Stage.Play(2f);
                    Assert.AreEqual(x, mover.transform.localPosition.x, "held while paused");
                    Assert.IsTrue(handle.running, "still running");
                }
                finally
                {
                    Time.timeScale = scale;
                }
                Stage.Play(0.6f);
                Assert.AreEqual(1f, mover.transform.localPosition.x, "goes on after the pause");
            }
        }

        [Test]
        public static void TweensStartedDuringAFrameTakeTheirFirstStepInTheNext()
        {
            using (Stage stage = new Stage())
            {
                // Without a driver, a behaviour added now updates before the
                // one its first tween makes.
                GameObject driver = GameObject.Find("TweenDriver");
                if (driver != null)
                    Object.DestroyImmediate(driver);
                StartsInUpdate starter = stage.Make("Starter").AddComponent<StartsInUpdate>();
                starter.targets = new GameObject[3];
                starter.startFrames = new int[3];
                for (int i = 0; i < 3; ++i)
                    starter.targets[i] = stage.Make("FromUpdate" + i);
                GameObject first = stage.Make("First");
                GameObject second = stage.Make("Second");
                TweenHandle followUp = null;
                Action startSecond = delegate {
                    followUp = Tween.Move(second, TweenMode.By, new Vector3(1f, 0f, 0f), Ease.Linear, 1f);
                };
                NativeFixtures.PlayFrames(1);
                Tween.Move(first, TweenMode.By, new Vector3(1f, 0f, 0f), Ease.Linear, 0.1f, 0f, null, startSecond);
                while (followUp == null)
                    NativeFixtures.PlayFrames(1);
                Assert.AreEqual(0f, second.transform.localPosition.x, "an end callback's tween waits for the next frame");
                NativeFixtures.PlayFrames(1);
                Stage.Near(Stage.Step, second.transform.localPosition.x, 1e-5f, "one step in the next frame");
                for (int i = 0; i < 3; ++i)
                {
                    Assert.IsTrue(starter.startFrames[i] > 0, "started from Update: " + i);
                    int frames = Time.frameCount - starter.startFrames[i];
                    Stage.Near(frames * Stage.Step, starter.targets[i].transform.localPosition.x, 1e-5f,
                               "one step a frame after the frame it was started in (" + frames + " frames): " + i);
                }
            }
        }

        [Test]
        public static void TheDriverIsKeptAcrossALevelLoadAndItsTweensGoOn()
        {
            using (Stage stage = new Stage())
            {
                GameObject kept = stage.Make("Kept");
                Object.DontDestroyOnLoad(kept);
                GameObject walker = GameObject.Find("Walker");
                Assert.IsTrue(walker != null, "the level's walker");
                Calls keptCalls = new Calls();
                Calls walkerCalls = new Calls();
                TweenHandle keptMove = Tween.Move(kept, TweenMode.By, new Vector3(10f, 0f, 0f), Ease.Linear, 2f,
                                                  0f, null, keptCalls.OnEnd);
                TweenHandle walk = Tween.Move(walker, TweenMode.By, new Vector3(10f, 0f, 0f), Ease.Linear, 2f,
                                              0f, null, walkerCalls.OnEnd);
                GameObject driver = GameObject.Find("TweenDriver");
                Assert.IsTrue(driver != null, "the driver");
                Stage.Play(0.5f);
                float before = kept.transform.localPosition.x;
                AsyncOperation load = Application.LoadLevelAsync(0);
                for (int frame = 0; frame < 100 && !load.isDone; ++frame)
                    NativeFixtures.PlayFrames(1);
                Assert.IsTrue(load.isDone, "the level loaded again");
                NativeFixtures.PlayFrames(2);
                Assert.IsTrue(GameObject.Find("TweenDriver") == driver, "the same driver after the load");
                Assert.IsTrue(GameObject.Find("Walker") != walker, "a new walker");
                Assert.IsTrue(kept.transform.localPosition.x > before, "the kept object moves on");
                Assert.IsTrue(keptMove.running, "its tween runs on");
                Assert.IsFalse(walk.running, "the walker's tween ended with it");
                Stage.Play(2f);
                Assert.AreEqual(10f, kept.transform.localPosition.x, "the kept tween ends on its target");
                Assert.AreEqual(1, keptCalls.ends, "and ends once");
                Assert.AreEqual(0, walkerCalls.ends, "no callback for the destroyed walker");
            }
        }
    }
}
