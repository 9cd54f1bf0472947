using System;
using OrrexEngine;
using OrrexTesting;
using Random = OrrexEngine.Random;

namespace GamePlayTests
{
    // The PlayChecks scene's creature, its hit reaction and the react
    // trigger, in games of their own (the creature option on).
    public class CreatureTests
    {
        static CreatureController Creature
        {
            get { return Play.Find<CreatureController>("Creature"); }
        }

        // A game with the creature on the screen, its activities stopped.
        static CreatureController InGame()
        {
            PlayManager manager = Play.Ready();
            Play.Progress.option1 = true;
            Play.Progress.counter5 = 3;
            Play.Progress.counter2 = 60;
            manager.Begin();
            CreatureController creature = Creature;
            creature.creatureEnabled = true;
            Halt(creature);
            return creature;
        }

        static void Halt(CreatureController creature)
        {
            creature.StopEverything();
            creature.hitCompanion.StopAllCoroutines();
            creature.hitCompanion.busy = false;
            creature.overlaySwitch.enabled = false;
            creature.clipLock = false;
            creature.runAway = false;
            creature.present = true;
            creature.speedMode = 2;
        }

        static void Done(CreatureController creature)
        {
            Halt(creature);
            Play.EndGame();
        }

        [Test]
        public static void SetUpTakesThePresetAndTheWallRowOfTheScreenKind()
        {
            CreatureController creature = InGame();
            DeviceProfile profile = creature.deviceProfile;
            int kindWas = profile.screenKind;
            bool smallWas = profile.smallScreen;
            // kind, small screen, preset, top y, bottom y, right x, left x, logged
            object[][] cases = {
                new object[] { 1, false, 1f, 11.56f, 1.73f, 3.53f, -2.6f, false },
                new object[] { 2, false, 1.13f, 11.6429f, 1.63328f, 4.01757f, -3.09602f, false },
                new object[] { 0, false, 0.5f, 11.6914f, 1.56092f, 4.50593f, -3.59631f, false },
                new object[] { 0, true, 0.67f, 11.6914f, 1.56092f, 4.50593f, -3.59631f, false },
                new object[] { 7, false, 1f, 11.2377f, 1.91378f, 3.1449f, -2.28569f, true } };
            foreach (object[] c in cases)
            {
                profile.screenKind = (int)c[0];
                profile.smallScreen = (bool)c[1];
                string what = "kind " + c[0] + (profile.smallScreen ? " small" : "");
                string[] logged = NativeFixtures.CaptureLog(() => { creature.ApplySizePreset(); creature.PlaceWalls(); });
                float preset = (float)c[2];
                Play.Near(new Vector3(preset, preset, preset), creature.currentSize, 1e-5f, what + ": preset");
                Play.Near(creature.currentSize, creature.bodyVisual.transform.localScale, 1e-5f, what + ": body");
                Play.Near(creature.currentSize, creature.secondVisual.transform.localScale, 1e-5f, what + ": second visual");
                Play.Near(new Vector3(0.438431f, (float)c[3], -0.124224f), creature.topWall.transform.localPosition, 1e-4f, what + ": top");
                Play.Near(new Vector3(0.438431f, (float)c[4], -0.124224f), creature.bottomWall.transform.localPosition, 1e-4f, what + ": bottom");
                Play.Near(new Vector3((float)c[5], 6.55f, -0.124224f), creature.rightWall.transform.localPosition, 1e-4f, what + ": right");
                Play.Near(new Vector3((float)c[6], 6.55065f, -0.124224f), creature.leftWall.transform.localPosition, 1e-4f, what + ": left");
                Play.Near(new Vector3(0.438431f, 6.55065f, -1.9622f), creature.backWall.transform.localPosition, 1e-4f, what + ": back");
                Play.Near(new Vector3(0.438431f, 6.55065f, 1.25f), creature.frontWall.transform.localPosition, 1e-4f, what + ": front");
                Assert.AreEqual((bool)c[7] ? 2 : 0, Play.Count(logged, "screen kind 7"), what + ": the logs");
            }

            // A second set-up changes nothing.
            Vector3 size = creature.currentSize;
            creature.SetUp();
            Play.Near(size, creature.currentSize, 0f, "SetUp runs once");

            profile.screenKind = kindWas;
            profile.smallScreen = smallWas;
            creature.ApplySizePreset();
            creature.PlaceWalls();
            Done(creature);
        }

