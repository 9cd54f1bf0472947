using System;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GuiKitTests
{
    // Scripted touches (touches.txt) on the GuiKitChecks controls, through
    // the kit's driver; in file order along the input's frames.
    public class GuiTouchTests
    {
        static void Step()
        {
            NativeFixtures.PlayFrames(1);
        }

        [Test]
        public static void ATapPressesThenUsesTheButtonOnceWhetherItsEndComesAFrameLaterOrInTheSameFrame()
        {
            GuiControl a = Kit.Control("ButtonA");
            GuiTargetProbe probe = Kit.Probe;
            foreach (int began in new[] { 10, 15 })
            {
                NativeFixtures.PlayUntilFrame(began);
                a.clickSound.Stop();
                int from = Kit.Logged;
                int calls = probe.callsA;
                Step();
                Assert.AreEqual("1", Kit.Codes("ButtonA", from), "pressed in the touch's first frame, " + began);
                Assert.AreEqual(GuiControl.StatePressed, a.state, "pressed, " + began);
                Assert.AreEqual(calls, probe.callsA, "no call on the press, " + began);
                Assert.IsFalse(a.clickSound.isPlaying, "no click on the press, " + began);
                Step();
                Assert.AreEqual("1 3", Kit.Codes("ButtonA", from), "used in the next frame, " + began);
                Assert.AreEqual(2, Kit.Logged - from, "nothing for the other controls, " + began);
                Assert.AreEqual(GuiControl.StateNormal, a.state, "released, " + began);
                Assert.AreEqual(calls + 1, probe.callsA, "the target's method called once, " + began);
                Assert.IsTrue(a.clickSound.isPlaying, "the click plays, " + began);
                GuiInputLog.Entry press = Kit.Entry(from);
                GuiInputLog.Entry release = Kit.Entry(from + 1);
                Assert.AreEqual(press.input.touchId, release.input.touchId, "one touch, " + began);
                Assert.IsFalse(press.afterUpdate || release.afterUpdate, "before the game's Update, " + began);
            }
            GuiInputLog.Entry first = Kit.Entry(Kit.Logged - 4);
            Assert.AreEqual(new Vector3(60f, 240f, 0f), first.input.position, "screen pixels from the bottom left");
            Assert.AreEqual(new Vector3(62f, 242f, 0f), Kit.Entry(Kit.Logged - 1).input.position, "the second tap's point");
        }

        [Test]
        public static void APressFollowsItsTouchOffTheButtonAndEndsAwayOrStaysOverItAndIsUsed()
        {
            GuiControl a = Kit.Control("ButtonA");
            GuiTargetProbe probe = Kit.Probe;
            NativeFixtures.PlayUntilFrame(20);
            a.clickSound.Stop();
            int from = Kit.Logged;
            int calls = probe.callsA;
            Step();
            Step();
            Assert.AreEqual("1 4 7", Kit.Codes("ButtonA", from), "the move off sends 4 just before its 7");
            Assert.AreEqual(GuiControl.StatePressed, a.state, "the press goes on off the button");
            NativeFixtures.PlayUntilFrame(24);
            Assert.AreEqual("1 4 7 7 2", Kit.Codes("ButtonA", from), "4 once, then moves, then the end away");
            Assert.AreEqual("", Kit.Codes("FullScreen", from), "the control under the moves gets nothing");
            Assert.AreEqual(calls, probe.callsA, "no use away from the button");
            Assert.IsFalse(a.clickSound.isPlaying, "no click away from the button");
            Assert.AreEqual(new Vector3(210f, 390f, 0f), Kit.Entry(Kit.Logged - 1).input.position, "the end's point");

            from = Kit.Logged;
            NativeFixtures.PlayUntilFrame(29);
            Assert.AreEqual("1 7 3", Kit.Codes("ButtonA", from), "moves over the button, the end over it");
            Assert.AreEqual(calls + 1, probe.callsA, "used");
        }

        struct StopCase
        {
            public string name;
            public int began;
            public Action stop;
            public Action undo;
        }

        [Test]
        public static void AButtonThatStopsTakingInputEndsThePressWithFiveOnceAndHearsNothingMoreOfThatTouch()
        {
            GuiControl a = Kit.Control("ButtonA");
            StopCase[] cases = {
                new StopCase { name = "collider off", began = 30,
                    stop = () => a.collider.enabled = false, undo = () => a.collider.enabled = true },
                new StopCase { name = "control disabled", began = 36,
                    stop = () => a.enabled = false, undo = () => a.enabled = true },
                new StopCase { name = "object inactive", began = 42,
                    stop = () => a.gameObject.active = false, undo = () => a.gameObject.active = true },
            };
            int calls = Kit.Probe.callsA;
            foreach (StopCase c in cases)
            {
                NativeFixtures.PlayUntilFrame(c.began);
                int from = Kit.Logged;
                Step();
                Assert.AreEqual("1", Kit.Codes("ButtonA", from), c.name + ": pressed");
                c.stop();
                Step();
                Assert.AreEqual("1 5", Kit.Codes("ButtonA", from), c.name + ": 5 in the next pass");
                // Taking input again does not bring the press back.
                c.undo();
                Assert.AreEqual(GuiControl.StateNormal, a.state, c.name + ": no longer pressed");
                NativeFixtures.PlayUntilFrame(c.began + 4);
                Assert.AreEqual("1 5", Kit.Codes("ButtonA", from), c.name + ": nothing more for that touch");
                Assert.AreEqual("", Kit.Codes("FullScreen", from), c.name + ": nor for the control behind");
            }
            Assert.AreEqual(calls, Kit.Probe.callsA, "never used");
        }

        [Test]
        public static void ACancelledOrLostTouchEndsThePressWithSix()
        {
            int calls = Kit.Probe.callsA;
            NativeFixtures.PlayUntilFrame(48);
            int from = Kit.Logged;
            NativeFixtures.PlayUntilFrame(50);
            Assert.AreEqual("1 6", Kit.Codes("ButtonA", from), "cancelled");
            from = Kit.Logged;
            NativeFixtures.PlayUntilFrame(56);
            Assert.AreEqual("1 6", Kit.Codes("ButtonA", from), "lost");
            Assert.AreEqual("1 3", Kit.Codes("FullScreen", from), "the next touch goes its own way");
            Assert.AreEqual(calls, Kit.Probe.callsA, "never used");
        }

        [Test]
        public static void AResetForgetsThePressWithoutAnEventFromTheTestOrFromAHandlerOfTheMoveOff()
        {
            GuiControl a = Kit.Control("ButtonA");
            int calls = Kit.Probe.callsA;
            NativeFixtures.PlayUntilFrame(58);
            int from = Kit.Logged;
            Step();
            Assert.AreEqual(GuiControl.StatePressed, a.state, "pressed");
            a.ResetState();
            Assert.AreEqual(GuiControl.StateNormal, a.state, "normal after the reset");
            NativeFixtures.PlayUntilFrame(62);
            Assert.AreEqual("1", Kit.Codes("ButtonA", from), "nothing after the reset");
            Assert.AreEqual(calls, Kit.Probe.callsA, "not used");

            GuiControl b = Kit.Control("ButtonB");
            bool armed = true;
            b.AddInputDelegate(input =>
            {
                if (armed && input.code == GuiInputCode.MoveOff)
                    b.ResetState();
            });
            try
            {
                NativeFixtures.PlayUntilFrame(64);
                from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(68);
                Assert.AreEqual("1 4", Kit.Codes("ButtonB", from), "no 7 after the handler's reset, and no end");
                Assert.AreEqual(GuiControl.StateNormal, b.state, "normal");
            }
            finally
            {
                armed = false;
            }
        }

        [Test]
        public static void TheNearestColliderTakesTheTouchAndOnlyAControlOnItIsPressed()
        {
            using (Stage stage = new Stage())
            {
                NativeFixtures.PlayUntilFrame(70);
                int from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(72);
                Assert.AreEqual("1 3", Kit.Codes("ButtonA", from), "ButtonA in front of the full-screen control");
                Assert.AreEqual("", Kit.Codes("FullScreen", from), "which gets nothing there");
                from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(74);
                Assert.AreEqual("1 3", Kit.Codes("FullScreen", from), "outside the buttons, the full-screen control");

                Recorder near = new Recorder();
                // A trigger, as a control's collider often is, to keep out of the physics.
                stage.Control("Near", 60f, 240f, 40f, near).collider.isTrigger = true;
                Recorder bare = new Recorder();
                stage.Make("Bare", Kit.WorldAt(160f, 240f, -8f)).AddComponent<GuiControl>().AddInputDelegate(bare.Handler);
                stage.Blocker("Blocker", 160f, 240f, 40f);
                from = Kit.Logged;
                string[] logged = NativeFixtures.CaptureLog(() => NativeFixtures.PlayUntilFrame(78));
                Assert.AreEqual("1 3", near.Codes, "a nearer control over ButtonA, on a trigger");
                Assert.AreEqual(0, Kit.Logged - from, "nothing for the check's controls behind it or the plain collider");
                Assert.AreEqual("", bare.Codes, "a control without a collider takes no touch");
                Assert.AreEqual(0, Kit.Errors(logged), "and no error");
            }
        }

        [Test]
        public static void TwoFingersAreFollowedApartAndASecondFingerOnAPressedButtonIsIgnored()
        {
            GuiTargetProbe probe = Kit.Probe;
            int callsA = probe.callsA;
            int callsC = probe.callsC;
            int stepsC = probe.stepsC;
            NativeFixtures.PlayUntilFrame(80);
            int from = Kit.Logged;
            NativeFixtures.PlayUntilFrame(84);
            Assert.AreEqual("1 7 3", Kit.Codes("ButtonA", from), "the first finger on ButtonA");
            Assert.AreEqual("1 7", Kit.Codes("ButtonC", from), "the second on ButtonC, still down");
            Assert.AreEqual(callsA + 1, probe.callsA, "ButtonA used once");
            Step();
            Assert.AreEqual("1 7 3", Kit.Codes("ButtonC", from), "ButtonC used as its finger ends");
            Assert.AreEqual("1 7 3", Kit.Codes("ButtonA", from), "the third finger's end reaches nobody");
            Assert.AreEqual("", Kit.Codes("FullScreen", from), "nor the control behind");
            Assert.AreEqual(6, Kit.Logged - from, "nothing else");
            int touchA = -1;
            int touchC = -1;
            for (int i = from; i < Kit.Logged; ++i)
            {
                GuiInputLog.Entry entry = Kit.Entry(i);
                bool onA = entry.control.name == "ButtonA";
                int seen = onA ? touchA : touchC;
                Assert.IsTrue(seen < 0 || seen == entry.input.touchId, "one touch per button");
                if (onA)
                    touchA = entry.input.touchId;
                else
                    touchC = entry.input.touchId;
            }
            Assert.IsTrue(touchA != touchC, "two touches");
            Assert.AreEqual(callsC + 1, probe.callsC, "ButtonC's coroutine started once");
            Step();
            Assert.AreEqual(stepsC + 2, probe.stepsC, "and ran on as a coroutine");
        }

        [Test]
        public static void ALevelLoadKeepsTheDriverAndTheKeptControlsPressAndEndsADestroyedControlsPressSilently()
        {
            using (Stage stage = new Stage())
            {
                Recorder kept = new Recorder();
                GuiControl keptControl = stage.Control("Kept", 160f, 90f, 40f, kept);
                Object.DontDestroyOnLoad(keptControl.gameObject);
                NativeFixtures.PlayUntilFrame(90);
                int from = Kit.Logged;
                Step();
                Assert.AreEqual("1", kept.Codes, "the kept control pressed");
                Assert.AreEqual("1", Kit.Codes("ButtonA", from), "ButtonA pressed");
                GameObject driver = GameObject.Find("GuiInputDriver");
                Assert.IsTrue(driver != null, "the driver");
                GuiInputLog oldLog = Kit.Log;
                GuiControl oldA = Kit.Control("ButtonA");
                string[] logged = NativeFixtures.CaptureLog(() =>
                {
                    AsyncOperation load = Application.LoadLevelAsync(0);
                    for (int frame = 0; frame < 25 && !load.isDone; ++frame)
                        Step();
                    Assert.IsTrue(load.isDone, "the level loaded again");
                    Assert.IsTrue(oldA == null && Kit.Control("ButtonA") != oldA, "a new ButtonA");
                    Assert.AreEqual(GuiControl.StatePressed, keptControl.state, "the kept control still pressed");
                    NativeFixtures.PlayUntilFrame(122);
                });
                Assert.AreEqual("1 7 3", kept.Codes, "the kept control's press went on to its end");
                Assert.IsTrue(GameObject.Find("GuiInputDriver") == driver, "the same driver");
                Assert.AreEqual(1, oldLog.entries.Count - from, "the destroyed ButtonA heard nothing more");
                Assert.AreEqual(0, Kit.Logged, "the new controls hear nothing of the old touches");
                Assert.AreEqual(0, Kit.Errors(logged), "no error");
                int drivers = 0;
                foreach (Object found in Object.FindObjectsOfType(typeof(GameObject)))
                {
                    if (found.name == "GuiInputDriver")
                        ++drivers;
                }
                Assert.AreEqual(1, drivers, "one driver");
            }
        }

        // A view drawn over the main one (the title over play), away from
        // the main camera's: a control without a camera set is seen through
        // the camera that shows it, in front of the main view's controls.
        [Test]
        public static void AControlWithoutACameraTakesTouchesThroughTheCameraThatShowsIt()
        {
            using (Stage stage = new Stage())
            {
                GameObject over = stage.Make("Overlay", new Vector3(2000f, 0f, -10f));
                Camera overlay = over.AddComponent<Camera>();
                overlay.orthographic = true;
                overlay.orthographicSize = 240f;
                overlay.clearFlags = CameraClearFlags.Depth;
                overlay.depth = 10f;
                Recorder shown = new Recorder();
                GuiControl seen = stage.Control("Shown", 60f, 240f, 40f, shown);
                seen.transform.position += new Vector3(2000f, 0f, 0f);
                int from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(134);
                Assert.AreEqual("1 3", shown.Codes, "through the overlay camera");
                Assert.AreEqual("", Kit.Codes("ButtonA", from), "not the main view's button under it");
                Assert.AreEqual("1 3", Kit.Codes("ButtonC", from), "where the overlay shows nothing, the main view's button");
            }
        }

        // Cameras drawn one after another: the one drawn last decides where
        // its viewport lies, whatever another camera's ray meets nearer, and a
        // control is pressed only through its own camera's ray.
        [Test]
        public static void TheControlDrawnOnTopTakesTheTouchThroughItsOwnCamerasViewport()
        {
            using (Stage stage = new Stage())
            {
                GameObject over = stage.Make("Overlay", new Vector3(2000f, 0f, -10f));
                Camera overlay = over.AddComponent<Camera>();
                overlay.orthographic = true;
                overlay.orthographicSize = 240f;
                overlay.clearFlags = CameraClearFlags.Depth;
                overlay.depth = 10f;
                Recorder far = new Recorder();
                GuiControl farControl = stage.Control("Far", 60f, 240f, 40f, far);
                // 15 from its camera; ButtonA is 5 from the main one.
                farControl.transform.position = new Vector3(farControl.transform.position.x + 2000f, 0f, 5f);
                int from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(143);
                Assert.AreEqual("1 3", far.Codes, "the overlay's control, drawn over ButtonA");
                Assert.AreEqual("", Kit.Codes("ButtonA", from), "not ButtonA, nearer its own camera");

                Recorder foreign = new Recorder();
                GuiControl seenElsewhere = stage.Control("Foreign", 60f, 240f, 40f, foreign);
                seenElsewhere.transform.position += new Vector3(2000f, 0f, 0f);
                seenElsewhere.camera = GameObject.Find("GuiCamera").GetComponent<Camera>();
                from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(149);
                Assert.AreEqual("", foreign.Codes, "not pressed through the overlay's ray, in front of Far");
                Assert.AreEqual("1 3 1 3", far.Codes, "Far, behind it, had the tap");
                Assert.AreEqual("", Kit.Codes("ButtonA", from), "and not ButtonA");

                stage.Dispose();
                over = stage.Make("HalfOverlay", new Vector3(2000f, 0f, -10f));
                overlay = over.AddComponent<Camera>();
                overlay.orthographic = true;
                overlay.orthographicSize = 240f;
                overlay.clearFlags = CameraClearFlags.Depth;
                overlay.depth = 10f;
                overlay.rect = new Rect(0f, 0f, 0.5f, 1f);
                // Where that camera's ray through (260, 240) would go on past
                // its viewport.
                Recorder beyond = new Recorder();
                GuiControl beyondControl = stage.Control("Beyond", 260f, 240f, 40f, beyond);
                beyondControl.transform.position = new Vector3(2180f, 0f, -9f);
                beyondControl.camera = overlay;
                from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(155);
                Assert.AreEqual("", beyond.Codes, "nothing through a camera outside its viewport");
                Assert.AreEqual("1 3", Kit.Codes("ButtonC", from), "the main view's ButtonC there");
            }
        }
    }
}
