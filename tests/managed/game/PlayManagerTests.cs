using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;
using OrrexTesting;

namespace GamePlayTests
{
    // The play manager of the PlayChecks scene on the default phone.
    public class PlayManagerTests
    {
        [Test]
        public static void TheGeometryComesFromTheCameraAtDepthTen()
        {
            PlayManager manager = Play.Ready();
            Camera camera = manager.cameraRef;
            Play.Near(camera.ScreenToWorldPoint(new Vector3(0f, 480f, 10f)), manager.topLeft, 1e-3f, "top-left");
            Play.Near(new Vector3(-160f, 240f, 0f), manager.topLeft, 1e-3f, "top-left on the phone");
            Play.Near(new Vector3(160f, 240f, 0f), manager.topRight, 1e-3f, "top-right");
            Play.Near(new Vector3(160f, -240f, 0f), manager.bottomRight, 1e-3f, "bottom-right");
            Play.Near(new Vector3(-160f, -240f, 0f), manager.bottomLeft, 1e-3f, "bottom-left");
            Play.Near(Vector3.zero, manager.centre, 1e-3f, "centre");
            Play.Near(new Vector3(0f, 240f, 0f), manager.top, 1e-3f, "top");
            Play.Near(new Vector3(-160f, 0f, 0f), manager.left, 1e-3f, "left");

            Vector3[] edges = {
                new Vector3(-160, 240, 0), new Vector3(0, 240, 0), new Vector3(160, 240, 0), new Vector3(160, 120, 0),
                new Vector3(160, 0, 0), new Vector3(160, -120, 0), new Vector3(160, -240, 0), new Vector3(0, -240, 0),
                new Vector3(-160, -240, 0), new Vector3(-160, -120, 0), new Vector3(-160, 0, 0), new Vector3(-160, 120, 0) };
            Assert.AreEqual(12, manager.edgePoints.Length);
            for (int i = 0; i < edges.Length; ++i)
                Play.Near(edges[i], manager.edgePoints[i], 1e-3f, "edge point " + i);
            Vector3[] inner = {
                Vector3.zero, new Vector3(-80, 120, 0), new Vector3(0, 120, 0), new Vector3(80, 120, 0),
                new Vector3(80, 0, 0), new Vector3(80, -120, 0), new Vector3(0, -120, 0), new Vector3(-80, -120, 0),
                new Vector3(-80, 0, 0) };
            Assert.AreEqual(9, manager.innerPoints.Length);
            for (int i = 0; i < inner.Length; ++i)
                Play.Near(inner[i], manager.innerPoints[i], 1e-3f, "inner point " + i);

            Play.Near(new Vector3(-160f, 240f, 12f), manager.cornerTopLeft.transform.position, 1e-3f, "top-left marker");
            Play.Near(new Vector3(160f, 240f, 12f), manager.cornerTopRight.transform.position, 1e-3f, "top-right marker");
            Play.Near(new Vector3(160f, -240f, 12f), manager.cornerBottomRight.transform.position, 1e-3f, "bottom-right marker");
            Play.Near(new Vector3(-160f, -240f, 12f), manager.cornerBottomLeft.transform.position, 1e-3f, "bottom-left marker");
            // Negative values take the same rule: the smaller plus half the gap.
            Play.Near(new Vector3(-3f, -1f, 2f), PlayManager.Mid(new Vector3(-4f, 1f, 2f), new Vector3(-2f, -3f, 2f)), 1e-6f, "mid");
        }