        [Test]
        public static void ASizeIndexOutsideTheTableUsesThree()
        {
            CreatureController creature = InGame();
            int[] indices = { 0, 6, 9, -1 };
            float[] factors = { creature.sizeTable[0], creature.sizeTable[6], creature.sizeTable[3], creature.sizeTable[3] };
            for (int i = 0; i < indices.Length; ++i)
            {
                Play.Progress.counter5 = indices[i];
                string[] logged = NativeFixtures.CaptureLog(() => creature.ApplySize());
                Vector3 want = creature.currentSize * factors[i];
                Play.Near(want, creature.bodyVisual.transform.localScale, 1e-5f, "size index " + indices[i]);
                Assert.AreEqual(indices[i] >= 0 && indices[i] <= 6 ? 0 : 1, Play.Count(logged, "no size index"), "log for " + indices[i]);
            }
            Assert.IsTrue(creature.sizeTable[0] != creature.sizeTable[3], "the table's entries differ");
            Play.Progress.counter5 = 3;
            Done(creature);
        }

        [Test]
        public static void AppearUnderTheOverlayNeitherPlacesNorWakes()
        {
            CreatureController creature = InGame();
            creature.overlaySwitch.enabled = true;
            Vector3 at = new Vector3(5f, 7f, creature.planeDepth);
            creature.transform.position = at;
            creature.collider.enabled = false;
            creature.present = false;
            creature.awake = false;
            creature.Appear();
            Assert.IsTrue(creature.present, "present");
            Assert.IsTrue(creature.collider.enabled, "the collider on");
            Assert.IsTrue(creature.rigidbody.isKinematic, "kinematic");
            Play.Seconds(1.5f);
            Play.Near(at, creature.transform.position, 1e-4f, "not moved");
            Assert.IsFalse(creature.awake, "not woken");

            creature.overlaySwitch.enabled = false;
            for (int i = 0; i < 8; ++i)
            {
                creature.StopEverything();
                creature.Appear();
                Vector3 p = creature.transform.position;
                bool onA = OnDiagonal(creature.topLeft, creature.bottomRight, p);
                bool onB = OnDiagonal(creature.topRight, creature.bottomLeft, p);
                Assert.IsTrue(onA || onB, "on a diagonal, a quarter to three quarters along: " + p);
                Play.Near(creature.planeDepth, p.z, 1e-4f, "at the plane depth");
            }
            Assert.IsFalse(creature.awake, "not woken at once");
            Play.Until(() => creature.awake, 1.2f, "woken");
            Assert.IsTrue(creature.bodyVisual.active && creature.secondVisual.active, "shown");
            Done(creature);
        }

        static bool OnDiagonal(Vector3 a, Vector3 b, Vector3 p)
        {
            float tx = Math.Abs(p.x - a.x) / Math.Abs(b.x - a.x);
            float ty = Math.Abs(p.y - a.y) / Math.Abs(b.y - a.y);
            bool toward = Math.Sign(p.x - a.x) == Math.Sign(b.x - a.x) && Math.Sign(p.y - a.y) == Math.Sign(b.y - a.y);
            return toward && Math.Abs(tx - ty) < 1e-3f && tx >= 0.25f - 1e-4f && tx <= 0.75f + 1e-4f;
        }

