using System;
using OrrexEngine;
using OrrexTesting;
using GamePlayTests;

namespace GameExtrasTests
{
    // The ExtrasChecks tilt box with the shake detector fed tilt-feed.txt,
    // and the touch target's event collider switch.
    public class TiltBodyTests
    {
        static TiltBody Body
        {
            get { return Play.Find<TiltBody>("Body"); }
        }

        static Vector3 Home
        {
            get { return new Vector3(0.4384312f, 6.550655f, -0.234726f); }
        }

        [Test]
        public static void ATiltPastTheThresholdPushesAndADisabledBodyIgnoresTheTap()
        {
            NativeFixtures.PlayUntilFrame(10);
            TiltBody body = Body;
            Assert.IsTrue(body.shakeDetector != null && body.progress != null && body.deviceProfile != null, "found its parts");
            Assert.IsTrue(!body.disabled && body.visual.active && body.collider.enabled, "option 1 on: enabled");
            body.shakeDetector.StartDetection();

            body.Disable();
            body.SendMessage("OnMouseDown");
            NativeFixtures.PlayFrames(2);
            Assert.IsFalse(body.active, "a disabled body ignores the tap");
            Assert.IsFalse(body.visual.active || body.collider.enabled, "hidden and untouchable");
            Play.Near(Home, body.transform.localPosition, 0f, "at home");
            body.Enable();
            Assert.IsTrue(body.visual.active && body.collider.enabled, "enabled again");

            body.SendMessage("OnMouseDown");
            Assert.IsTrue(body.active && !body.rigidbody.isKinematic, "set rolling");
            NativeFixtures.PlayUntilFrame(55);
            Play.Near(new Vector3(0.4f, 0f, 0f), body.shakeDetector.tilt, 1e-6f, "the detector's tilt");
            Assert.IsTrue(body.rigidbody.isKinematic, "a tilt of exactly 0.4 stops the body");
            Play.Near(Home, body.transform.localPosition, 1e-4f, "not pushed");

            NativeFixtures.PlayUntilFrame(64);
            Play.Near(new Vector3(0.41f, 0f, 0f), body.shakeDetector.tilt, 1e-6f, "past the threshold");
            Assert.IsFalse(body.rigidbody.isKinematic, "pushed");
            Vector3 v = body.rigidbody.velocity;
            // Each physics step adds tilt x tiltForce x forceScale / mass x the step.
            float perStep = 0.41f * 120f * 1.3f / body.rigidbody.mass * Time.fixedDeltaTime;
            float steps = v.x / perStep;
            Assert.IsTrue(steps >= 0.99f && Math.Abs(steps - Mathf.Round(steps)) < 0.02f,
                          "whole steps of the push: " + v.x + " / " + perStep);
            Play.Near(0f, v.y, 1e-4f, "along the tilt only");

            NativeFixtures.PlayUntilFrame(90);
            Assert.IsTrue(body.rigidbody.isKinematic, "level again: stopped");
            body.Rest();
            Assert.IsFalse(body.active || body.collider.enabled, "at rest");
            Play.Near(Home, body.transform.localPosition, 0f, "home again");
        }

        // Sends the resting body down onto the obstacle below it at speed.
        static void Drop(TiltBody body, float speed)
        {
            body.rigidbody.isKinematic = true;
            body.transform.localPosition = Home;
            NativeFixtures.PlayFrames(1);
            body.rigidbody.isKinematic = false;
            body.rigidbody.velocity = new Vector3(0f, -speed, 0f);
        }

        [Test]
        public static void ImpactsRattleByTheirSpeedOncePerRearm()
        {
            TiltBody body = Body;
            body.shakeDetector.StopDetection();
            body.Enable();
            // No detector: nothing stops the body between the impacts.
            body.shakeDetector = null;
            // The push of the first test may have hit a piece, its re-arm
            // stopped by the rest: the activation re-arms.
            body.SendMessage("OnMouseDown");
            Play.Until(() => body.canPlay, 1.2f, "re-armed by the activation");
            AudioSource voice = body.voice;
            try
            {
                voice.volume = 0.5f;
                Drop(body, 0.8f);
                Play.Seconds(1.2f);
                Assert.IsTrue(body.canPlay, "a soft impact is silent");
                Play.Near(0.5f, voice.volume, 0f, "its volume untouched");

                Drop(body, 3f);
                Play.Until(() => !body.canPlay, 1f, "a loud impact");
                Assert.IsTrue(voice.volume >= 0f && voice.volume <= 0.01f, "loud: volume in [0, 0.01]: " + voice.volume);
                Assert.IsTrue(voice.isPlaying, "the rattle plays");
                Assert.IsTrue(voice.clip == body.clipA || voice.clip == body.clipB, "one of the two clips");
                Assert.IsTrue(voice.pitch >= 0.8f && voice.pitch <= 1.7f, "pitch in [0.8, 1.7]: " + voice.pitch);

                voice.Stop();
                voice.pitch = 1f;
                voice.volume = 0.5f;
                Drop(body, 3f);
                Play.Seconds(0.35f);
                Assert.IsFalse(body.canPlay, "still within the re-arm delay");
                Assert.IsTrue(voice.pitch == 1f && voice.volume == 0.5f && !voice.isPlaying, "the second impact is silent");

                Play.Until(() => body.canPlay, 1.2f, "re-armed");
                Drop(body, 1.5f);
                Play.Until(() => !body.canPlay, 1f, "a middling impact");
                Assert.IsTrue(voice.volume >= 0f && voice.volume <= 0.005f, "middling: volume in [0, 0.005]: " + voice.volume);
            }
            finally
            {
                body.shakeDetector = Play.Find<ShakeDetector>(GameNames.Objects.ShakeDetector);
                body.Rest();
            }
        }

        [Test]
        public static void TheColliderFollowsTheLastEventAndASwitchedOffSwitchIgnoresThem()
        {
            GameEvents hub = Play.Find<GameEvents>(GameNames.Objects.GameEvents);
            EventColliderSwitch target = Play.Find<EventColliderSwitch>("TouchTarget");
            Collider collider = target.collider;
            hub.RaiseEvent5();
            Assert.IsFalse(collider.enabled, "Event5: untouchable");
            hub.RaiseEvent5();
            hub.RaiseEvent6();
            Assert.IsTrue(collider.enabled, "Event5 twice, Event6 once: touchable");

            target.enabled = false;
            hub.RaiseEvent5();
            Assert.IsTrue(collider.enabled, "a switched-off switch ignores Event5");
            target.enabled = true;
            hub.RaiseEvent5();
            Assert.IsFalse(collider.enabled, "on again, it follows");
            hub.RaiseEvent6();
        }
    }
}