        [Test]
        public static void APointTooCloseIsSkippedAndTheWrapLandsOnTheFirstEntry()
        {
            PlayManager manager = Play.Ready();
            int seed = Play.SeedFor(() => Random.Range(0, 12), 10);
            OrrexEngine.Random.seed = seed;
            Play.Near(manager.edgePoints[0], manager.PickEdgePoint(manager.edgePoints[10] + new Vector3(4f, 0f, 0f)), 1e-4f,
                      "index 10 within 5: 10 + 3 wraps to 0");
            OrrexEngine.Random.seed = seed;
            Play.Near(manager.edgePoints[10], manager.PickEdgePoint(manager.edgePoints[10] + new Vector3(6f, 0f, 0f)), 1e-4f,
                      "far enough: the drawn point");
            seed = Play.SeedFor(() => Random.Range(0, 12), 4);
            OrrexEngine.Random.seed = seed;
            Play.Near(manager.edgePoints[7], manager.PickEdgePoint(manager.edgePoints[4]), 1e-4f, "index 4: three on");

            seed = Play.SeedFor(() => Random.Range(0, 9), 7);
            OrrexEngine.Random.seed = seed;
            Play.Near(manager.innerPoints[0], manager.PickInnerPoint(manager.innerPoints[7] + new Vector3(0f, 2.5f, 0f)), 1e-4f,
                      "inner index 7 within 3: wraps to 0");
            seed = Play.SeedFor(() => Random.Range(0, 9), 8);
            OrrexEngine.Random.seed = seed;
            Play.Near(manager.innerPoints[0], manager.PickInnerPoint(manager.innerPoints[8]), 1e-4f, "inner index 8: 0 as well");
        }

        [Test]
        public static void AGameWithoutCrittersCountedStartsWithTheMainOneAlone()
        {
            PlayManager manager = Play.Ready();
            Play.Progress.counter1 = 0;
            manager.Begin();
            Assert.IsTrue(manager.playing, "playing");
            Assert.AreEqual(1, Play.Progress.counter1);
            Assert.AreEqual(1, manager.allCritters.Length);
            Assert.IsTrue(manager.allCritters[0] == Play.Critter, "the main critter first");
            Assert.AreEqual(0, manager.extraCritters.Length);
            Assert.IsFalse(Play.Title.acceptInput, "the title takes no input");
            Assert.IsFalse(manager.hiddenGroup.active, "the hidden group");
            Assert.IsTrue(manager.lightA.enabled && manager.lightB.enabled, "the lights");
            Play.Near(new Vector3(0f, 0.351f, 2.0f), manager.propA.transform.localPosition, 1e-4f, "propA in play");
            Assert.IsTrue(manager.shakeDetector.active, "detection on");
            Assert.IsFalse(manager.touchTarget.collider.enabled, "option2 clear: no touch target");
            Assert.IsTrue(manager.touchArea.collider.enabled, "the touch area");
            Play.Seconds(1f);
            Assert.AreEqual(0, manager.extraCritters.Length);
            Assert.IsFalse(manager.overlay.renderer.enabled, "the overlay is off after half the fade");
            Play.EndGame();
        }

        [Test]
        public static void ThreeCrittersTakeTheFirstTwoCrowdVariantsApart()
        {
            PlayManager manager = Play.Ready();
            Play.Progress.counter1 = 3;
            manager.Begin();
            Assert.AreEqual(2, manager.extraCount);
            Assert.AreEqual(3, manager.allCritters.Length);
            float started = Time.time;
            Play.Until(() => manager.extraObjects[0] != null, 1f, "the first pick");
            float first = Time.time;
            Play.Until(() => manager.extraObjects[1] != null, 1f, "the second pick");
            float second = Time.time;
            Play.Near(0.15f, first - started, 0.04f, "the first after 0.15 s");
            Play.Near(0.15f, second - first, 0.04f, "0.15 s apart");
            Assert.IsTrue(manager.extraObjects[0] == GameObject.Find("CrowdCritter0"), "the first unused variant");
            Assert.IsTrue(manager.extraObjects[1] == GameObject.Find("CrowdCritter1"), "the second unused variant");
            Play.Until(() => manager.allCritters[2] != null, 1f, "both extras in");
            CritterController extra = manager.extraCritters[0];
            Play.Near(9.9f, extra.appearDelay, 1e-4f, "counter2 10: speed 9.9");
            Assert.IsTrue(extra.mainCollider.enabled && extra.mainCollider.isTrigger, "the extra's trigger");
            Assert.IsTrue(manager.allCritters[1] == extra, "in allCritters after the main one");
            Play.EndGame();
            Assert.IsFalse(manager.crowdVariants[0].lookApplied, "the variants' looks put back");
            Assert.IsTrue(manager.allCritters[1] == null && manager.allCritters[2] == null, "the extras cleared");

            Play.Progress.counter1 = 2;
            Play.Progress.counter2 = 0;
            manager.Begin();
            Play.Until(() => manager.allCritters[1] != null, 1f, "the extra in");
            Play.Near(0.1f, manager.extraCritters[0].appearDelay, 1e-4f, "counter2 0: speed 0.1");
            Play.EndGame();
        }