        [Test]
        public static void AnIdleNeverPlaysThePreviousIdleClip()
        {
            CreatureController creature = InGame();
            // The draw after the wiggle's: a repeat becomes the next, 5 wraps to 1.
            int[] repeats = { 5, 3 };
            int[] becomes = { 1, 4 };
            for (int i = 0; i < repeats.Length; ++i)
            {
                int want = repeats[i];
                Random.seed = Play.SeedFor(() =>
                {
                    // The wiggle's three draws come first when it starts.
                    if (Random.Range(1, 101) < 86)
                    {
                        Random.Range(0f, 1f);
                        Random.Range(0f, 1f);
                        Random.Range(0f, 1f);
                    }
                    return Random.Range(1, 6);
                }, want);
                creature.lastIdleChoice = want;
                creature.Idle();
                Assert.AreEqual(becomes[i], creature.lastIdleChoice, "after " + want);
                Assert.IsTrue(creature.creatureAnimation.IsPlaying(CreatureController.IdleClips[becomes[i] - 1]),
                              "idle clip " + becomes[i] + " plays");
            }
            int last = creature.lastIdleChoice;
            for (int i = 0; i < 200; ++i)
            {
                creature.Idle();
                Assert.IsTrue(creature.lastIdleChoice != last && creature.lastIdleChoice >= 1 && creature.lastIdleChoice <= 5,
                              "idle " + creature.lastIdleChoice + " after " + last);
                last = creature.lastIdleChoice;
            }
            Done(creature);
        }

        [Test]
        public static void TriggersAndPokesNeedTheirTagAGameAndNoClipLock()
        {
            CreatureController creature = InGame();
            Collider other = Play.Critter.mainCollider;
            Collider trigger = GameObject.Find("CreatureReactTrigger").collider;
            CreatureReactTrigger poke = trigger.GetComponent<CreatureReactTrigger>();

            creature.stateText = GameNames.Labels.CreatureDash;
            creature.OnTrigger(other);
            Assert.AreEqual(GameNames.Labels.CreatureDash, creature.stateText, "another tag is ignored");
            creature.OnTrigger(trigger);
            Assert.AreEqual(GameNames.Labels.CreaturePivotTurn, creature.stateText, "a dash turns on the trigger");
            Halt(creature);
            creature.hitCompanion.busy = true;
            creature.stateText = GameNames.Labels.CreatureDash;
            creature.OnTrigger(trigger);
            Assert.AreEqual(GameNames.Labels.CreatureDash, creature.stateText, "not while knocked down");
            Halt(creature);

            creature.awake = false;
            creature.clipLock = true;
            poke.Poke();
            Assert.IsFalse(creature.awake, "no React under the clip lock");
            creature.PlayClip(GameNames.Clips.CreatureRun, 1f, false);
            Assert.IsFalse(creature.clipLock, "a clip clears the lock");
            poke.Poke();
            Assert.IsTrue(creature.awake, "React");
            Halt(creature);

            Play.EndGame();
            creature.present = true;
            creature.awake = false;
            poke.Poke();
            Assert.IsFalse(creature.awake, "no React while no game runs");
            creature.React();
            Assert.IsFalse(creature.awake, "React itself needs a game");
            Done(creature);
        }

