using System;
using GamePlayTests;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GameChoiceTests
{
    // The main critter of PlayChecks picked up, dragged, let go and flung
    // through its touch child, the records going in through the kit
    // control's own processing.
    public class GrabTests
    {
        static CritterController OnScreen()
        {
            PlayManager manager = Play.Ready();
            CritterController critter = Play.Critter;
            critter.Reset();
            manager.playing = true;
            manager.touchArea.armed = false;
            critter.appeared = true;
            critter.roaming = true;
            critter.transform.position = new Vector3(20f, 30f, 0f);
            critter.transform.localEulerAngles = Vector3.zero;
            return critter;
        }

        static void Done(CritterController critter)
        {
            critter.Reset();
            critter.StopAllCoroutines();
            critter.reactor.StopAllCoroutines();
            Play.Manager.playing = false;
            Play.Manager.touchArea.armed = false;
        }

        static Vector3 OnScreenAt(Vector3 world)
        {
            Vector3 p = Play.Critter.reactor.viewCamera.WorldToScreenPoint(world);
            return new Vector3(p.x, p.y, 0f);
        }

        static void Send(CritterGrab grab, int code, Vector3 screen)
        {
            grab.control.ProcessInput(new GuiInput(code, screen, -1));
        }

        [Test]
        public static void ATapPokesAndALongerHoldRoamsAQuarterSecondAfterTheRelease()
        {
            CritterController critter = OnScreen();
            CritterGrab grab = critter.reactor;
            Vector3 at = OnScreenAt(critter.transform.position);

            Send(grab, GuiInputCode.Press, at);
            Assert.IsTrue(grab.holding && critter.holdStill, "held after the press");
            Assert.AreEqual(GameNames.Labels.CritterHeld, critter.stateLabel);
            NativeFixtures.PlayFrames(3);
            Send(grab, GuiInputCode.Release, at);
            Assert.IsFalse(grab.holding || critter.holdStill, "let go");
            Assert.AreEqual(GuiControl.StateNormal, grab.control.state);
            Assert.IsTrue(critter.hurt, "a tap of 0.1 s pokes");

            critter = OnScreen();
            Send(grab, GuiInputCode.Press, at);
            Play.Seconds(0.4f);
            Send(grab, GuiInputCode.ReleaseOff, at);
            Assert.IsFalse(critter.hurt, "a hold of 0.4 s does not poke");
            Assert.AreEqual(GameNames.Labels.CritterHeld, critter.stateLabel);
            Play.Seconds(0.2f);
            Assert.AreEqual(GameNames.Labels.CritterHeld, critter.stateLabel);
            Play.Seconds(0.1f);
            Assert.AreEqual(GameNames.Labels.CritterRoam, critter.stateLabel);
            Done(critter);
        }

        [Test]
        public static void TheCritterFollowsTheFingerAndEveryEndingCodeLetsGo()
        {
            int[] endings = { GuiInputCode.ReleaseOff, GuiInputCode.Release, GuiInputCode.MoveOff,
                              GuiInputCode.Stopped, GuiInputCode.Cancelled };
            foreach (int code in endings)
            {
                CritterController critter = OnScreen();
                CritterGrab grab = critter.reactor;
                Vector3 at = OnScreenAt(critter.transform.position);
                Send(grab, GuiInputCode.Move, at);
                Assert.IsTrue(grab.holding, "a move picks it up too");
                Vector3 start = critter.transform.position;
                Vector3 to = at + new Vector3(30f, -20f, 0f);
                Send(grab, GuiInputCode.Move, to);
                NativeFixtures.PlayFrames(2);
                Camera view = grab.viewCamera;
                Vector3 moved = view.ScreenToWorldPoint(new Vector3(to.x, to.y, 10f)) - view.ScreenToWorldPoint(new Vector3(at.x, at.y, 10f));
                Play.Near(start + moved, critter.transform.position, 1e-3f, "carried with the finger");
                grab.grabbed = true;
                Send(grab, code, at);
                Assert.IsFalse(grab.holding || grab.grabbed || grab.dragging || critter.holdStill, "let go by code " + code);
                Done(critter);
            }
        }

        [Test]
        public static void APressWhileTheTouchAreaIsArmedDoesNotGrab()
        {
            CritterController critter = OnScreen();
            Play.Manager.touchArea.armed = true;
            Send(critter.reactor, GuiInputCode.Press, OnScreenAt(critter.transform.position));
            Assert.IsFalse(critter.reactor.holding, "no grab");
            Assert.IsTrue(critter.holdStill, "the press still holds it still");
            Done(critter);
        }

        [Test]
        public static void AGrabOfATossedCritterPicksItUpLikeAnyOther()
        {
            CritterController critter = OnScreen();
            critter.stateLabel = GameNames.Labels.CritterTossed;
            Send(critter.reactor, GuiInputCode.Press, OnScreenAt(critter.transform.position));
            Assert.AreEqual(GameNames.Labels.CritterHeld, critter.stateLabel);
            Assert.IsTrue(critter.reactor.holding && !critter.knockedOff && !critter.falling, "held, not knocked off");
            Play.Near(new Vector3(0f, 0f, 270f), critter.reactor.heldVisual.transform.localEulerAngles, 1e-3f,
                      "the held visual at its rest angles");
            Done(critter);
        }

        [Test]
        public static void FacingFollowsTheWindowsOfTheCrittersAngle()
        {
            CritterController critter = OnScreen();
            var cases = new[] {
                new { z = 0f, want = CritterGrab.Facing0 }, new { z = 44f, want = CritterGrab.Facing0 },
                new { z = 46f, want = CritterGrab.Facing90 }, new { z = 90f, want = CritterGrab.Facing90 },
                new { z = 134f, want = CritterGrab.Facing90 }, new { z = 136f, want = CritterGrab.Facing180 },
                new { z = 180f, want = CritterGrab.Facing180 }, new { z = 224f, want = CritterGrab.Facing180 },
                new { z = 226f, want = CritterGrab.Facing270 }, new { z = 270f, want = CritterGrab.Facing270 },
                new { z = 314f, want = CritterGrab.Facing270 }, new { z = 316f, want = CritterGrab.Facing0 },
                new { z = -60f, want = CritterGrab.Facing270 },
            };
            foreach (var c in cases)
            {
                critter.transform.localEulerAngles = new Vector3(0f, 0f, c.z);
                Assert.AreEqual(c.want, critter.reactor.Facing(), "z " + c.z);
            }
            Done(critter);
        }

        // Euler angles come back in 0..360.
        static float Signed(float angle)
        {
            return angle > 180f ? angle - 360f : angle;
        }

        [Test]
        public static void ADragTiltsUntilAnAxisWouldPassItsLimitAndThenLeavesThatAxis()
        {
            CritterController critter = OnScreen();
            CritterGrab grab = critter.reactor;
            grab.heldVisual.transform.localEulerAngles = grab.restEuler;
            grab.dragging = false;
            grab.tiltStep = Vector2.zero;
            grab.Tilt(new Vector3(300f, 300f, 10f));
            Assert.AreEqual(CritterGrab.Facing0, grab.facing);
            // Left and down by 100: 62.5 degrees about y, -31 about x a step.
            var steps = new[] {
                new { to = new Vector3(200f, 200f, 10f), x = -31f, y = 62.5f },
                new { to = new Vector3(100f, 100f, 10f), x = -31f, y = 62.5f },
                new { to = new Vector3(0f, 0f, 10f), x = -31f, y = 62.5f },
                // Right by 40, no vertical motion: y comes back by 25, the
                // kept x step would still pass the limit.
                new { to = new Vector3(40f, 0f, 10f), x = -31f, y = 37.5f },
            };
            foreach (var s in steps)
            {
                grab.Tilt(s.to);
                Vector3 e = grab.heldVisual.transform.localEulerAngles;
                Play.Near(s.x, grab.accumulatedTilt.x, 1e-3f, "accumulated x at " + s.to);
                Play.Near(s.y, grab.accumulatedTilt.y, 1e-3f, "accumulated y at " + s.to);
                Play.Near(s.x, Signed(e.x), 1e-2f, "visual x at " + s.to);
                Play.Near(s.y, Signed(e.y), 1e-2f, "visual y at " + s.to);
                Play.Near(270f, e.z, 1e-2f, "visual z");
            }
            Done(critter);
        }

        [Test]
        public static void AFlingCarriesTheCritterAwayByTheShareOfItsDistanceAndHold()
        {
            // holdStrength 0.4: the pad's press came 0.15 s ago.
            var cases = new[] {
                new { d = 0.8f, k = 0.5f * 0.2f + 0.5f * 0.6f },
                new { d = 1.0f, k = 0.5f * 0.2f + 0.5f * 0.6f },
                new { d = 6.0f, k = 0.5f + 0.5f * 0.6f },
                new { d = 9.0f, k = 0.5f + 0.5f * 0.6f },
                new { d = 3.0f, k = 0.5f * Mathf.Lerp(0.2f, 1f, 0.5f) + 0.5f * 0.6f },
            };
            foreach (var c in cases)
            {
                CritterController critter = OnScreen();
                CritterGrab grab = critter.reactor;
                grab.pad.lastPressTime = Time.time - 0.15f;
                Vector3 from = critter.transform.position;
                grab.Fling(from - new Vector3(c.d, 0f, 0f));
                Play.Near(0.4f, grab.holdStrength, 1e-3f, "hold strength");
                Assert.IsTrue(grab.grabbed, "taken once");
                Assert.AreEqual(GameNames.Labels.CritterFlung, critter.stateLabel);
                Play.Seconds(0.6f);
                Play.Near(new Vector3(from.x + c.d * c.k, from.y, Play.Manager.pointDepth), critter.transform.position, 1e-3f,
                          "flung from " + c.d);
                Vector3 landed = critter.transform.position;
                grab.Fling(landed - new Vector3(5f, 0f, 0f));
                Play.Seconds(0.6f);
                Play.Near(landed, critter.transform.position, 1e-4f, "a second fling before a grab or release");
                Done(critter);
            }
        }

        [Test]
        public static void AFlingPastTheEdgesStopsWithinTheSlackOfTheMarginReducedEdges()
        {
            CritterController critter = OnScreen();
            PlayManager manager = Play.Manager;
            CritterGrab grab = critter.reactor;
            grab.pad.lastPressTime = Time.time - 1f;
            critter.transform.position = new Vector3(manager.topRight.x - 10f, manager.bottomRight.y + 10f, 0f);
            grab.Fling(critter.transform.position + new Vector3(-200f, 300f, 0f));
            Play.Seconds(0.6f);
            float margin = critter.edgeMargin;
            Play.Near(new Vector3(manager.topRight.x - margin + grab.edgeSlack, manager.bottomRight.y + margin - grab.edgeSlack,
                                  manager.pointDepth), critter.transform.position, 1e-3f, "held at the right and bottom edges");

            critter = OnScreen();
            critter.transform.position = new Vector3(manager.topLeft.x + 10f, manager.topRight.y - 10f, 0f);
            grab.Fling(critter.transform.position + new Vector3(200f, -300f, 0f));
            Play.Seconds(0.6f);
            Play.Near(new Vector3(manager.topLeft.x + margin - grab.edgeSlack, manager.topRight.y - margin + grab.edgeSlack,
                                  manager.pointDepth), critter.transform.position, 1e-3f, "held at the left and top edges");
            Done(critter);
        }

        [Test]
        public static void ATossedCritterFlungIsKnockedOffAQuarterSecondLater()
        {
            CritterController critter = OnScreen();
            CritterGrab grab = critter.reactor;
            critter.stateLabel = GameNames.Labels.CritterTossed;
            critter.roaming = false;
            grab.Fling(critter.transform.position - new Vector3(3f, 0f, 0f));
            Assert.AreEqual(GameNames.Labels.CritterKnocked, critter.stateLabel);
            Assert.IsTrue(critter.roaming, "set roaming before the knock");
            Assert.IsFalse(critter.falling, "not yet");
            Play.Seconds(0.3f);
            Assert.IsTrue(critter.falling, "knocked off");
            Done(critter);
        }
    }
}