        [Test]
        public static void TwoDifferentCornersEndTheGameAndTheSameOneCountsOnce()
        {
            PlayManager manager = Play.Ready();
            CritterController critter = Play.Critter;
            manager.Begin();
            Play.Seconds(0.5f);
            int returns = Play.Title.returns;
            manager.SetCornerTouched(GameNames.Objects.CornerTopLeft, true);
            manager.SetCornerTouched(GameNames.Objects.CornerTopLeft, true);
            Assert.AreEqual(1, manager.cornerCount);
            Assert.IsFalse(manager.stopping, "one corner twice does not stop");
            manager.SetCornerTouched(GameNames.Objects.CornerTopLeft, false);
            Assert.AreEqual(0, manager.cornerFlags[0]);

            NativeFixtures.BeginLogCapture();
            manager.SetCornerTouched(GameNames.Objects.CornerTopLeft, true);
            manager.SetCornerTouched(GameNames.Objects.CornerBottomRight, true);
            Assert.IsTrue(manager.stopping, "two corners stop the game");
            Assert.IsTrue(manager.sound.isPlaying, "the end sound with the sound on");
            Assert.IsFalse(manager.cornerTopLeft.collider.enabled, "the corners are off");
            manager.SetCornerTouched(GameNames.Objects.CornerTopRight, true);
            manager.SetCornerTouched("Elsewhere", true);
            Play.Until(() => !manager.stopping, 5f, "the stop routine");
            string[] logged = NativeFixtures.EndLogCapture();
            Assert.AreEqual(1, Play.Count(logged, "PlayManager: the game ends"), "one stop");
            Assert.AreEqual(1, Play.Count(logged, "PlayManager: already stopping"), "the second request logged");
            Assert.AreEqual(1, Play.Count(logged, "PlayManager: no corner named Elsewhere"), "an unknown corner");
            Assert.AreEqual(returns + 1, Play.Title.returns);
            Assert.IsFalse(manager.playing, "not playing");
            Assert.IsTrue(Play.Title.acceptInput, "the title takes input again");
            Assert.AreEqual(0, manager.cornerCount);
            Assert.IsTrue(manager.overlay.renderer.enabled, "the overlay covers the scene");
            Assert.IsFalse(manager.lightA.enabled, "the lights off");
            Play.Near(critter.startLocalPosition, critter.transform.localPosition, 1e-4f, "the critter back at its start");
            Play.Near(new Vector3(1000f, 0.351f, 2.0f), manager.propA.transform.localPosition, 1e-4f, "propA off");
            Play.Near(Play.Title.titlePosition, Play.Title.transform.position, 1e-4f, "the title back");

        }

        [Test]
        public static void TheLightsFadeToExactlyTheDimAndTheBaseColour()
        {
            PlayManager manager = Play.Ready();
            manager.FadeLight(manager.lightA, 0.5f, 0.3f, false);
            NativeFixtures.PlayFrames(4);
            Assert.IsTrue(manager.lightA.color.r < 0.9f && manager.lightA.color.r > 0.45f, "on the way: " + manager.lightA.color);
            Play.Seconds(0.5f);
            Play.Near(new Color(0.45f, 0.45f, 0.45f, 1f), manager.lightA.color, "light A dimmed");
            manager.FadeLight(manager.lightA, 0.5f, 0.3f, true);
            Play.Seconds(0.5f);
            Play.Near(new Color(0.9f, 0.9f, 0.9f, 1f), manager.lightA.color, "light A back");
            manager.FadeLight(manager.lightB, 0.25f, 0.2f, false);
            Play.Seconds(0.4f);
            Play.Near(new Color(0.717f * 0.25f, 0.717f * 0.25f, 0.717f * 0.25f, 1f), manager.lightB.color, "light B dimmed");
            manager.FadeLight(manager.lightB, 0.25f, 0.2f, true);
            Play.Seconds(0.4f);
            Play.Near(new Color(0.717f, 0.717f, 0.717f, 1f), manager.lightB.color, "light B back");
        }