        [Test]
        public static void SoundCuesPickTheirClipsAndVolumes()
        {
            CreatureController creature = InGame();
            AudioClip[] clips = { null, creature.clip1, creature.clip2, creature.clip3, creature.clip4, creature.clip5,
                                  creature.clip6, creature.clip7, creature.clip8, creature.clip9, creature.clip10,
                                  creature.clip11 };
            for (int i = 1; i < clips.Length; ++i)
            {
                Assert.IsTrue(clips[i] != null, "clip " + i);
                for (int j = 1; j < i; ++j)
                    Assert.IsTrue(clips[i] != clips[j], "clips " + j + " and " + i + " differ");
            }
            // cue, r, clip
            object[][] cases = {
                new object[] { GameNames.Labels.CueWalk, 1, 1 }, new object[] { GameNames.Labels.CueWalk, 59, 1 },
                new object[] { GameNames.Labels.CueWalk, 60, 2 }, new object[] { GameNames.Labels.CueWalk, 80, 2 },
                new object[] { GameNames.Labels.CueWalk, 81, 3 }, new object[] { GameNames.Labels.CueWalk, 100, 3 },
                new object[] { GameNames.Labels.CueRun, 24, 4 }, new object[] { GameNames.Labels.CueRun, 25, 5 },
                new object[] { GameNames.Labels.CueRun, 50, 5 }, new object[] { GameNames.Labels.CueRun, 51, 1 },
                new object[] { GameNames.Labels.CueRun, 64, 1 }, new object[] { GameNames.Labels.CueRun, 65, 2 },
                new object[] { GameNames.Labels.CueRun, 81, 3 },
                new object[] { GameNames.Labels.CueAlarm, 24, 6 }, new object[] { GameNames.Labels.CueAlarm, 25, 7 },
                new object[] { GameNames.Labels.CueAlarm, 51, 8 }, new object[] { GameNames.Labels.CueAlarm, 65, 9 },
                new object[] { GameNames.Labels.CueAlarm, 81, 10 }, new object[] { GameNames.Labels.CueAlarm, 95, 10 },
                new object[] { GameNames.Labels.CueAlarm, 96, 11 },
                new object[] { GameNames.Labels.CueHit, 50, 7 }, new object[] { GameNames.Labels.CueHit, 64, 8 },
                new object[] { GameNames.Labels.CueHit, 80, 9 }, new object[] { GameNames.Labels.CueHit, 100, 11 } };
            foreach (object[] c in cases)
            {
                AudioClip got = creature.CueClip((string)c[0], (int)c[1]);
                Assert.IsTrue(got == clips[(int)c[2]], c[0] + " at " + c[1] + ": clip " + c[2] + " expected, got " +
                              (got != null ? got.name : "none"));
            }
            string[] logged = NativeFixtures.CaptureLog(() => Assert.IsTrue(creature.CueClip("purr", 50) == creature.clip1, "clip 1"));
            Assert.AreEqual(1, Play.Count(logged, "no sound cue purr"), "an unknown cue is logged");

            creature.awake = true;
            creature.speedMode = 3;
            creature.PlaySoundCue(GameNames.Labels.CueWalk);
            Play.Near(0.45f, creature.voice.volume, 1e-5f, "fast");
            Assert.IsTrue(creature.voice.isPlaying, "the cue plays");
            creature.speedMode = 1;
            creature.PlaySoundCue(GameNames.Labels.CueAlarm);
            Play.Near(0.25f, creature.voice.volume, 1e-5f, "slow");
            creature.PlaySoundCue(GameNames.Labels.CueQuiet);
            Assert.IsFalse(creature.voice.isPlaying, "the quiet cue stops it");

            // The walk cue plays again when its clip ends; the alarm does not.
            creature.StopAllCoroutines();
            creature.PlaySoundCue(GameNames.Labels.CueAlarm);
            AudioClip alarm = creature.lastCueClip;
            creature.lastCueClip = null;
            Play.Seconds(alarm.length + 0.2f);
            Assert.IsTrue(creature.lastCueClip == null, "the alarm does not repeat");
            creature.PlaySoundCue(GameNames.Labels.CueWalk);
            AudioClip walk = creature.lastCueClip;
            creature.lastCueClip = null;
            Play.Seconds(walk.length * 0.5f);
            Assert.IsTrue(creature.lastCueClip == null, "not before the clip's end");
            Play.Seconds(walk.length * 0.5f + 0.1f);
            Assert.IsTrue(creature.lastCueClip != null, "again at the clip's end");

            creature.StopAllCoroutines();
            creature.awake = false;
            creature.lastCueClip = null;
            creature.PlaySoundCue(GameNames.Labels.CueWalk);
            Assert.IsTrue(creature.lastCueClip == null, "silent while not awake");
            Done(creature);
            creature.awake = true;
            creature.voice.Play();
            creature.PlaySoundCue(GameNames.Labels.CueWalk);
            Assert.IsTrue(creature.lastCueClip == null && !creature.voice.isPlaying, "stopped while no game runs");
            creature.awake = false;
        }

