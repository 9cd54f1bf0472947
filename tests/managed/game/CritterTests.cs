using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;

namespace GamePlayTests
{
    // The PlayChecks scene's main critter, driven through a game of its own
    // or with the play manager's flags set by the test.
    public class CritterTests
    {
        // The critter as if it were out on the screen during a game, with
        // nothing running.
        static CritterController OnScreen()
        {
            PlayManager manager = Play.Ready();
            CritterController critter = Play.Critter;
            critter.Reset();
            manager.playing = true;
            critter.appeared = true;
            critter.roaming = true;
            critter.transform.position = new Vector3(20f, 30f, 0f);
            return critter;
        }

        static void Done(CritterController critter)
        {
            critter.Reset();
            Play.Manager.playing = false;
        }

        [Test]
        public static void ActsDrawFortyFiveWaysIntoFourActivities()
        {
            CritterController critter = OnScreen();
            var counts = new Dictionary<string, int>();
            for (int r = 0; r < 45; ++r)
            {
                int seed = Play.SeedFor(() => Random.Range(0, 45), r);
                critter.appeared = true;
                critter.roaming = true;
                OrrexEngine.Random.seed = seed;
                critter.Act();
                string label = critter.stateLabel;
                Assert.IsFalse(critter.transitioning, "an activity started for " + r);
                int seen;
                counts.TryGetValue(label, out seen);
                counts[label] = seen + 1;
                critter.StopAllCoroutines();
            }
            Assert.AreEqual(10, counts[GameNames.Labels.CritterWander], "wander");
            Assert.AreEqual(4, counts[GameNames.Labels.CritterBackUp], "back-up");
            Assert.AreEqual(14, counts[GameNames.Labels.CritterLookAround], "look-around");
            Assert.AreEqual(17, counts[GameNames.Labels.CritterIdle], "idle");
            Done(critter);
        }