        [Test]
        public static void TheFirstRunBlinksTheCornerHintsAndFadesThem()
        {
            PlayManager manager = Play.Ready();
            Play.Progress.firstRun = true;
            manager.BeginFirstRun();
            Renderer hint = manager.cornerTopLeft.renderer;
            KitSprite sprite = manager.cornerTopLeft.GetComponent<KitSprite>();
            Assert.IsTrue(manager.cornerHintsRunning, "hints running");
            Assert.IsTrue(manager.playing, "a first-run game");
            float started = Time.time;
            Play.Until(() => hint.enabled, 1.5f, "the hints show");
            Play.Near(1f, Time.time - started, 0.05f, "on after 1 s");
            Play.Until(() => !hint.enabled, 1.5f, "the hints hide");
            Play.Near(2f, Time.time - started, 0.05f, "off 1 s later");
            Play.Seconds(0.9f);
            Play.Near(1f, sprite.color.a, 1e-4f, "the colour still whole before 3 s");
            Play.Seconds(4.1f);
            Play.Near(0.5f, sprite.color.a, 0.02f, "half way through the 8 s fade at 7 s");
            Play.Seconds(4.1f);
            Play.Near(0f, sprite.color.a, 1e-4f, "faded at 11 s");

            int returns = Play.Title.returns;
            NativeFixtures.BeginLogCapture();
            manager.SetCornerTouched(GameNames.Objects.CornerTopRight, true);
            manager.SetCornerTouched(GameNames.Objects.CornerBottomLeft, true);
            Play.Until(() => !manager.playing, 3f, "the first-run stop");
            string[] logged = NativeFixtures.EndLogCapture();
            Assert.AreEqual(1, Play.Count(logged, "TitleScreen: back to the first-run title"), "the first-run title");
            Assert.AreEqual(returns + 1, Play.Title.returns);
            Assert.IsFalse(manager.cornerHintsRunning, "hints stopped");
            Play.Progress.firstRun = false;
        }

        [Test]
        public static void TheCornerRelayReportsPressesAndTheirEndsOnlyDuringAGame()
        {
            PlayManager manager = Play.Ready();
            GuiControl control = manager.cornerBottomLeft.GetComponent<GuiControl>();
            int[] codes = { GuiInputCode.ReleaseOff, GuiInputCode.Release, GuiInputCode.Stopped, GuiInputCode.Cancelled };
            control.ProcessInput(new GuiInput(GuiInputCode.Press, Vector3.zero, 1));
            Assert.AreEqual(0, manager.cornerFlags[3], "not while at the title");
            manager.Begin();
            foreach (int code in codes)
            {
                control.ProcessInput(new GuiInput(GuiInputCode.Press, Vector3.zero, 1));
                Assert.AreEqual(1, manager.cornerFlags[3], "pressed before code " + code);
                control.ProcessInput(new GuiInput(GuiInputCode.Move, Vector3.zero, 1));
                Assert.AreEqual(1, manager.cornerFlags[3], "a move keeps it");
                control.ProcessInput(new GuiInput(code, Vector3.zero, 1));
                Assert.AreEqual(0, manager.cornerFlags[3], "code " + code + " ends the touch");
            }
            Assert.IsTrue(control.scriptTarget == Play.Title, "the partner as the control's target");
            Play.EndGame();
        }
    }
}