        [Test]
        public static void TurnsExploresAndCornerDashes()
        {
            CreatureController creature = InGame();
            string[] logged = NativeFixtures.CaptureLog(() =>
            {
                creature.StartFaceToward(creature.centre, 0f, false);
                Play.Seconds(0.3f);
            });
            Assert.AreEqual(1, Play.Count(logged, "a turn speed of 0, 1610 used"), "speed 0 turns at 1610");

            // Segments: draws 1 and 2 give as many, 3 to 5 a factor of distance / 3 whole.
            Assert.AreEqual(1, CreatureController.SegmentCount(1, 3, 0.5f));
            Assert.AreEqual(2, CreatureController.SegmentCount(2, 3, 0.5f));
            Assert.AreEqual(0, CreatureController.SegmentCount(4, 3, 2.99f), "under 3 units: no segment");
            Assert.AreEqual(6, CreatureController.SegmentCount(3, 2, 9.5f));

            // A creature in the top-right corner turns to the bottom left first.
            Halt(creature);
            creature.speedMode = 1;
            creature.transform.position = new Vector3(creature.topRight.x - 1f, creature.topRight.y - 1f, creature.planeDepth);
            creature.dashDirection = "";
            creature.stateText = "";
            creature.Dash();
            Assert.AreEqual(GameNames.Labels.CreatureToBottomLeft, creature.dashDirection, "toward the opposite corner");
            Play.Seconds(0.3f);
            Assert.AreEqual("", creature.stateText, "not circling yet");
            Play.Until(() => creature.stateText == GameNames.Labels.CreatureDash, 0.2f, "then circles");
            Assert.IsTrue(creature.transform.parent == creature.pivot.transform, "around the pivot");
            Halt(creature);
            Assert.IsTrue(creature.transform.parent == creature.homeParent.transform, "home again when stopped");
            Play.Near(Vector3.zero, creature.pivot.transform.localPosition, 0f, "the pivot at local zero");

            Vector3 target;
            creature.transform.position = new Vector3(creature.bottomLeft.x + 1f, creature.centre.y, creature.planeDepth);
            Assert.AreEqual(4, creature.EdgeRow(creature.transform.position, out target), "the left edge");
            Play.Near(creature.rightCentre, target, 0f, "toward the right centre");
            creature.transform.position = new Vector3(creature.centre.x, creature.centre.y, creature.planeDepth);
            Assert.AreEqual(-1, creature.EdgeRow(creature.transform.position, out target), "the middle: no edge");
            Done(creature);
        }

        [Test]
        public static void HitsFleeOrKnockDown()
        {
            CreatureController creature = InGame();
            CreatureHitReaction hit = creature.hitCompanion;
            ShakeDetector shake = Play.Manager.shakeDetector;
            shake.StopDetection();

            hit.busy = true;
            hit.OnHit();
            Assert.AreEqual(2, creature.speedMode, "ignored while knocked down");
            Halt(creature);

            creature.runAway = true;
            hit.OnHit();
            Assert.IsTrue(creature.speedMode == 2 && !hit.busy, "ignored once running away");
            Halt(creature);

            Assert.IsTrue(shake.flat, "flat");
            for (int i = 0; i < 3; ++i)
            {
                Halt(creature);
                Random.seed = Play.SeedFor(() => Random.Range(1, 101) < 34 ? 0 : 1, 1);
                hit.OnHit();
                Assert.IsTrue(creature.speedMode == 3 && !hit.busy, "the flat device flees");
            }

            shake.flat = false;
            Halt(creature);
            Random.seed = Play.SeedFor(() => Random.Range(1, 101) < 34 ? 1 : 0, 1);
            hit.OnHit();
            Assert.IsTrue(creature.speedMode == 3 && !hit.busy, "below 34: flee");

            Halt(creature);
            shake.tilt = new Vector3(1f, 0f, 0f);
            creature.rigidbody.velocity = Vector3.zero;
            Random.seed = Play.SeedFor(() => Random.Range(1, 101) < 34 ? 1 : 0, 0);
            string[] logged = NativeFixtures.CaptureLog(() => hit.OnHit());
            Assert.AreEqual(1, Play.Count(logged, "knocked down"), "34 and above: knocked down");
            float started = Time.time;
            Assert.IsTrue(hit.busy && !creature.rigidbody.isKinematic, "busy, physics moves it");
            Assert.AreEqual(2, creature.speedMode, "no flee yet");
            Play.Seconds(0.3f);
            Assert.IsTrue(creature.rigidbody.velocity.x > 0f && Math.Abs(creature.rigidbody.velocity.y) < 1e-4f,
                          "pushed along the tilt: " + creature.rigidbody.velocity);
            creature.awake = false;
            Play.Until(() => !hit.busy, 2.6f, "up again");
            float down = Time.time - started;
            Assert.IsTrue(down >= 0.5f - 0.04f && down <= 2.5f + 0.07f, "down for 0.5 to 2.5 s: " + down);
            Assert.IsTrue(creature.rigidbody.isKinematic, "kinematic again");
            Assert.IsTrue(creature.speedMode == 3 && creature.awake, "then flees and reacts");
            Done(creature);
        }