        [Test]
        public static void AnIdleNeverRepeatsThePreviousPose()
        {
            CritterController critter = OnScreen();
            int[,] cases = { { 4, 4, 0 }, { 2, 2, 3 }, { 2, 1, 1 }, { -1, 0, 0 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                critter.lastIdleIndex = cases[i, 0];
                OrrexEngine.Random.seed = Play.SeedFor(() => Random.Range(0, 5), cases[i, 1]);
                critter.Idle();
                Assert.AreEqual(cases[i, 2], critter.lastIdleIndex,
                                "after pose " + cases[i, 0] + " drawing " + cases[i, 1]);
                Assert.AreEqual(GameNames.Labels.CritterIdle, critter.stateLabel);
            }
            Assert.IsTrue(critter.voice.isPlaying && critter.voice.clip == critter.restLoop, "the rest loop of the voiced set");
            Done(critter);
        }

        [Test]
        public static void SizesOutOfRangeCriesAndApproachesAreLimited()
        {
            CritterController critter = OnScreen();
            Vector3 scale = critter.baseLocalScale;
            Play.Progress.counter4 = 9;
            string[] logged = NativeFixtures.CaptureLog(() => critter.ApplySize());
            Assert.AreEqual(1, Play.Count(logged, "CritterController: size 9 out of range, 3 used"));
            Play.Near(scale * critter.sizeFactorsScale[3], critter.transform.localScale, 1e-5f, "size 3 used");
            Play.Progress.counter4 = 0;
            critter.ApplySize();
            Play.Near(scale * critter.sizeFactorsScale[0], critter.transform.localScale, 1e-5f, "size 0");
            Play.Near(critter.baseMainSize * critter.sizeFactorsBox[0], critter.mainCollider.size, 1e-4f, "the main box");
            Play.Progress.counter4 = 3;
            critter.ApplySize();

            Play.Seconds(0.6f);
            critter.call.clip = null;
            critter.PlayCry(1f);
            Assert.IsTrue(critter.call.clip != null && critter.call.isPlaying, "a cry");
            critter.call.Stop();
            critter.call.clip = null;
            critter.PlayCry(1f);
            Assert.IsTrue(critter.call.clip == null, "no second cry within 0.5 s");
            Play.Seconds(0.6f);
            Play.Progress.option4 = false;
            critter.PlayCry(1f);
            Assert.IsTrue(critter.call.clip == null, "no cry in the plain set");
            Play.Progress.option4 = true;

            critter.Approach();
            Assert.IsFalse(critter.stateLabel == GameNames.Labels.CritterRoam, "the first approach heads for the entry");
            Play.Seconds(1f);
            critter.appeared = true;
            critter.Approach();
            Assert.AreEqual(GameNames.Labels.CritterRoam, critter.stateLabel, "the second within 3 s roams");
            Done(critter);
        }

        [Test]
        public static void ResetPutsTheCritterAndItsTouchChildBack()
        {
            CritterController critter = OnScreen();
            critter.reactor.transform.localPosition = new Vector3(3f, 4f, 5f);
            critter.reactor.holding = true;
            critter.hurt = true;
            critter.falling = true;
            critter.holdStill = true;
            critter.gameObject.layer = GameNames.Layers.Falling;
            critter.Reset();
            Play.Near(new Vector3(0f, 0f, -6f), critter.reactor.transform.localPosition, 1e-5f, "the touch child");
            Play.Near(critter.startLocalPosition, critter.transform.localPosition, 1e-5f, "the recorded start");
            Assert.IsFalse(critter.reactor.holding || critter.hurt || critter.falling || critter.holdStill || critter.appeared,
                           "the flags cleared");
            Assert.AreEqual(GameNames.Layers.Critters, critter.gameObject.layer);
            Assert.IsTrue(critter.rigidbody.isKinematic && !critter.rigidbody.useGravity, "kinematic, no gravity");
            Assert.IsTrue(critter.mainCollider.isTrigger && !critter.mainCollider.enabled, "a switched-off trigger");

            critter.useAltStart = true;
            critter.Reset();
            Play.Near(new Vector3(5.2f, -21.1f, 10.0f), critter.transform.localPosition, 1e-5f, "the alternate start");
            critter.useAltStart = false;
            critter.Reset();
            Play.Near(critter.startLocalPosition, critter.transform.localPosition, 1e-5f, "the recorded start again");
        }

        [Test]
        public static void ThePlayAreaAndTheEdgesFollowTheMarkersAndCorners()
        {
            CritterController critter = OnScreen();
            PlayManager manager = Play.Manager;
            float margin = critter.edgeMargin;
            float step = critter.edgeStep;
            Vector3[,] cases = {
                { manager.topLeft, manager.topLeft + new Vector3(-step, step, 0f), manager.topLeft + new Vector3(margin, -margin, 0f) },
                { manager.bottomRight, manager.bottomRight + new Vector3(step, -step, 0f), manager.bottomRight + new Vector3(-margin, margin, 0f) },
                { new Vector3(-159.9f, 10f, 3f), new Vector3(-159.9f - step, 10f, 3f), new Vector3(-159.9f + margin, 10f, 3f) },
                { new Vector3(0f, 239.7f, 0f), new Vector3(0f, 239.7f, 0f), new Vector3(0f, 239.7f, 0f) },
                { Vector3.zero, Vector3.zero, Vector3.zero } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                Play.Near(cases[i, 1], critter.PastEdge(cases[i, 0]), 1e-4f, "past the edge from " + cases[i, 0]);
                Play.Near(cases[i, 2], critter.InsideEdge(cases[i, 0]), 1e-4f, "inside the edge from " + cases[i, 0]);
            }
            float left = manager.areaLeft.transform.position.x + margin;
            float top = manager.areaTop.transform.position.y - margin;
            object[,] inside = {
                { new Vector3(left, 0f, 0f), true }, { new Vector3(left - 0.01f, 0f, 0f), false },
                { new Vector3(0f, top, 0f), true }, { new Vector3(0f, top + 0.01f, 0f), false },
                { new Vector3(manager.areaRight.transform.position.x - margin + 0.01f, 0f, 0f), false },
                { new Vector3(0f, manager.areaBottom.transform.position.y + margin, 0f), true } };
            for (int i = 0; i < inside.GetLength(0); ++i)
            {
                critter.transform.position = (Vector3)inside[i, 0];
                Assert.AreEqual(inside[i, 1], critter.IsInPlayArea(), "in the play area at " + inside[i, 0]);
            }
            Done(critter);
        }

        [Test]
        public static void RoamLegsStepAlongTheEdgePointsAndWrap()
        {
            int[,] cases = { { 9, 0, 11 }, { 10, 0, 11 }, { 11, 11, 0 }, { 12, 11, 0 }, { 9, 5, 4 }, { 12, 5, 6 }, { 0, 5, 5 }, { 2, 7, 7 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 2], CritterController.NextRoamIndex(cases[i, 0], cases[i, 1], 12),
                                "draw " + cases[i, 0] + " at " + cases[i, 1]);

            CritterController critter = OnScreen();
            CritterController probe = critter;
            // Roam draws two animation speeds, the legs, the first index and
            // each leg's k: at index 0 a 9 goes to the last waypoint.
            int seed = Play.SeedFor(() => {
                probe.RandomAnimSpeed(true);
                probe.RandomAnimSpeed(false);
                Random.Range(4, 12);
                return Random.Range(0, 12) == 0 ? Random.Range(0, 13) : -1;
            }, 9);
            OrrexEngine.Random.seed = seed;
            critter.Roam();
            Assert.AreEqual(GameNames.Labels.CritterRoam, critter.stateLabel);
            Assert.AreEqual(11, critter.roamIndex, "the last waypoint");

            // A draw of 1 is a pause where it stands.
            critter.Reset();
            critter.appeared = true;
            critter.roaming = true;
            seed = Play.SeedFor(() => {
                probe.RandomAnimSpeed(true);
                probe.RandomAnimSpeed(false);
                Random.Range(4, 12);
                return Random.Range(0, 12) == 3 ? Random.Range(0, 13) : -1;
            }, 1);
            OrrexEngine.Random.seed = seed;
            Vector3 before = critter.transform.position;
            critter.Roam();
            Assert.AreEqual(3, critter.roamIndex, "the same index");
            Play.Seconds(1.5f);
            Play.Near(before, critter.transform.position, 1e-4f, "no move during the pause");
            Done(critter);
        }

        [Test]
        public static void AppearWaitsAndArrivesOnTheirShortestTimes()
        {
            PlayManager manager = Play.Ready();
            CritterController critter = Play.Critter;
            Play.Progress.option2 = true;
            manager.Begin();
            Assert.AreEqual(GameNames.Labels.CritterToAppear, critter.stateLabel, "option2: waiting for the touch");
            critter.StopAllCoroutines();
            critter.appearDelay = 0.5f;
            critter.TryAppear();
            Assert.AreEqual(GameNames.Labels.CritterAppearWait, critter.stateLabel);
            float started = Time.time;
            Play.Until(() => critter.stateLabel != GameNames.Labels.CritterAppearWait, 1f, "the wait");
            Play.Near(0.2f, Time.time - started, 0.04f, "a delay below 0.75 waits 0.2 s");
            Assert.IsTrue(critter.entering && manager.entryTaken, "the critter takes the entry");
            Assert.IsFalse(manager.creature.present, "the creature ran away");
            Play.Until(() => manager.shakeDetector.armed, 4f, "the shake detector armed");

            Play.EndGame();
            Assert.IsFalse(manager.entryTaken, "the entry free again");
            manager.Begin();
            critter.StopAllCoroutines();
            critter.appearDelay = 0f;
            float fast = critter.speeds[0];
            critter.speeds[0] = 1e6f;
            critter.TryAppear();
            Play.Until(() => critter.entering, 1f, "entering");
            started = Time.time;
            Play.Until(() => critter.appeared, 2f, "arrived");
            critter.speeds[0] = fast;
            Play.Near(0.52f, Time.time - started, 0.07f, "an arrival at once waits 0.5 s and 0.02 s");
            Play.Progress.option2 = false;
            Play.EndGame();
        }

        [Test]
        public static void ThePushStopsOnceTheFallIsOver()
        {
            CritterController critter = OnScreen();
            ShakeDetector shake = Play.Manager.shakeDetector;
            // The tilt tracker would follow the accelerometer.
            shake.StopDetection();
            shake.tilt = new Vector3(1f, 0f, 0f);
            shake.tiltForce = 2f;
            critter.rigidbody.isKinematic = false;
            critter.rigidbody.velocity = Vector3.zero;
            critter.falling = true;
            critter.StartCoroutine("Push");
            Play.Seconds(0.5f);
            float pushed = critter.rigidbody.velocity.x;
            Assert.IsTrue(pushed > 0f, "pushed along the tilt: " + pushed);
            critter.falling = false;
            Play.Seconds(0.1f);
            float after = critter.rigidbody.velocity.x;
            Play.Seconds(0.5f);
            Play.Near(after, critter.rigidbody.velocity.x, 1e-3f, "no push once falling is cleared");
            Done(critter);
        }

        [Test]
        public static void AKnockOffFallsAndLandsBackOnLayerNine()
        {
            CritterController critter = OnScreen();
            critter.transform.position = new Vector3(0f, 400f, 0f);
            critter.KnockOff();
            Assert.AreEqual(GameNames.Layers.Falling, critter.gameObject.layer, "outside the play area: layer 13");
            Assert.IsTrue(critter.falling && critter.knockedOff, "falling");
            Play.Seconds(0.1f);
            Assert.IsFalse(critter.rigidbody.isKinematic, "a dynamic body");
            Assert.IsTrue(critter.mainCollider.enabled && !critter.mainCollider.isTrigger, "a solid box");
            Play.Until(() => !critter.falling, 6f, "the fall ends");
            Assert.AreEqual(GameNames.Layers.Critters, critter.gameObject.layer);
            Assert.IsTrue(critter.rigidbody.isKinematic, "kinematic again");
            Done(critter);
        }
    }
}