        [Test]
        public static void InAGameTheActivitiesChainOnThroughReact()
        {
            PlayManager manager = Play.Ready();
            Play.Progress.option1 = true;
            Play.Progress.counter2 = 60;
            manager.Begin();
            CreatureController creature = Creature;
            CreatureReactTrigger poke = GameObject.Find("CreatureReactTrigger").GetComponent<CreatureReactTrigger>();
            var seen = new System.Collections.Generic.HashSet<string>();
            // The activities are drawn at random: play until both were seen,
            // at most 90 s (a busy machine's longer frames make fewer draws).
            float end = Time.time + 90f;
            float nextPoke = Time.time + 2f;
            while (Time.time < end && !(seen.Contains(GameNames.Labels.CreatureDash) && seen.Contains(GameNames.Labels.CreatureTwitch)))
            {
                NativeFixtures.PlayFrames(1);
                seen.Add(creature.stateText);
                // An idle ends only with a touch: the player taps now and then.
                if (Time.time >= nextPoke)
                {
                    poke.Poke();
                    nextPoke += 2f;
                }
            }
            Assert.IsTrue(creature.present, "still out");
            Assert.IsTrue(seen.Contains(GameNames.Labels.CreatureDash), "dashes: " + string.Join(", ", new System.Collections.Generic.List<string>(seen).ToArray()));
            Assert.IsTrue(seen.Contains(GameNames.Labels.CreatureTwitch), "twitches: " + string.Join(", ", new System.Collections.Generic.List<string>(seen).ToArray()));
            Vector3 p = creature.transform.position;
            Assert.IsTrue(p.x >= manager.left.x && p.x <= manager.right.x && p.y >= manager.bottom.y && p.y <= manager.top.y,
                          "on the screen: " + p);
            Done(creature);
        }

        [Test]
        public static void AnArmedJoltSkipsAMissingCritterAndStopsAtTheList()
        {
            CreatureController creature = InGame();
            PlayManager manager = Play.Manager;
            ShakeDetector shake = manager.shakeDetector;
            CritterController critter = Play.Critter;
            critter.roaming = true;
            critter.transform.position = new Vector3(20f, 30f, 0f);
            critter.gameObject.layer = 0;
            manager.allCritters = new CritterController[] { null, critter };
            Play.Progress.counter1 = 3;
            shake.armed = true;
            string[] logged = NativeFixtures.CaptureLog(() => shake.Jolt());
            Assert.AreEqual(1, Play.Count(logged, "3 critters counted, 2 in the list"), "a count past the list is refused");
            Assert.AreEqual(1, Play.Count(logged, "critter 0 is missing"), "the missing one logged");
            Assert.AreEqual(GameNames.Layers.Critters, critter.gameObject.layer, "the other on layer 9");
            Assert.IsTrue(critter.falling, "and knocked off");
            Assert.IsTrue(creature.hitCompanion.busy, "the creature knocked down");
            Play.Progress.counter1 = 1;
            critter.Reset();
            Done(creature);
        }

        [Test]
        public static void RunningAwayLeavesOnceAndDisappears()
        {
            CreatureController creature = InGame();
            creature.transform.position = creature.centre;
            creature.RunAway();
            Assert.IsTrue(creature.runAway && !creature.present, "leaving");
            Assert.AreEqual(GameNames.Labels.CreatureRunAway, creature.stateText);
            Assert.IsFalse(creature.collider.enabled, "the collider off");
            Assert.IsTrue(creature.voice.clip == creature.clip3, "the run-away sound");
            string[] logged = NativeFixtures.CaptureLog(() => creature.RunAway());
            Assert.AreEqual(0, logged.Length, "a second RunAway does nothing");
            Play.Until(() => !creature.runAway, 25f, "gone");
            Assert.IsFalse(creature.bodyVisual.active, "hidden");
            float far = Vector3.Distance(creature.transform.position, creature.centre);
            Assert.IsTrue(far > 100f, "off the screen: " + far);
            Done(creature);
        }
    }
}
